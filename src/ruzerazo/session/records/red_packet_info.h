// The data of a red-packet announcement.
#pragma once

#include <string>

#include <json/value.h>

struct RedPacketInfo {
  RedPacketInfo() = default;
  explicit RedPacketInfo(const Json::Value& object);

  std::string packet_id;
  std::string countdown;
};
