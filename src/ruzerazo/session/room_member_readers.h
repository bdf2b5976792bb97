// The readers that turn a member extension, an IM chat-room member and an HTTP user object into
// a RoomMember, and the writer of the own enter extension.
#pragma once

#include <json/value.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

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

// The records of a by-ids member answer that speak of the members asked for in this room, in
// their order, one per account: a record of another room (one that names none is taken as this
// room's), of an account not asked for, or whose extension names another token is dropped, so an
// answer naming others never marks, caches or lists anyone under a token asked for.
std::vector<nim_ruzerazo::RuzeRazoMemberInfo> RecordsAnswering(
    int64_t room_id, const std::vector<nim_ruzerazo::RuzeRazoMemberInfo>& records,
    const std::vector<std::string>& asked);
// The one record of `token` in such an answer, if any.
std::optional<nim_ruzerazo::RuzeRazoMemberInfo> RecordAnswering(
    int64_t room_id, const std::vector<nim_ruzerazo::RuzeRazoMemberInfo>& records, const std::string& token);

// A user object of the HTTP API (admin and host lists).
RoomMember RoomMemberFromUser(const Json::Value& user);
// The users of such a list's "result", in order: an element that is no object or names no token
// is skipped (it would stand for everybody whose token is unknown), a token listed again too.
std::vector<RoomMember> RoomMembersFromUsers(const Json::Value& result);

// The own enter extension for the room: `account` and `room` as the enter call sends them.
void BuildRoomEnterExt(const AccountInfo& account, const RoomInfo& room, Json::Value& out);
