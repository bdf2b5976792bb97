// The readers that turn a member extension, an IM chat-room member and an HTTP user object into
// a RoomMember, and the writer of the own enter extension.
#pragma once

#include <json/value.h>

#include "login/records/account_info.h"
#include "login/records/room_info.h"
#include "platform/nim/wrapper/nim_ruzerazo.h"
#include "ruzerazo/session/records/room_member.h"

// Reads the extension's keys into `out`; "god_icons" entries are appended.
void ParseRoomMemberExt(const Json::Value& ext, RoomMember& out);

// A member of the IM chat room. Its extension is read when it is a JSON object (`ext` keeps the
// text, `is_admin` stays false); when it is not, the member is still known by its account, SDK
// nick and avatar. `temp_muted` and `enter_time` come from the SDK either way.
RoomMember RoomMemberFromSdk(const nim_ruzerazo::RuzeRazoMemberInfo& info);

// A user object of the HTTP API (admin and host lists).
RoomMember RoomMemberFromUser(const Json::Value& user);

// The own enter extension for the room: `account` and `room` as the enter call sends them.
void BuildRoomEnterExt(const AccountInfo& account, const RoomInfo& room, Json::Value& out);
