/*
 * Fills the guard and notice records from JSON objects: a static table pairs the service's keys
 * with text members, and the shared field reader copies them into the object under construction.
 */
#include "ruzerazo/session/room_list_records.h"

#include "common/json/json_fields.h"

GuardLevels::GuardLevels(const Json::Value& object) {
  static const JsonTextField<GuardLevels> kFields[] = {
      {"gold", &GuardLevels::gold},
      {"silver", &GuardLevels::silver},
      {"bronze", &GuardLevels::bronze},
  };
  ReadJsonTextFields(object, kFields, *this);
}

// The nested levels come from their own sub-object through the GuardLevels constructor, so they
// are missing from the table, which holds text members only.
GuardRankModel::GuardRankModel(const Json::Value& object)
    : seat_type(JsonMember(object, "seat_type")) {
  static const JsonTextField<GuardRankModel> kFields[] = {
      {"user_token", &GuardRankModel::user_token},
      {"nickname", &GuardRankModel::nickname},
      {"avatar", &GuardRankModel::avatar},
      {"time_diff", &GuardRankModel::time_diff},
  };
  ReadJsonTextFields(object, kFields, *this);
}

RoomNotice::RoomNotice(const Json::Value& object) {
  static const JsonTextField<RoomNotice> kFields[] = {
      {"roomId", &RoomNotice::roomId},
      {"title", &RoomNotice::title},
      {"welcomeMessage", &RoomNotice::welcomeMessage},
      {"content", &RoomNotice::content},
  };
  ReadJsonTextFields(object, kFields, *this);
}

// Assigning a default-built notice empties every text, including one added to the struct later.
void RoomNotice::Clear() { *this = RoomNotice(); }
