/*
 * Builds an emoji record from JSON through a key table; price and time span stay text.
 */
#include "ruzerazo/session/records/room_emoji.h"

#include "common/json/json_fields.h"

RoomEmoji::RoomEmoji(const Json::Value& object) {
  // The keys mix two spellings, need_unlock beside timeSpan, and each is kept as the JSON has it.
  static const JsonTextField<RoomEmoji> kFields[] = {
      {"id", &RoomEmoji::id},
      {"name", &RoomEmoji::name},
      {"need_unlock", &RoomEmoji::need_unlock},
      {"gif_url", &RoomEmoji::gif_url},
      {"jpg_url", &RoomEmoji::jpg_url},
      {"emotion_type", &RoomEmoji::emotion_type},
      {"emojiPrice", &RoomEmoji::emojiPrice},
      {"timeSpan", &RoomEmoji::timeSpan},
  };
  ReadJsonTextFields(object, kFields, *this);
}
