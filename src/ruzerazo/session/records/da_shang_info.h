// One gift event: the "data" of the gift custom messages. The boss_ fields are the giver,
// the user_ fields the receiver.
#pragma once

#include <string>

#include <json/value.h>

struct DaShangInfo {
  DaShangInfo() = default;
  explicit DaShangInfo(const Json::Value& object);

  std::string boss_token;
  std::string boss_nickname;
  std::string boss_avatar;
  std::string money;
  std::string user_avatar;
  std::string user_nickname;
  std::string user_gender;
  std::string user_token;
  std::string is_redonline;
  std::string count;
  std::string amount;
  std::string gift_id;
  std::string round_total_charm;
  std::string room_total_income;
  std::string total_income;
  std::string total_money;
  std::string gender;
  std::string birthday;
  std::string diamond_vip_level_v2;  // the receiver's
  std::string user_vip_status;
  std::string is_admin;
  std::string diamond;
  std::string gift_img;
  std::string gift_name;
  std::string animation_url;
  std::string charm;  // the receiver's
  std::string totalCharm;
};
