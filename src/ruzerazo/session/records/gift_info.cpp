/*
 * Builds a catalogue gift from JSON through a key table, then rewrites the price so that giftPrice
 * holds plain integer text.
 */
#include "ruzerazo/session/records/gift_info.h"

#include "common/json/json_fields.h"

GiftInfo::GiftInfo(const Json::Value& object) {
  static const JsonTextField<GiftInfo> kFields[] = {
      {"createTime", &GiftInfo::createTime},
      {"doublehitTime", &GiftInfo::doublehitTime},
      {"doublethreTime", &GiftInfo::doublethreTime},
      {"gifImg", &GiftInfo::gifImg},
      {"giftImg", &GiftInfo::giftImg},
      {"giftPrice", &GiftInfo::giftPrice},
      {"giftSort", &GiftInfo::giftSort},
      {"giftTitle", &GiftInfo::giftTitle},
      {"id", &GiftInfo::id},
      {"isDoublehit", &GiftInfo::isDoublehit},
      {"status", &GiftInfo::status},
      {"type", &GiftInfo::type},
      {"animationType", &GiftInfo::animationType},
      {"animationUrl", &GiftInfo::animationUrl},
      {"isFullscreen", &GiftInfo::isFullscreen},
      {"isAvailable", &GiftInfo::isAvailable},
  };
  // Must come before the price is rewritten below, which starts from the text read here: "12.5"
  // becomes "12".
  ReadJsonTextFields(object, kFields, *this);
  // No key of the table maps to this member, so the JSON cannot set it.
  free = 0;
  // Prices are whole diamonds; a fraction or junk after the number is dropped.
  giftPrice = std::to_string(StringToInt64(giftPrice));
}
