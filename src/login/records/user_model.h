// The owner's user summary inside a room record ("user_model").
#pragma once

#include <string>

#include <json/value.h>

struct UserModel {
  UserModel() = default;
  explicit UserModel(const Json::Value& object);

  std::string user_token;
  std::string wek_no;
  std::string avatar;
  std::string nickname;
  std::string gender;
};
