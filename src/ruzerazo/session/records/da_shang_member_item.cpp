/*
 * Builds a ranking entry from a JSON object with a key-to-member table, keeping money and the VIP
 * level as text.
 */
#include "ruzerazo/session/records/da_shang_member_item.h"

#include "common/json/json_fields.h"

DaShangMemberItem::DaShangMemberItem(const Json::Value& object) {
  using D = DaShangMemberItem;
  // A member added to the struct is not read until it has a row here too.
  static const JsonTextField<D> kFields[] = {
      {"token", &D::token},
      {"nickname", &D::nickname},
      {"avatar", &D::avatar},
      {"birthday", &D::birthday},
      {"gender", &D::gender},
      {"is_auth", &D::is_auth},
      {"diamond_vip_level_v2", &D::diamond_vip_level_v2},
      {"diamond_vip_name_v2", &D::diamond_vip_name_v2},
      {"money", &D::money},
      {"is_redonline", &D::is_redonline},
  };
  ReadJsonTextFields(object, kFields, *this);
}
