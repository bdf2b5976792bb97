/*
 * Fills a seat notice from a room member and turns it into a room custom message. BuildMessage
 * copies the member's data into the record, ToJson writes the non-empty texts and the command, and
 * BuildRoomCustomMessage adds the envelope. A rejection takes the same path with its own command
 * and no seat.
 */
#include "ruzerazo/session/records/user_notice_data.h"

#include "app/log/log.h"
#include "common/json/json_fields.h"
#include "ruzerazo/session/records/room_custom_message.h"
#include "ruzerazo/session/records/room_member.h"

namespace {

using U = UserNoticeData;
const JsonTextField<U> kUserNoticeTextFields[] = {
    {"userId", &U::userId},
    {"seat", &U::seat},
    {"avatar", &U::avatar},
    {"nickname", &U::nickname},
    {"gender", &U::gender},
    {"birthday", &U::birthday},
    {"loser_token", &U::loser_token},
    {"winner_token", &U::winner_token},
    {"title", &U::title},
    {"tag", &U::tag},
    {"charm", &U::charm},
    {"diamondVipLevel", &U::diamondVipLevel},
    {"vip_status", &U::vip_status},
    {"is_admin", &U::is_admin},
};

constexpr int kNoSeat = -1;

}  // namespace

void UserNoticeData::ToJson(Json::Value& data) const {
  WriteNonEmptyJsonTextFields(*this, kUserNoticeTextFields, data);
  // Outside the table because command is an int; a record whose command was not set writes "-1".
  data["command"] = std::to_string(command);
}

void UserNoticeData::BuildMessage(std::string& message, const RoomMember& member,
                                  int notice_command, int seat_index) {
  QLOG_APP(L"command = {0}") << notice_command;
  // title, tag, charm and the winner and loser tokens are not set here; what the caller stored in
  // them is sent along.
  command = notice_command;
  userId = member.token;
  avatar = member.avatar;
  nickname = member.nickname;
  birthday = member.birthday;
  gender = member.gender;
  diamondVipLevel = member.vip_level;
  vip_status = member.vip_status;
  is_admin = member.is_admin ? "1" : "0";
  // Index 0 counts as a seat and is sent as "0". With -1 nothing is stored, so a new record's seat
  // stays empty and ToJson omits it.
  if (seat_index != kNoSeat) seat = std::to_string(seat_index);
  Json::Value data(Json::objectValue);
  ToJson(data);
  message = BuildRoomCustomMessage(kRoomCustomMsgUserNotice, data);
}

void UserNoticeData::BuildRejectMessage(std::string& message, const RoomMember& member) {
  BuildMessage(message, member, kUserNoticeReject, kNoSeat);
}
