// A seat emoji: the data of the custom message a user sends to show an emoji on his seat.
#pragma once

#include <string>
#include <vector>

#include <json/value.h>

struct AccountInfo;

struct EmotionInfo {
  EmotionInfo() = default;
  explicit EmotionInfo(const Json::Value& object);

  // Adds each non-empty text field under its key; `result_array` is not written.
  void ToJson(Json::Value& data) const;

  // Fills the sender's fields from `account` and the emoji's from the arguments (`is_admin`
  // "0"; `superManager` and `emotion_type` stay as they are) and writes the custom message
  // {"data":{...},"type":316} into `message`.
  void BuildMessage(std::string& message, const AccountInfo& account,
                    const std::string& emotion_id, const std::string& emotion_url,
                    const std::string& is_host);

  std::string token;
  std::string avatar;
  std::string nickname;
  std::string gender;
  std::string birthday;
  std::string diamond_vip_level_v2;
  std::string superManager;
  std::string is_host;
  std::string is_admin;
  std::string emotion_id;
  std::string emotion_url;
  std::string emotion_type = "0";
  std::vector<std::string> result_array;
};
