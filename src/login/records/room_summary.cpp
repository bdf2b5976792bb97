/*
 * Reads the rooms of a search result, each through one static table that pairs a key with a
 * member. A new text field needs both a member in the struct and a row in that table; without the
 * row it stays empty.
 */
#include "login/records/room_summary.h"

#include "common/json/json_fields.h"

RoomSummary::RoomSummary(const Json::Value& object) {
  static const JsonTextField<RoomSummary> kFields[] = {
      {"room_id", &RoomSummary::room_id},
      {"token", &RoomSummary::token},
      {"room_title", &RoomSummary::room_title},
      {"room_tag", &RoomSummary::room_tag},
      {"room_no", &RoomSummary::room_no},
      {"avatar", &RoomSummary::avatar},
      {"host_nickname", &RoomSummary::host_nickname},
      {"online_user_count", &RoomSummary::online_user_count},
      {"tag_color", &RoomSummary::tag_color},
      {"password", &RoomSummary::password},
  };
  ReadJsonTextFields(object, kFields, *this);
}

std::vector<RoomSummary> ParseRoomSummaryList(const Json::Value& list) {
  return ReadJsonRecordList<RoomSummary>(list);
}
