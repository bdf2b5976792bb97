// One guard seat that the own user holds in a radio room.
#pragma once

#include <string>

#include <json/value.h>

struct GuardSeatRecord {
  GuardSeatRecord() = default;
  explicit GuardSeatRecord(const Json::Value& object);

  std::string id;
  int seat_type = 0;  // 1 gold, 2 silver, 3 bronze
  std::string user_id;
  std::string yx_room_id;
  std::string room_id;
  std::string end_time;
  std::string create_time;
  std::string update_time;
  std::string time_diff;
};
