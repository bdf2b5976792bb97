/*
 * Builds a gift-event record from a JSON object through a table of keys and members. Numbers such
 * as money, count and charm stay text here; RoomMember's constructor from a gift converts charm
 * when it turns the receiver into a member.
 */
#include "ruzerazo/session/records/da_shang_info.h"

#include "common/json/json_fields.h"

DaShangInfo::DaShangInfo(const Json::Value& object) {
  using D = DaShangInfo;
  // Similar keys are separate values: gender is not user_gender, and charm is not totalCharm. A
  // RoomMember made from the gift takes user_gender and charm.
  static const JsonTextField<D> kFields[] = {
      {"boss_token", &D::boss_token},
      {"boss_nickname", &D::boss_nickname},
      {"boss_avatar", &D::boss_avatar},
      {"money", &D::money},
      {"user_avatar", &D::user_avatar},
      {"user_nickname", &D::user_nickname},
      {"user_gender", &D::user_gender},
      {"user_token", &D::user_token},
      {"is_redonline", &D::is_redonline},
      {"count", &D::count},
      {"amount", &D::amount},
      {"gift_id", &D::gift_id},
      {"round_total_charm", &D::round_total_charm},
      {"room_total_income", &D::room_total_income},
      {"total_income", &D::total_income},
      {"total_money", &D::total_money},
      {"gender", &D::gender},
      {"birthday", &D::birthday},
      {"diamond_vip_level_v2", &D::diamond_vip_level_v2},
      {"user_vip_status", &D::user_vip_status},
      {"is_admin", &D::is_admin},
      {"diamond", &D::diamond},
      {"gift_img", &D::gift_img},
      {"gift_name", &D::gift_name},
      {"animation_url", &D::animation_url},
      {"charm", &D::charm},
      {"totalCharm", &D::totalCharm},
  };
  ReadJsonTextFields(object, kFields, *this);
}
