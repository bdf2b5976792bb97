/*
 * Wraps the chat-room SDK's C functions: arguments go out as C strings and JSON, results come back
 * as parsed records. Notices such as enter, exit and received messages go through one slot each in
 * Registered, which the static On... handlers read at each call. Member queries, attribute changes
 * and kicks instead carry a heap copy of their callback as user data, made by Hold and reclaimed
 * by Take. Each call looks its entry point up by name and, when it is missing, returns false or an
 * empty string or does nothing.
 */
#include "platform/nim/wrapper/nim_ruzerazo.h"

#include <json/json.h>

#include <memory>
#include <mutex>
#include <optional>

#include "platform/base/json_reader.h"
#include "platform/nim/c_api/nim_ruzerazo_def.h"
#include "platform/nim/c_api/nim_ruzerazo_keys.h"
#include "platform/nim/common/json_text.h"
#include "platform/nim/protocol/im_room_protocol.h"
#include "platform/nim/wrapper/sdk_loader.h"

namespace nim_ruzerazo {

namespace {

using nim::SdkLibrary;
using nim::SdkLoader;
namespace room = im_room;
namespace keys = nim_ruzerazo_keys;

// F has to match the C signature of the named function, since the lookup has only the name to go
// by.
template <typename F>
F Function(const char* name) {
  return SdkLoader::GetFunction<F>(SdkLibrary::kNimRuzerazo, name);
}

// ---- Reading records: a field of the wrong type keeps its default ----

void Read(const Json::Value& v, const char* key, std::string& out) {
  if (v[key].isString()) out = v[key].asString();
}
// A number that does not fit an int counts as the wrong type too: 3000000000 leaves `out` as it
// was.
void Read(const Json::Value& v, const char* key, int& out) {
  if (v[key].isInt()) out = v[key].asInt();
}
void Read(const Json::Value& v, const char* key, int64_t& out) {
  if (v[key].isInt64()) out = v[key].asInt64();
}
void Read(const Json::Value& v, const char* key, bool& out) {
  if (v[key].isBool()) out = v[key].asBool();
}
// Items that are not strings are kept as empty strings, so that the positions hold: ["a", 7, "b"]
// gives "a", "", "b". A notification's target ids and nicks are two separate arrays, and dropping
// an item from one would shift it against the other. Items are appended, so `out` should start
// empty.
void Read(const Json::Value& v, const char* key, std::vector<std::string>& out) {
  if (!v[key].isArray()) return;
  for (const Json::Value& item : v[key]) out.push_back(item.isString() ? item.asString() : "");
}

// Null, empty and unreadable text all give a null value, which the callers tell apart from real
// data with isObject or isArray.
Json::Value ParseAny(const char* text) {
  if (!text || !*text) return Json::Value();
  std::optional<Json::Value> root = nbase::ReadJson(text);
  return root ? std::move(*root) : Json::Value();
}

// The isObject test is needed because JsonCpp does not allow looking up a key in a value that is
// neither an object nor null. Anything else gives a record with its default values.
template <typename T>
T Parse(const Json::Value& value) {
  T record;
  if (value.isObject()) record.ParseFromJsonValue(value);
  return record;
}

std::vector<RuzeRazoMemberInfo> ParseMembers(const char* text) {
  std::vector<RuzeRazoMemberInfo> members;
  const Json::Value list = ParseAny(text);
  if (!list.isArray()) return members;
  for (const Json::Value& item : list) {
    // Items that are not objects are skipped, so the result can be shorter than the list received.
    if (item.isObject()) members.push_back(Parse<RuzeRazoMemberInfo>(item));
  }
  return members;
}

// ---- Registered callbacks: looked up under the lock at each call ----

struct Registered {
  // Guards every callback below; they are set on the program's threads and read on the SDK's.
  std::mutex mutex;
  RuzeRazo::EnterCallback enter;
  RuzeRazo::ExitCallback exit;
  RuzeRazo::SendMsgAckCallback send_ack;
  RuzeRazo::ReceiveMsgCallback receive_msg;
  RuzeRazo::NotificationCallback notification;
  RuzeRazo::LinkConditionCallback link_condition;
};

Registered& Slots() {
  static Registered* slots = new Registered();  // the SDK's thread may call in during exit
  return *slots;
}

// Returns the callback by value, so the lock is already released when the handler calls it. A
// callback may therefore register another one or call Cleanup without deadlocking on the mutex,
// and replacing the slot meanwhile does not destroy the copy being run.
template <typename Member>
auto Copy(Member Registered::*member) {
  std::lock_guard<std::mutex> lock(Slots().mutex);
  return Slots().*member;
}

template <typename Member, typename Callback>
void Store(Member Registered::*member, const Callback& cb) {
  std::lock_guard<std::mutex> lock(Slots().mutex);
  Slots().*member = cb;
}

void OnEnter(int64_t room_id, int step, int code, const char* result, const char*, const void*) {
  auto cb = Copy(&Registered::enter);
  if (!cb) return;
  const Json::Value parsed = ParseAny(result);
  // The result holds two records, the room and the user's own member entry. When there is no
  // result text, for example at a progress step such as 2, both arrive with default values, so the
  // receiver should look at step and code before using them.
  cb(room_id, static_cast<NIMRuzeRazoEnterStep>(step), code,
     Parse<RuzeRazoInfo>(parsed.isObject() ? parsed[keys::kRoomInfo] : Json::Value()),
     Parse<RuzeRazoMemberInfo>(parsed.isObject() ? parsed[keys::kMemberInfo] : Json::Value()));
}

void OnExit(int64_t room_id, int code, int reason, const char*, const void*) {
  if (auto cb = Copy(&Registered::exit)) cb(room_id, code, static_cast<NIMRuzeRazoExitReason>(reason));
}

void OnSendAck(int64_t room_id, int code, const char* result, const void*) {
  if (auto cb = Copy(&Registered::send_ack)) cb(room_id, code, Parse<RuzeRazoMessage>(ParseAny(result)));
}

// Content that cannot be parsed still reaches the callback, as a message with default values: type
// 0, empty strings and time 0.
void OnReceiveMsg(int64_t room_id, const char* content, const char*, const void*) {
  if (auto cb = Copy(&Registered::receive_msg)) cb(room_id, Parse<RuzeRazoMessage>(ParseAny(content)));
}

void OnNotification(int64_t room_id, const char* notification, const char*, const void*) {
  if (auto cb = Copy(&Registered::notification)) {
    cb(room_id, Parse<RuzeRazoNotification>(ParseAny(notification)));
  }
}

// The enum has a fixed underlying type of int, so a number outside 0 to 2 reaches the callback
// unchanged.
void OnLinkCondition(int64_t room_id, int condition, const char*, const void*) {
  if (auto cb = Copy(&Registered::link_condition)) {
    cb(room_id, static_cast<NIMRuzeRazoLinkCondition>(condition));
  }
}

// ---- One-shot callbacks: the SDK calls each exactly once ----

template <typename Callback>
const void* Hold(const Callback& cb) {
  return new Callback(cb);  // taken back by Take
}

// Callback must be the very type that was given to Hold, because the void pointer carries no type
// to check. The returned pointer owns the copy and deletes it when the handler ends, so each
// user_data may be taken only once.
template <typename Callback>
std::unique_ptr<Callback> Take(const void* user_data) {
  return std::unique_ptr<Callback>(static_cast<Callback*>(const_cast<void*>(user_data)));
}

// Serves both member queries. On a failure without a result the callback gets the code and an
// empty list.
void OnMembers(int64_t room_id, int code, const char* result, const char*, const void* user_data) {
  auto cb = Take<RuzeRazo::GetMembersCallback>(user_data);
  if (*cb) (*cb)(room_id, code, ParseMembers(result));
}

void OnAttribute(int64_t room_id, int code, const char* result, const char*,
                 const void* user_data) {
  auto cb = Take<RuzeRazo::SetMemberAttributeCallback>(user_data);
  if (*cb) (*cb)(room_id, code, Parse<RuzeRazoMemberInfo>(ParseAny(result)));
}

void OnKick(int64_t room_id, int code, const char*, const void* user_data) {
  auto cb = Take<RuzeRazo::KickMemberCallback>(user_data);
  if (*cb) (*cb)(room_id, code);
}

}  // namespace

// ---- Records ------------------------------------------------------------------------------------

void RuzeRazoInfo::ParseFromJsonValue(const Json::Value& v) {
  Read(v, room::kRoomId, id_);
  Read(v, room::kRoomName, name_);
  Read(v, room::kRoomCreator, creator_id_);
  Read(v, room::kRoomOnlineCount, online_count_);
}

// A record without a usable type stays kMemberTemporary, the default of type_, rather than
// becoming a normal member.
void RuzeRazoMemberInfo::ParseFromJsonValue(const Json::Value& v) {
  Read(v, room::kMemberRoomId, room_id_);
  Read(v, room::kMemberAccount, account_id_);
  Read(v, room::kMemberType, type_);
  Read(v, room::kMemberNick, nick_);
  Read(v, room::kMemberAvatar, avatar_);
  Read(v, room::kMemberExt, ext_);
  Read(v, room::kMemberOnlineState, online_state_);
  Read(v, room::kMemberEnterTime, enter_timetag_);
  Read(v, room::kMemberTempMute, temp_mute_);
}

void RuzeRazoMessage::ParseFromJsonValue(const Json::Value& v) {
  Read(v, room::kMsgRoomId, room_id_);
  Read(v, room::kMsgType, msg_type_);
  Read(v, room::kMsgAttach, msg_attach_);
  Read(v, room::kMsgBody, msg_body_);
  Read(v, room::kMsgClientId, client_msg_id_);
  Read(v, room::kMsgExt, ext_);
  Read(v, room::kMsgFromId, from_id_);
  Read(v, room::kMsgFromNick, from_nick_);
  Read(v, room::kMsgFromAvatar, from_avatar_);
  Read(v, room::kMsgTime, timetag_);
}

// target_ids_ and target_nick_ are filled by the appending overload of Read, so this is meant for
// a fresh record, as Parse makes one.
void RuzeRazoNotification::ParseFromJsonValue(const Json::Value& v) {
  Read(v, room::kNotifyId, id_);
  Read(v, room::kNotifyExt, ext_);
  Read(v, room::kNotifyOperator, operator_id_);
  Read(v, room::kNotifyOperatorNick, operator_nick_);
  Read(v, room::kNotifyTargets, target_ids_);
  Read(v, room::kNotifyTargetNicks, target_nick_);
  Read(v, room::kNotifyTempMuted, temp_muted_);
}

// All four keys are written even when their values are empty.
std::string RuzeRazoEnterInfo::ToJsonString() const {
  Json::Value info(Json::objectValue);
  info[room::kKeyNick] = nick_;
  info[room::kKeyAvatar] = avatar_;
  info[room::kKeyExt] = ext_;
  info[room::kKeyNotifyExt] = notify_ext_;
  return nim_common::CompactJson(info);
}

// ---- Calls --------------------------------------------------------------------------------------

bool RuzeRazo::Init(const std::string& /*app_install_dir*/, const std::string& json_extension) {
  auto init = Function<nim_ruzerazo_init_func>("nim_ruzerazo_init");
  // False stands both for a missing entry point and for an SDK that refused to start.
  return init && init(json_extension.c_str());
}

void RuzeRazo::Cleanup(const std::string& json_extension) {
  {
    // The slots are emptied before the SDK is stopped, so notices that come in while it shuts down
    // find no callback and are dropped. The lock is released before the SDK call, because a
    // handler on the SDK's thread may need it in the meantime.
    std::lock_guard<std::mutex> lock(Slots().mutex);
    Slots().enter = nullptr;
    Slots().exit = nullptr;
    Slots().send_ack = nullptr;
    Slots().receive_msg = nullptr;
    Slots().notification = nullptr;
    Slots().link_condition = nullptr;
  }
  auto cleanup = Function<nim_ruzerazo_cleanup_func>("nim_ruzerazo_cleanup");
  if (cleanup) cleanup(json_extension.c_str());
}

// As in the other Reg functions, the callback is stored first, so a notice that arrives during
// registration already finds it. The SDK gets the same static handler each time; a later call
// merely changes what the slot holds, and an empty callback silences the notice.
void RuzeRazo::RegEnterCb(const EnterCallback& cb, const std::string& ext) {
  Store(&Registered::enter, cb);
  if (auto reg = Function<nim_ruzerazo_reg_enter_cb_func>("nim_ruzerazo_reg_enter_cb"))
    reg(ext.c_str(), &OnEnter, nullptr);
}

void RuzeRazo::RegExitCb(const ExitCallback& cb, const std::string& ext) {
  Store(&Registered::exit, cb);
  if (auto reg = Function<nim_ruzerazo_reg_exit_cb_func>("nim_ruzerazo_reg_exit_cb"))
    reg(ext.c_str(), &OnExit, nullptr);
}

void RuzeRazo::RegSendMsgAckCb(const SendMsgAckCallback& cb, const std::string& ext) {
  Store(&Registered::send_ack, cb);
  if (auto reg = Function<nim_ruzerazo_reg_send_msg_ack_cb_func>("nim_ruzerazo_reg_send_msg_ack_cb"))
    reg(ext.c_str(), &OnSendAck, nullptr);
}

void RuzeRazo::RegReceiveMsgCb(const ReceiveMsgCallback& cb, const std::string& ext) {
  Store(&Registered::receive_msg, cb);
  if (auto reg = Function<nim_ruzerazo_reg_receive_msg_cb_func>("nim_ruzerazo_reg_receive_msg_cb"))
    reg(ext.c_str(), &OnReceiveMsg, nullptr);
}

void RuzeRazo::RegNotificationCb(const NotificationCallback& cb, const std::string& ext) {
  Store(&Registered::notification, cb);
  if (auto reg = Function<nim_ruzerazo_reg_receive_notification_cb_func>(
          "nim_ruzerazo_reg_receive_notification_cb"))
    reg(ext.c_str(), &OnNotification, nullptr);
}

void RuzeRazo::RegLinkConditionCb(const LinkConditionCallback& cb, const std::string& ext) {
  Store(&Registered::link_condition, cb);
  if (auto reg =
          Function<nim_ruzerazo_reg_link_condition_cb_func>("nim_ruzerazo_reg_link_condition_cb"))
    reg(ext.c_str(), &OnLinkCondition, nullptr);
}

bool RuzeRazo::Enter(int64_t room_id, const std::string& request_enter_data,
                     const RuzeRazoEnterInfo& info, const std::string& ext) {
  auto enter = Function<nim_ruzerazo_enter_func>("nim_ruzerazo_enter");
  // The JSON text is a temporary that lives until the end of this full expression, so its pointer
  // is valid for the duration of the call but not after it.
  return enter && enter(room_id, request_enter_data.c_str(), info.ToJsonString().c_str(), ext.c_str());
}

void RuzeRazo::Exit(int64_t room_id, const std::string& ext) {
  if (auto exit = Function<nim_ruzerazo_exit_func>("nim_ruzerazo_exit")) exit(room_id, ext.c_str());
}

std::string RuzeRazo::CreateRoomMessage(int msg_type, const std::string& client_msg_id,
                                        const std::string& attach, const std::string& msg_body,
                                        const std::string& ext) {
  auto create = Function<nim_ruzerazo_create_msg_func>("nim_ruzerazo_create_msg");
  auto release = Function<nim_ruzerazo_free_buf_func>("nim_ruzerazo_free_buf");
  // Both functions are required before anything is created, since without the second one the SDK's
  // buffer could not be given back.
  if (!create || !release) return "";
  char* text = create(msg_type, client_msg_id.c_str(), attach.c_str(), msg_body.c_str(), ext.c_str());
  // The text is copied before the SDK's buffer is released. A null result gives an empty string,
  // the same as a missing entry point, so callers should check for empty before sending.
  std::string msg = text ? text : "";
  release(text);
  return msg;
}

void RuzeRazo::SendMsg(int64_t room_id, const std::string& msg, const std::string& ext) {
  // There is no return value to show a missing entry point; in that case no acknowledgement
  // follows either.
  if (auto send = Function<nim_ruzerazo_send_msg_func>("nim_ruzerazo_send_msg"))
    send(room_id, msg.c_str(), ext.c_str());
}

void RuzeRazo::GetMembersOnlineAsync(int64_t room_id, const RuzeRazoGetMembersParameters& p,
                                     const GetMembersCallback& callback, const std::string& ext) {
  auto get = Function<nim_ruzerazo_get_members_online_async_func>(
      "nim_ruzerazo_get_members_online_async");
  // Leaves before Hold allocates, and the callback is not called. Callers that wait for an answer
  // get none here.
  if (!get) return;
  Json::Value query(Json::objectValue);
  // Default parameters ask for type 0, offset 0 and limit 100, that is up to 100 fixed members
  // counted from now.
  query[keys::kQueryType] = p.type_;
  query[keys::kQueryOffset] = Json::Int64(p.timestamp_offset_);
  query[keys::kQueryLimit] = p.limit_;
  get(room_id, nim_common::CompactJson(query).c_str(), ext.c_str(), &OnMembers, Hold(callback));
}

void RuzeRazo::GetMembersByIdsOnlineAsync(int64_t room_id, const std::vector<std::string>& ids,
                                          const GetMembersCallback& callback,
                                          const std::string& ext) {
  auto get = Function<nim_ruzerazo_get_members_by_ids_online_async_func>(
      "nim_ruzerazo_get_members_by_ids_online_async");
  if (!get) return;
  Json::Value list(Json::arrayValue);
  // The ids go out in the given order, duplicates included; an empty vector sends an empty array.
  for (const std::string& id : ids) list.append(id);
  get(room_id, nim_common::CompactJson(list).c_str(), ext.c_str(), &OnMembers, Hold(callback));
}

void RuzeRazo::SetMemberAttributeOnlineAsync(int64_t room_id, const std::string& account,
                                             NIMRuzeRazoMemberAttribute attribute, bool opt,
                                             const SetMemberAttributeCallback& callback,
                                             const std::string& ext) {
  auto set = Function<nim_ruzerazo_set_member_attribute_async_func>(
      "nim_ruzerazo_set_member_attribute_async");
  if (!set) return;
  Json::Value info(Json::objectValue);
  info[keys::kAttrAccount] = account;
  // Sent as its number, so kMemberAttributeAdmin goes out as 1. The values in the enum are
  // therefore part of the format and must not be renumbered.
  info[keys::kAttrAttribute] = static_cast<int>(attribute);
  info[keys::kAttrOpt] = opt;
  set(room_id, nim_common::CompactJson(info).c_str(), ext.c_str(), &OnAttribute, Hold(callback));
}

void RuzeRazo::KickMemberAsync(int64_t room_id, const std::string& account,
                               const std::string& notify_ext, const KickMemberCallback& callback,
                               const std::string& ext) {
  auto kick = Function<nim_ruzerazo_kick_member_async_func>("nim_ruzerazo_kick_member_async");
  if (!kick) return;
  // Account and notify_ext are passed as plain text, not wrapped in JSON as in the calls above.
  // The answer has no record, only the room and the code.
  kick(room_id, account.c_str(), notify_ext.c_str(), ext.c_str(), &OnKick, Hold(callback));
}

}  // namespace nim_ruzerazo
