/*
 * Builds a guard-seat record from JSON: the texts through a key table, then the seat type as an
 * integer.
 */
#include "ruzerazo/session/records/guard_seat_record.h"

#include "common/json/json_fields.h"

GuardSeatRecord::GuardSeatRecord(const Json::Value& object) {
  using G = GuardSeatRecord;
  static const JsonTextField<G> kTextFields[] = {
      {"id", &G::id},
      {"user_id", &G::user_id},
      {"yx_room_id", &G::yx_room_id},
      {"room_id", &G::room_id},
      {"end_time", &G::end_time},
      {"create_time", &G::create_time},
      {"update_time", &G::update_time},
      {"time_diff", &G::time_diff},
  };
  ReadJsonTextFields(object, kTextFields, *this);
  // Read apart because the table takes text members and seat_type is an int.
  seat_type = JsonInt(object, "seat_type");
}
