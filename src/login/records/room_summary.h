// One room of the lobby's search result.
#pragma once

#include <string>
#include <vector>

#include <json/value.h>

struct RoomSummary {
  RoomSummary() = default;
  explicit RoomSummary(const Json::Value& object);

  std::string room_id;
  std::string token;
  std::string room_title;
  std::string room_tag;
  std::string room_no;
  std::string avatar;
  std::string host_nickname;
  std::string online_user_count;
  std::string tag_color;
  std::string password;
};

// One summary per element of the search reply's "result".
std::vector<RoomSummary> ParseRoomSummaryList(const Json::Value& list);
