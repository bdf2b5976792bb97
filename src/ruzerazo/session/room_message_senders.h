// The custom messages the client writes into the IM chat room: every one leaves through
// SendRoomCustomMessage as IM type 100 with the envelope {"data":{...},"type":N}.
#pragma once

#include <cstdint>
#include <string>

// Custom-message type of the local speaker's capture level.
constexpr int kRoomCustomMsgSoundLevel = 319;

// {"data":{"sound":level,"userId":token},"type":319}; "sound" a JSON real number.
std::string BuildSoundLevelMessage(const std::string& token, float level);

// Sends the envelope text as a custom message to the IM chat room `room_id` (the room
// session's current room id), with a fresh client message id. Nothing is checked first; the
// result arrives as the room's send-result callback.
void SendRoomCustomMessage(int64_t room_id, const std::string& envelope);

// BuildSoundLevelMessage, then SendRoomCustomMessage.
void SendSoundLevel(int64_t room_id, const std::string& token, float level);
