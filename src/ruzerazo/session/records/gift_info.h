// One gift of the room's catalogue.
#pragma once

#include <string>

#include <json/value.h>

struct GiftInfo {
  GiftInfo() = default;
  // Reads the sixteen texts; "giftPrice" is kept as the decimal text of its leading integer
  // ("0" when it has no digit). `free` is 0: only the room session marks free gifts.
  explicit GiftInfo(const Json::Value& object);

  std::string createTime;
  std::string doublehitTime;
  std::string doublethreTime;
  std::string gifImg;
  std::string giftImg;
  std::string giftPrice;
  std::string giftSort;
  std::string giftTitle;
  std::string id;
  std::string isDoublehit;
  std::string status;
  std::string type;
  std::string animationType;
  std::string animationUrl;
  std::string isFullscreen;
  std::string isAvailable;
  int free = 0;  // 1 for a gift of the free-gift list
};
