/*
 * Builds the JSON of the client's chat-room messages and passes it to the IM SDK. The builders
 * only produce text; the senders that take a room id go through one Send, which makes the SDK
 * message. The short overloads look up the room session's current room and then call the ones with
 * a room id. No sender returns a result.
 */
#include "ruzerazo/session/room_message_senders.h"

#include <json/value.h>

#include "app/text_util.h"
#include "common/json/json_write.h"
#include "login/context/app_context.h"
#include "platform/nim/wrapper/nim_ruzerazo.h"
#include "ruzerazo/session/member_ext_keys.h"
#include "ruzerazo/session/ruzerazo_manager.h"
#include "ruzerazo/session/session_keys.h"

namespace {

constexpr char kYes[] = "1";
constexpr char kNo[] = "0";

// Each call takes a new GetUuid() as the message id, so sending the same text twice makes two
// distinct messages. The fourth argument stays an empty text.
void Send(int64_t room_id, int msg_type, const std::string& attach, const std::string& ext) {
  const std::string message =
      nim_ruzerazo::RuzeRazo::CreateRoomMessage(msg_type, GetUuid(), attach, std::string(), ext);
  nim_ruzerazo::RuzeRazo::SendMsg(room_id, message);
}

// Read at each call, so a message follows the room the manager holds at that moment.
int64_t CurrentRoomId() { return RuzeRazoManager::GetInstance()->GetRoomId(); }

}  // namespace

std::string BuildSoundLevelMessage(const std::string& token, float level) {
  Json::Value data(Json::objectValue);
  data[session_keys::kSoundUserId] = token;
  // Widened to double, the type Json::Value stores for reals; 0.5f stays exactly 0.5.
  data[session_keys::kSoundLevel] = static_cast<double>(level);
  return BuildRoomCustomMessage(kRoomCustomMsgSoundLevel, data);
}

std::string BuildRoomTipMessage(const std::string& text) {
  Json::Value data(Json::objectValue);
  data[session_keys::kRoomTipMsg] = text;
  return BuildRoomCustomMessage(kRoomCustomMsgRoomTip, data);
}

// The nickname goes out under two keys, and the token under the user id key. The two flags become
// "1" or "0".
std::string BuildTextMessageExt(const AccountInfo& account, bool is_top, bool is_admin) {
  Json::Value ext(Json::objectValue);
  ext[member_ext_key::kUserId] = account.token;
  ext[member_ext_key::kAvatar] = account.avatar;
  ext[member_ext_key::kName] = account.nickname;
  ext[member_ext_key::kNickname] = account.nickname;
  ext[member_ext_key::kGender] = account.gender;
  ext[member_ext_key::kWekNo] = account.wekNo;
  ext[member_ext_key::kBirthday] = account.birthday;
  ext[member_ext_key::kIsGod] = account.isGod;
  ext[member_ext_key::kVipLevel] = account.diamondVipLevel;
  ext[member_ext_key::kSuperManager] = kNo;
  ext[member_ext_key::kIsTop] = is_top ? kYes : kNo;
  ext[member_ext_key::kIsAdmin] = is_admin ? kYes : kNo;
  return WriteCompactJson(ext);
}

void SendRoomCustomMessage(int64_t room_id, const std::string& envelope) {
  Send(room_id, nim_ruzerazo::kMsgTypeCustom, envelope, std::string());
}

void SendRoomTextMessage(int64_t room_id, const std::string& text, const std::string& ext) {
  Send(room_id, nim_ruzerazo::kMsgTypeText, text, ext);
}

// The room id is looked up here once; a caller that must stay with one room across several
// messages should pass the id itself.
void SendRoomCustomMessage(const std::string& envelope) {
  SendRoomCustomMessage(CurrentRoomId(), envelope);
}

void SendRoomTextMessage(const std::string& text) {
  const AppContext* context = AppContext::GetInstance();
  // A copy of the account, so the token tested for admin rights and the one written into the
  // extension are the same.
  const AccountInfo account = context->GetAccountInfo();
  // Being first in either ranking is enough.
  const bool is_top = context->IsCharmTop() || context->IsRicherTop();
  const bool is_admin = RuzeRazoManager::GetInstance()->IsAdmin(account.token);
  SendRoomTextMessage(CurrentRoomId(), text, BuildTextMessageExt(account, is_top, is_admin));
}

void SendRoomTip(int64_t room_id, const std::string& text) {
  // Checked here so that the overload for the current room, which calls this one, is covered too.
  if (text.empty()) return;
  SendRoomCustomMessage(room_id, BuildRoomTipMessage(text));
}

void SendRoomTip(const std::string& text) { SendRoomTip(CurrentRoomId(), text); }

void SendSoundLevel(int64_t room_id, const std::string& token, float level) {
  SendRoomCustomMessage(room_id, BuildSoundLevelMessage(token, level));
}
