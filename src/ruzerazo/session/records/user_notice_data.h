// The notice that the host's client sends to a member it takes onto a seat or refuses.
#pragma once

#include <string>

#include <json/value.h>

struct RoomMember;

enum UserNoticeCommand {
  kUserNoticeAccept = 2,   // accepted from the wait list
  kUserNoticeReject = 3,   // request refused
  kUserNoticeCarry = 10,   // carried onto a seat by the host
};

struct UserNoticeData {
  // Adds each non-empty text field under its key, and "command" as decimal text always.
  void ToJson(Json::Value& data) const;

  // Fills the record from `member`, `command` and the seat (-1 for none) and writes the
  // custom message {"data":{...},"type":301} into `message`.
  void BuildMessage(std::string& message, const RoomMember& member, int command, int seat_index);
  // BuildMessage with command 3 and no seat.
  void BuildRejectMessage(std::string& message, const RoomMember& member);

  std::string userId;
  std::string seat;
  std::string avatar;
  std::string nickname;
  std::string gender;
  std::string birthday;
  std::string loser_token;
  std::string winner_token;
  std::string title;
  std::string tag;
  std::string charm;
  std::string diamondVipLevel;
  std::string vip_status;
  std::string is_admin;
  int command = -1;
};
