/*
 * Converts messages between IMMessage and the SDK's JSON, sends them, and brings the message
 * notices to the UI thread. A program builds a record with CreateTextMessage, turns it into text
 * with ToJsonString and passes that to SendMsg; the outcome arrives later through OnAck. The
 * acknowledgement, single message, message batch and recall notices each have a slot: the Reg
 * function stores the handler there and registers a C function, which parses the text on the SDK's
 * thread, fetches the handler and posts both.
 */
#include "platform/nim/wrapper/nim_talk.h"

#include <json/json.h>

#include <chrono>
#include <memory>
#include <mutex>
#include <utility>

#include "platform/base/json_reader.h"
#include "platform/nim/c_api/nim_talk_def.h"
#include "platform/nim/common/json_text.h"
#include "platform/nim/protocol/im_talk_protocol.h"
#include "platform/nim/wrapper/nim_tool.h"
#include "platform/nim/wrapper/notice_slot.h"
#include "platform/nim/wrapper/sdk_entry.h"
#include "platform/nim/wrapper/sdk_generation.h"
#include "platform/nim/wrapper/sdk_loader.h"

namespace nim {

namespace {

namespace talk = im_talk;

// This slot and the three after it are allocated once and not deleted, so a notice that arrives
// while the process exits does not meet a destroyed object.
NoticeSlot<Talk::SendMsgAckCallback>& AckSlot() {
  static auto* slot = new NoticeSlot<Talk::SendMsgAckCallback>();
  return *slot;
}

NoticeSlot<Talk::ReceiveMsgCallback>& ReceiveSlot() {
  static auto* slot = new NoticeSlot<Talk::ReceiveMsgCallback>();
  return *slot;
}

NoticeSlot<Talk::ReceiveMsgsCallback>& ReceiveMsgsSlot() {
  static auto* slot = new NoticeSlot<Talk::ReceiveMsgsCallback>();
  return *slot;
}

NoticeSlot<Talk::RecallMsgsCallback>& RecallSlot() {
  static auto* slot = new NoticeSlot<Talk::RecallMsgsCallback>();
  return *slot;
}

// Accepts a field sent either as text or as nested JSON: an attachment given as an object comes
// back as its compact text. A number is not converted, so 12 gives an empty string.
std::string TextOrJsonOf(const Json::Value& object, const char* key) {
  const Json::Value& value = object[key];
  if (value.isString()) return value.asString();
  if (value.isObject() || value.isArray()) return nim_common::CompactJson(value);
  return "";
}

int IntOrZeroOf(const Json::Value& object, const char* key) {
  const Json::Value& value = object[key];
  return value.isInt() ? value.asInt() : 0;
}

// Keeps "not given" apart from false. A missing key or a number such as 1 leaves the setting
// unset.
std::optional<bool> OptionalFlagOf(const Json::Value& object, const char* key) {
  const Json::Value& value = object[key];
  if (!value.isBool()) return std::nullopt;
  return value.asBool();
}

// The server extension: an object when the text holds one, else the text itself.
Json::Value ServerExtOf(const Json::Value& value) {
  if (value.isObject()) return value;
  // Empty text becomes null, which ToJsonObject later leaves out.
  if (!value.isString() || value.asString().empty()) return Json::Value();
  std::optional<Json::Value> parsed = nbase::ReadJson(value.asString());
  // Text that parses but holds no object, such as "[1,2]", falls through and is kept as the
  // original string.
  if (parsed && parsed->isObject()) return std::move(*parsed);
  return value;
}

void OnAck(const char* result, const void*) {
  const SendMessageArc arc = Talk::ParseSendAck(result ? result : "");
  // The handler is copied into the task, so an acknowledgement already posted goes to the handler
  // held at this moment even if another is registered before the UI thread runs it.
  if (auto handler = AckSlot().Get()) {
    PostToUiInGeneration([handler, arc] { handler(arc); });
  }
}

// The message lies one level down, under the notice's content key. ParseMessage's result is not
// needed: on content that is no object it leaves msg at its defaults.
IMMessage MessageOfNotice(const Json::Value& notice) {
  IMMessage msg;
  ParseMessage(notice[kNIMMsgKeyContent], &msg);
  return msg;
}

void OnReceive(const char* content, const char*, const void*) {
  const IMMessage msg = MessageOfNotice(nim_common::ParseJsonObject(content ? content : ""));
  if (auto handler = ReceiveSlot().Get()) {
    PostToUiInGeneration([handler, msg] { handler(msg); });
  }
}

// A batch makes one call of the handler with its messages in the order of the array; an array
// without items still makes a call, with an empty list.
void OnReceiveMsgs(const char* content, const char*, const void*) {
  std::list<IMMessage> msgs;
  for (const Json::Value& notice : nim_common::ParseJsonArray(content ? content : ""))
    msgs.push_back(MessageOfNotice(notice));
  if (auto handler = ReceiveMsgsSlot().Get()) {
    PostToUiInGeneration([handler, msgs = std::move(msgs)] { handler(msgs); });
  }
}

void OnRecall(int rescode, const char* content, const char*, const void*) {
  std::list<RecallMsgNotify> notices;
  for (const Json::Value& item : nim_common::ParseJsonArray(content ? content : "")) {
    if (item.isObject())
      notices.push_back({TextOrJsonOf(item, "from_id"), TextOrJsonOf(item, "to_id"),
                         TextOrJsonOf(item, "msg_id")});
  }
  if (auto handler = RecallSlot().Get()) {
    PostToUiInGeneration([handler, rescode, notices] { handler(rescode, notices); });
  }
}

}  // namespace

// Writes what a sender decides. The log status, client type, feature and talk id are read by
// ParseMessage but not written here, so a record does not survive a round trip whole.
Json::Value IMMessage::ToJsonObject() const {
  Json::Value json(Json::objectValue);
  json[talk::kMsgToType] = static_cast<int>(session_type_);
  json[talk::kMsgToAccid] = receiver_accid_;
  if (!sender_accid_.empty()) json[talk::kMsgFromId] = sender_accid_;
  json[talk::kMsgTime] = Json::Int64(timetag_);
  json[talk::kMsgBody] = content_;
  json[talk::kMsgType] = static_cast<int>(type_);
  if (!attach_.empty()) json[talk::kMsgAttach] = attach_;
  json[talk::kMsgClientId] = client_msg_id_;
  // The extension travels as text in both cases: an object is packed into a string, which
  // ServerExtOf unpacks on the way in. A null extension writes no key.
  if (msg_setting_.server_ext_.isObject()) {
    json[talk::kMsgServerExt] = nim_common::CompactJson(msg_setting_.server_ext_);
  } else if (msg_setting_.server_ext_.isString()) {
    json[talk::kMsgServerExt] = msg_setting_.server_ext_;
  }
  // Pairs each key with a pointer to its setting. A new flag needs a row here and a matching line
  // in ParseMessage.
  const std::pair<const char*, const std::optional<bool>*> flags[] = {
      {talk::kMsgResendFlag, &msg_setting_.resend_flag_},
      {talk::kMsgCloudHistory, &msg_setting_.server_history_saved_},
      {talk::kMsgRoam, &msg_setting_.roaming_},
      {talk::kMsgSync, &msg_setting_.self_sync_},
      {talk::kMsgPushEnable, &msg_setting_.need_push_},
      {talk::kMsgPushNeedBadge, &msg_setting_.push_need_badge_},
      {talk::kMsgRoutable, &msg_setting_.routable_},
      {talk::kMsgOffline, &msg_setting_.need_offline_}};
  for (const auto& [key, flag] : flags) {
    // The first test asks whether the setting has a value, not whether it is true: need_push_ set
    // to false is written as false, while an unset one is left out for the SDK's default.
    if (*flag) json[key] = **flag;
  }
  return json;
}

std::string IMMessage::ToJsonString() const { return nim_common::CompactJson(ToJsonObject()); }

// Clears the record first, so one that is reused keeps nothing of an earlier message. Fields that
// are missing or of the wrong type fall back to their defaults and do not make the call fail.
bool ParseMessage(const Json::Value& json, IMMessage* msg) {
  *msg = IMMessage();
  if (!json.isObject()) return false;
  // The number is not checked against the enumerators. A message type of 3, for instance, is kept
  // though it has no name, so code that switches on these fields needs a default case.
  msg->session_type_ = static_cast<NIMSessionType>(IntOrZeroOf(json, talk::kMsgToType));
  msg->receiver_accid_ = TextOrJsonOf(json, talk::kMsgToAccid);
  msg->sender_accid_ = TextOrJsonOf(json, talk::kMsgFromId);
  msg->timetag_ = json[talk::kMsgTime].isInt64() ? json[talk::kMsgTime].asInt64() : 0;
  msg->content_ = TextOrJsonOf(json, talk::kMsgBody);
  msg->type_ = static_cast<NIMMessageType>(IntOrZeroOf(json, talk::kMsgType));
  msg->attach_ = TextOrJsonOf(json, talk::kMsgAttach);
  msg->client_msg_id_ = TextOrJsonOf(json, talk::kMsgClientId);
  MessageSetting& setting = msg->msg_setting_;
  setting.server_ext_ = ServerExtOf(json[talk::kMsgServerExt]);
  setting.resend_flag_ = OptionalFlagOf(json, talk::kMsgResendFlag);
  setting.server_history_saved_ = OptionalFlagOf(json, talk::kMsgCloudHistory);
  setting.roaming_ = OptionalFlagOf(json, talk::kMsgRoam);
  setting.self_sync_ = OptionalFlagOf(json, talk::kMsgSync);
  setting.need_push_ = OptionalFlagOf(json, talk::kMsgPushEnable);
  setting.push_need_badge_ = OptionalFlagOf(json, talk::kMsgPushNeedBadge);
  setting.routable_ = OptionalFlagOf(json, talk::kMsgRoutable);
  setting.need_offline_ = OptionalFlagOf(json, talk::kMsgOffline);
  msg->status_ = static_cast<NIMMsgLogStatus>(IntOrZeroOf(json, talk::kMsgLogStatus));
  msg->sender_client_type_ = IntOrZeroOf(json, talk::kMsgFromClientType);
  msg->feature_ = static_cast<NIMMessageFeature>(IntOrZeroOf(json, talk::kMsgFeature));
  msg->local_talk_id_ = TextOrJsonOf(json, talk::kMsgTalkId);
  return true;
}

bool ParseMessage(const std::string& json, IMMessage* msg) {
  const Json::Value object = nim_common::ParseJsonObject(json);
  // Text holding an empty object counts as a failure here, while the overload above returns true
  // for an empty object.
  if (object.empty()) {
    *msg = IMMessage();
    return false;
  }
  return ParseMessage(object, msg);
}

// Text without a result code gives rescode_ 0, which differs from the 200 of a successful send.
SendMessageArc Talk::ParseSendAck(const std::string& json) {
  const Json::Value object = nim_common::ParseJsonObject(json);
  SendMessageArc arc;
  arc.talk_id_ = TextOrJsonOf(object, kNIMSendAckKeyTalkId);
  arc.msg_id_ = TextOrJsonOf(object, kNIMSendAckKeyMsgId);
  arc.rescode_ = IntOrZeroOf(object, kNIMSendAckKeyRescode);
  const Json::Value& time = object[kNIMSendAckKeyTimetag];
  arc.msg_timetag_ = time.isInt64() ? time.asInt64() : 0;
  return arc;
}

// Gives an empty string when the SDK's UUID function cannot be found, and CreateTextMessage then
// makes a message with an empty id.
std::string Talk::NewClientMsgId() { return Tool::GetUuid(); }

// The session type stays one-to-one and the sender stays empty, so the JSON made from the record
// carries no sender key.
IMMessage Talk::CreateTextMessage(const std::string& receiver, const std::string& text,
                                  const MessageSetting& setting) {
  IMMessage msg;
  msg.receiver_accid_ = receiver;
  msg.content_ = text;
  msg.type_ = kNIMMessageTypeText;
  msg.client_msg_id_ = NewClientMsgId();
  // Milliseconds since the epoch by this machine's clock; the server's own time comes with the
  // acknowledgement.
  msg.timetag_ = std::chrono::duration_cast<std::chrono::milliseconds>(
                     std::chrono::system_clock::now().time_since_epoch())
                     .count();
  msg.msg_setting_ = setting;
  return msg;
}

// Passes the text on unchecked. True says that the SDK was called; whether the message was
// delivered is told by the acknowledgement, which carries the client message id to match it by.
bool Talk::SendMsg(const std::string& json_msg, const std::string& json_extension) {
  auto send = Entry<nim_talk_send_msg_func>("nim_talk_send_msg");
  if (!send) return false;
  send(json_msg.c_str(), json_extension.c_str());
  return true;
}

void Talk::RegSendMsgCb(const SendMsgAckCallback& cb, const std::string& json_extension) {
  // The slot changes before the SDK is told. A new handler is thus in place for the first notice,
  // and after clearing, a notice still on its way finds the slot empty and posts nothing.
  AckSlot().Set(cb);
  if (auto reg = Entry<nim_talk_reg_ack_cb_func>("nim_talk_reg_ack_cb"))
    reg(json_extension.c_str(), cb ? OnAck : nullptr, nullptr);
}

void Talk::RegReceiveCb(const ReceiveMsgCallback& cb, const std::string& json_extension) {
  ReceiveSlot().Set(cb);
  if (auto reg = Entry<nim_talk_reg_receive_cb_func>("nim_talk_reg_receive_cb"))
    reg(json_extension.c_str(), cb ? OnReceive : nullptr, nullptr);
}

void Talk::RegReceiveMessagesCb(const ReceiveMsgsCallback& cb, const std::string& json_extension) {
  // Separate from RegReceiveCb's slot: setting or clearing one of the two handlers leaves the
  // other as it was.
  ReceiveMsgsSlot().Set(cb);
  if (auto reg = Entry<nim_talk_reg_receive_msgs_cb_func>("nim_talk_reg_receive_msgs_cb"))
    reg(json_extension.c_str(), cb ? OnReceiveMsgs : nullptr, nullptr);
}

void Talk::RegRecallMsgsCallback(const RecallMsgsCallback& cb, const std::string& json_extension) {
  RecallSlot().Set(cb);
  if (auto reg = Entry<nim_talk_reg_recall_msg_cb_func>("nim_talk_reg_recall_msg_cb"))
    reg(json_extension.c_str(), cb ? OnRecall : nullptr, nullptr);
}

}  // namespace nim
