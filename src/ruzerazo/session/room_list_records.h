// The radio room's guard ranking and the room notice, as the service's replies give them.
#pragma once

#include <string>

#include <json/value.h>

// The guard seats a user holds: a text other than "" and "0" means a seat of that level.
struct GuardLevels {
  GuardLevels() = default;
  explicit GuardLevels(const Json::Value& object);
  // A level's text means a seat held: the service sends "0" for none.
  static bool Held(const std::string& level) { return !level.empty() && level != "0"; }

  std::string gold;
  std::string silver;
  std::string bronze;
};

// One entry of a host's guard ranking.
struct GuardRankModel {
  GuardRankModel() = default;
  explicit GuardRankModel(const Json::Value& object);

  std::string user_token;
  std::string nickname;
  std::string avatar;
  std::string time_diff;
  GuardLevels seat_type;
};

struct RoomNotice {
  RoomNotice() = default;
  explicit RoomNotice(const Json::Value& object);
  void Clear();

  std::string roomId;
  std::string title;
  std::string welcomeMessage;
  std::string content;
};
