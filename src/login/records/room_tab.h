// One lobby tab, which is also one room template.
#pragma once

#include <string>
#include <vector>

#include <json/value.h>

struct RoomTab {
  RoomTab() = default;
  explicit RoomTab(const Json::Value& object);

  std::string id;
  std::string templateId;
  std::string templateName;  // UTF-8
  std::string orderNo;
};

// One tab per element of the tab reply's "result", in order.
std::vector<RoomTab> ParseRoomTabList(const Json::Value& list);
