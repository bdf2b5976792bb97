#include "ruzerazo/session/room_message_senders.h"

#include <json/value.h>

#include "app/text_util.h"
#include "platform/nim/wrapper/nim_ruzerazo.h"
#include "ruzerazo/session/records/room_custom_message.h"
#include "ruzerazo/session/session_keys.h"

std::string BuildSoundLevelMessage(const std::string& token, float level) {
  Json::Value data(Json::objectValue);
  data[session_keys::kSoundUserId] = token;
  data[session_keys::kSoundLevel] = static_cast<double>(level);
  return BuildRoomCustomMessage(kRoomCustomMsgSoundLevel, data);
}

void SendRoomCustomMessage(int64_t room_id, const std::string& envelope) {
  const std::string message = nim_ruzerazo::RuzeRazo::CreateRoomMessage(
      nim_ruzerazo::kMsgTypeCustom, GetUuid(), envelope, std::string());
  nim_ruzerazo::RuzeRazo::SendMsg(room_id, message);
}

void SendSoundLevel(int64_t room_id, const std::string& token, float level) {
  SendRoomCustomMessage(room_id, BuildSoundLevelMessage(token, level));
}
