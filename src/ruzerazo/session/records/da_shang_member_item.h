// One entry of the room's contribution or charm ranking.
#pragma once

#include <string>

#include <json/value.h>

struct DaShangMemberItem {
  DaShangMemberItem() = default;
  explicit DaShangMemberItem(const Json::Value& object);

  std::string token;
  std::string nickname;
  std::string avatar;
  std::string birthday;
  std::string gender;
  std::string is_auth;
  std::string diamond_vip_level_v2;
  std::string diamond_vip_name_v2;
  std::string money;
  std::string is_redonline;
};
