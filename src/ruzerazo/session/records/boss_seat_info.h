// A guard seat bought in a radio room (the data of its custom message).
#pragma once

#include <string>

#include <json/value.h>

struct BossSeatInfo {
  BossSeatInfo() = default;
  explicit BossSeatInfo(const Json::Value& object);

  std::string diamond_vip_level_v2;
  std::string total_income;
  std::string seat_type;
  std::string user_nickname;
  std::string boss_token;
  std::string user_token;
  std::string seat_name;
  std::string is_admin;
  std::string boss_nickname;
};
