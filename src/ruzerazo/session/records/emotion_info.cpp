/*
 * Reads a seat-emoji record from JSON and turns one back into a room custom message. One table
 * serves both directions, so reading and writing use the same keys. BuildMessage fills the record,
 * ToJson copies its texts into a data object, and BuildRoomCustomMessage wraps that in the
 * envelope.
 */
#include "ruzerazo/session/records/emotion_info.h"

#include "common/json/json_fields.h"
#include "login/records/account_info.h"
#include "ruzerazo/session/records/room_custom_message.h"

namespace {

using E = EmotionInfo;
const JsonTextField<E> kEmotionTextFields[] = {
    {"token", &E::token},
    {"avatar", &E::avatar},
    {"nickname", &E::nickname},
    {"gender", &E::gender},
    {"birthday", &E::birthday},
    {"diamond_vip_level_v2", &E::diamond_vip_level_v2},
    {"superManager", &E::superManager},
    {"is_host", &E::is_host},
    {"is_admin", &E::is_admin},
    {"emotion_id", &E::emotion_id},
    {"emotion_url", &E::emotion_url},
    {"emotion_type", &E::emotion_type},
};

}  // namespace

EmotionInfo::EmotionInfo(const Json::Value& object) {
  ReadJsonTextFields(object, kEmotionTextFields, *this);
  // A list cannot go through the text table, so it is read on its own.
  result_array = JsonStringList(object, "result_array");
}

void EmotionInfo::ToJson(Json::Value& data) const {
  WriteNonEmptyJsonTextFields(*this, kEmotionTextFields, data);
}

void EmotionInfo::BuildMessage(std::string& message, const AccountInfo& account,
                               const std::string& emotion_id, const std::string& emotion_url,
                               const std::string& is_host_text) {
  token = account.token;
  avatar = account.avatar;
  nickname = account.nickname;
  gender = account.gender;
  birthday = account.birthday;
  diamond_vip_level_v2 = account.diamondVipLevel;
  is_admin = "0";
  is_host = is_host_text;
  // The parameters hide the members of the same name, so this-> is needed here.
  this->emotion_id = emotion_id;
  this->emotion_url = emotion_url;
  Json::Value data(Json::objectValue);
  // Must follow the assignments, as it reads the record; emotion_type goes out as "0" unless it
  // was changed.
  ToJson(data);
  message = BuildRoomCustomMessage(kRoomCustomMsgSeatEmotion, data);
}
