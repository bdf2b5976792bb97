// The messages the client writes into the IM chat room: text chat (IM type 0, the sender's
// user JSON as the message's "ext") and custom messages (IM type 100, the envelope
// {"data":{...},"type":N}), each with a fresh client message id. The results come back as the
// room's send-result callback, which also shows the own message.
#pragma once

#include <cstdint>
#include <string>

#include "login/records/account_info.h"
#include "ruzerazo/session/records/room_custom_message.h"

// {"data":{"sound":level,"userId":token},"type":319}; "sound" a JSON real number.
std::string BuildSoundLevelMessage(const std::string& token, float level);
// {"data":{"msg":text},"type":412}.
std::string BuildRoomTipMessage(const std::string& text);

// The text message's extension: the sender as the other members' rows show him. "is_god" is a
// JSON integer, everything else text; "superManager" is always "0". `is_top`: the sender is
// first of the charm or the contribution ranking; `is_admin`: he is in the room's admin list.
std::string BuildTextMessageExt(const AccountInfo& account, bool is_top, bool is_admin);

// Sends to the IM chat room `room_id`. Nothing is checked first (room, length).
void SendRoomCustomMessage(int64_t room_id, const std::string& envelope);
void SendRoomTextMessage(int64_t room_id, const std::string& text, const std::string& ext);
// An empty text sends nothing.
void SendRoomTip(int64_t room_id, const std::string& text);

// The same to the room session's current room.
void SendRoomCustomMessage(const std::string& envelope);
// The extension is built from the logged-in account as it is at the call, the ranking flags
// and the room's admin list.
void SendRoomTextMessage(const std::string& text);
// An empty text sends nothing.
void SendRoomTip(const std::string& text);

// BuildSoundLevelMessage, then SendRoomCustomMessage.
void SendSoundLevel(int64_t room_id, const std::string& token, float level);
