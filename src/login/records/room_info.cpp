/*
 * Turns room JSON into records. Plain texts go through static tables that pair a key with a
 * member, while numbers, lists and the nested owner are read one by one. RoomInfo builds its
 * UserModel from the nested object, and RuzeRazoList holds the RoomInfo records read from "list".
 */
#include "login/records/room_info.h"

#include "common/json/json_fields.h"

UserModel::UserModel(const Json::Value& object) {
  // Built once and reused by later constructions: it holds member pointers, which belong to no
  // particular object.
  static const JsonTextField<UserModel> kFields[] = {
      {"user_token", &UserModel::user_token}, {"wek_no", &UserModel::wek_no},
      {"avatar", &UserModel::avatar},         {"nickname", &UserModel::nickname},
      {"gender", &UserModel::gender},
  };
  ReadJsonTextFields(object, kFields, *this);
}

RoomInfo::RoomInfo(const Json::Value& object) {
  using R = RoomInfo;
  static const JsonTextField<R> kTextFields[] = {
      {"room_id", &R::room_id},
      {"room_title", &R::room_title},
      {"room_tag", &R::room_tag},
      {"tag_color", &R::tag_color},
      {"theme_border", &R::theme_border},
      {"city_name", &R::city_name},
      {"create_time", &R::create_time},
      {"vNum", &R::vNum},
      {"password", &R::password},
      {"top_color", &R::top_color},
      {"top_title", &R::top_title},
      {"host_token", &R::host_token},
      {"host_nickname", &R::host_nickname},
      {"superManager", &R::superManager},
      {"seatFrameUrl", &R::seatFrameUrl},
      {"backgroundUrl", &R::backgroundUrl},
      {"mixed", &R::mixed},
      {"total_income", &R::total_income},
      {"room_no", &R::room_no},
      {"online_user_count", &R::online_user_count},
      {"is_collect", &R::is_collect},
  };
  ReadJsonTextFields(object, kTextFields, *this);
  user_model = UserModel(JsonMember(object, "user_model"));
  status = JsonInt(object, "status");
  people_limit = JsonInt(object, "people_limit");
  is_top = JsonInt(object, "is_top");
  hostIsManager = JsonInt(object, "hostIsManager");
  // Both ids come as numbers or as numeric text; going through the text form reads them
  // alike (true reads 0, a number above 32 bits keeps all its digits).
  chat_room_id = StringToInt64(JsonString(object, "chat_room_id"));
  templet = StringToInt(JsonString(object, "templet"));
  admin_list = JsonStringList(object, "admin_list");
  // Has to follow the reading of user_model, or it would stay empty. It is a snapshot: a later
  // change to user_model shows in GetOwnerToken but not here.
  ownerToken = user_model.user_token;
}

std::string RoomInfo::GetOwnerToken() const { return user_model.user_token; }

// A default-made room gives "0", not an empty text.
std::string RoomInfo::GetRoomIdString() const { return std::to_string(chat_room_id); }

RuzeRazoList::RuzeRazoList(const Json::Value& object) {
  tip = JsonString(object, "tip");
  list = ReadJsonRecordList<RoomInfo>(JsonMember(object, "list"));
}
