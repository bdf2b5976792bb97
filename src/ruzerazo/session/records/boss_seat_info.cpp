/*
 * Builds the record from a JSON object through one table that pairs each key with the member it
 * fills.
 */
#include "ruzerazo/session/records/boss_seat_info.h"

#include "common/json/json_fields.h"

BossSeatInfo::BossSeatInfo(const Json::Value& object) {
  using B = BossSeatInfo;
  // Static, so the table is set up once and shared by later records.
  static const JsonTextField<B> kFields[] = {
      {"diamond_vip_level_v2", &B::diamond_vip_level_v2},
      {"total_income", &B::total_income},
      {"seat_type", &B::seat_type},
      {"user_nickname", &B::user_nickname},
      {"boss_token", &B::boss_token},
      {"user_token", &B::user_token},
      {"seat_name", &B::seat_name},
      {"is_admin", &B::is_admin},
      {"boss_nickname", &B::boss_nickname},
  };
  ReadJsonTextFields(object, kFields, *this);
}
