// One room command as the server broadcasts it (the extension of notification 312).
#pragma once

#include <string>

#include <json/value.h>

struct RoomCommandInfo {
  RoomCommandInfo() = default;
  explicit RoomCommandInfo(const Json::Value& object);

  std::string token;
  std::string avatar;
  std::string birthday;
  std::string cmd;  // RoomCommandCode
  std::string gender;
  std::string nickname;
  std::string roomId;
  std::string seatIndex;
  std::string isAdmin;
  std::string diamond_vip_level_v2;
  std::string vipStatus;
  std::string charm;
  std::string selectIndex;
  std::string selectToken;
  std::string selectAvatar;
  std::string selectNickname;
  std::string isTop;
  std::string inLove;  // "1": the blind-date result is a mutual match
  std::string tag;
  std::string roomName;
  std::string template_;  // "template"; renamed because `template` is a keyword
  std::string seatType;
  int version = 0;
  std::string epoch;  // the service's start: versions of different epochs do not compare
};
