// One emoji of the room's emoji catalogue.
#pragma once

#include <string>

#include <json/value.h>

struct RoomEmoji {
  RoomEmoji() = default;
  // Reads the texts; both flags stay 0 (the emoji catalogue computes them).
  explicit RoomEmoji(const Json::Value& object);

  std::string id;
  std::string name;
  std::string need_unlock;  // "0": anybody may use it; else it needs the daily allowance
  int unlocked = 0;
  std::string gif_url;
  std::string jpg_url;
  std::string emotion_type;
  std::string emojiPrice;  // empty when not sold
  std::string timeSpan;
  int bought = 0;
};
