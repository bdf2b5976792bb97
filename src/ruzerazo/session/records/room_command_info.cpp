/*
 * Builds a room command from a JSON object: a key table fills most text members, then version and
 * epoch are read one by one. Indexes and flags such as seatIndex and isTop stay text.
 */
#include "ruzerazo/session/records/room_command_info.h"

#include "common/json/json_fields.h"

RoomCommandInfo::RoomCommandInfo(const Json::Value& object) {
  using R = RoomCommandInfo;
  static const JsonTextField<R> kFields[] = {
      {"token", &R::token},
      {"avatar", &R::avatar},
      {"birthday", &R::birthday},
      {"cmd", &R::cmd},
      {"gender", &R::gender},
      {"nickname", &R::nickname},
      {"roomId", &R::roomId},
      {"seatIndex", &R::seatIndex},
      {"isAdmin", &R::isAdmin},
      {"diamond_vip_level_v2", &R::diamond_vip_level_v2},
      {"vipStatus", &R::vipStatus},
      {"charm", &R::charm},
      {"selectIndex", &R::selectIndex},
      {"selectToken", &R::selectToken},
      {"selectAvatar", &R::selectAvatar},
      {"selectNickname", &R::selectNickname},
      {"isTop", &R::isTop},
      {"inLove", &R::inLove},
      {"tag", &R::tag},
      {"roomName", &R::roomName},
      {"template", &R::template_},
      {"seatType", &R::seatType},
  };
  ReadJsonTextFields(object, kFields, *this);
  // An int, so versions order as numbers; as text "10" would sort before "9".
  version = JsonInt(object, "version");
  epoch = JsonString(object, "epoch");
}
