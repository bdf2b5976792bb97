/*
 * Queries, stores, deletes and marks messages in the SDK's message log through entry points looked
 * up by name. An asynchronous call wraps its callback as user data and passes it along with a
 * trampoline; the trampoline takes the callback back, parses the SDK's text into records and posts
 * the call to the UI thread. Status changes can arrive repeatedly, so their handler stays in a
 * slot of its own instead of travelling as user data. Two of the queries answer directly through
 * their return value.
 */
#include "platform/nim/wrapper/nim_msglog.h"

#include <json/json.h>

#include <mutex>
#include <utility>

#include "platform/nim/c_api/nim_msglog_def.h"
#include "platform/nim/common/json_text.h"
#include "platform/nim/protocol/im_talk_protocol.h"
#include "platform/nim/wrapper/notice_slot.h"
#include "platform/nim/wrapper/one_shot.h"
#include "platform/nim/wrapper/sdk_entry.h"
#include "platform/nim/wrapper/sdk_generation.h"
#include "platform/nim/wrapper/sdk_loader.h"

namespace nim {

namespace {

// Makes an owned copy, with null as empty text, so that a posted task can use it after the
// trampoline has returned.
std::string Text(const char* text) { return text ? text : ""; }

// Posts the completion (taken from the user data) with its arguments, on the UI thread.
template <typename Callback, typename... Args>
void Complete(const void* user_data, Args... args) {
  // Taken back before the test for an empty callback, so the user data is claimed even when the
  // program passed no handler.
  auto callback = TakeCallback<Callback>(user_data);
  if (!*callback) return;
  PostToUiInGeneration([callback = std::move(*callback), args...] { callback(args...); });
}

void OnQuery(int res_code, const char* id, int to_type, const char* result, const void* user_data) {
  Complete<MsgLog::QueryMsgCallback>(user_data, res_code, Text(id),
                                     static_cast<NIMSessionType>(to_type),
                                     MsgLog::ParseQueryResult(Text(result)));
}

void OnQuerySingle(int res_code, const char* msg_id, const char* msg, const void* user_data) {
  IMMessage parsed;
  // The outcome of the parse is not tested, because the caller is owed an answer even when no
  // message was found; res_code is passed on for it to judge by.
  ParseMessage(Text(msg), &parsed);
  Complete<MsgLog::QuerySingleMsgCallback>(user_data, res_code, Text(msg_id), parsed);
}

void OnQueryByIds(int res_code, const char* result, const void* user_data) {
  std::map<std::string, IMMessage> found;
  // Binding the loop to the member keeps the whole temporary result alive until the loop ends, so
  // its messages can be moved out.
  for (IMMessage& msg : MsgLog::ParseQueryResult(Text(result)).msglogs_) {
    std::string id = msg.client_msg_id_;
    // The id was copied out beforehand, as the message holding it is moved here. If two messages
    // share an id, emplace keeps the first.
    found.emplace(std::move(id), std::move(msg));
  }
  Complete<MsgLog::QueryMsgsByIDsCallback>(user_data, res_code, std::move(found));
}

// Also the trampoline of StoreLocalAsync, whose completion has the same form: a code and a message
// id.
void OnDelete(int res_code, const char* msg_id, const void* user_data) {
  Complete<MsgLog::DeleteCallback>(user_data, res_code, Text(msg_id));
}

void OnReceiptSent(int res_code, const char* result, const void* user_data) {
  Complete<MsgLog::MessageStatusChangedCallback>(
      user_data, MsgLog::ParseStatusChanged(res_code, Text(result)));
}

void OnBatchRead(int res_code, const char* uid, int to_type, const void* user_data) {
  Complete<MsgLog::BatchStatusReadCallback>(user_data, res_code, Text(uid),
                                            static_cast<NIMSessionType>(to_type));
}

void OnReadAll(int res_code, const char*, const void* user_data) {
  Complete<MsgLog::ResultCallback>(user_data, res_code);
}

// Created on first use and never deleted, so a notice that arrives during process exit still finds
// it.
NoticeSlot<MsgLog::MessageStatusChangedCallback>& StatusSlot() {
  static auto* slot = new NoticeSlot<MsgLog::MessageStatusChangedCallback>();
  return *slot;
}

void OnStatusChanged(int res_code, const char* result, const void*) {
  // A copy of its own, so a registration that replaces the handler meanwhile does not affect this
  // notice.
  const MsgLog::MessageStatusChangedCallback callback = StatusSlot().Get();
  if (!callback) return;
  // The capture parses the text now, on the calling thread; only the finished record goes to the
  // UI thread.
  PostToUiInGeneration([callback, result = MsgLog::ParseStatusChanged(res_code, Text(result))] {
    callback(result);
  });
}

}  // namespace

QueryMsglogResult MsgLog::ParseQueryResult(const std::string& json) {
  const Json::Value object = nim_common::ParseJsonObject(json);
  QueryMsglogResult result;
  const Json::Value& content = object[kNIMMsglogQueryKeyContent];
  if (content.isArray()) {
    for (const Json::Value& item : content) {
      IMMessage msg;
      // An entry that does not parse as a message is dropped without failing the rest.
      if (ParseMessage(item, &msg)) result.msglogs_.push_back(std::move(msg));
    }
  }
  // Counts the messages kept, not the entries received: three entries of which one is rejected
  // give 2.
  result.count_ = static_cast<int>(result.msglogs_.size());
  result.source_ = object[kNIMMsglogQueryKeySource].isInt() ? object[kNIMMsglogQueryKeySource].asInt() : 0;
  return result;
}

MessageStatusChangedResult MsgLog::ParseStatusChanged(int rescode, const std::string& json) {
  const Json::Value object = nim_common::ParseJsonObject(json);
  MessageStatusChangedResult result;
  // A code in the text wins over the argument: with rescode 200 and 404 in the text the result is
  // 404. The argument counts only when the text has no integer code.
  result.rescode_ = object[kNIMMsglogStatusKeyRescode].isInt()
                        ? object[kNIMMsglogStatusKeyRescode].asInt()
                        : rescode;
  MessageStatusChanged change;
  const Json::Value& talk_id = object[kNIMMsglogStatusKeyTalkId];
  change.talk_id_ = talk_id.isString() ? talk_id.asString() : "";
  const Json::Value& time = object[kNIMMsglogStatusKeyTimetag];
  change.msg_timetag_ = time.isInt64() ? time.asInt64() : 0;
  const Json::Value& status = object[kNIMMsglogStatusKeyStatus];
  // A missing or non-integer status becomes the enum value for 0; other numbers are cast without a
  // range check.
  change.status_ = static_cast<NIMMsgLogStatus>(status.isInt() ? status.asInt() : 0);
  // A change that names no conversation is left out, so results_ has one entry or none, and
  // callers must allow for the empty list.
  if (!change.talk_id_.empty()) result.results_.push_back(change);
  return result;
}

bool MsgLog::QueryMsgAsync(const std::string& account_id, NIMSessionType to_type, int limit_count,
                           int64_t anchor_msg_time, const QueryMsgCallback& cb,
                           const std::string& json_extension) {
  auto query = Entry<nim_msglog_query_msg_async_func>("nim_msglog_query_msg_async");
  // Returns before GiveCallback is reached: without an entry point no trampoline would ever take
  // the callback back. On false, cb is therefore not called. The other asynchronous calls follow
  // the same order.
  if (!query) return false;
  query(account_id.c_str(), to_type, limit_count, anchor_msg_time, json_extension.c_str(), OnQuery,
        GiveCallback(cb));
  return true;
}

bool MsgLog::QueryMsgByIDAysnc(const std::string& client_msg_id, const QuerySingleMsgCallback& cb,
                               const std::string& json_extension) {
  auto query = Entry<nim_msglog_query_msg_by_id_async_func>("nim_msglog_query_msg_by_id_async");
  if (!query) return false;
  query(client_msg_id.c_str(), json_extension.c_str(), OnQuerySingle, GiveCallback(cb));
  return true;
}

bool MsgLog::QueryMsgsByIDsAsync(const std::vector<std::string>& client_msg_ids,
                                 const QueryMsgsByIDsCallback& cb,
                                 const std::string& json_extension) {
  auto query = Entry<nim_msglog_query_msgs_by_ids_async_func>("nim_msglog_query_msgs_by_ids_async");
  if (!query) return false;
  // Created as an array explicitly, so an empty id list is sent as [] and not as null.
  Json::Value ids(Json::arrayValue);
  for (const std::string& id : client_msg_ids) ids.append(id);
  // The temporary JSON text lives until query returns, but no longer.
  query(nim_common::CompactJson(ids).c_str(), json_extension.c_str(), OnQueryByIds, GiveCallback(cb));
  return true;
}

bool MsgLog::DeleteAsync(const std::string& session_id, NIMSessionType to_type,
                         const std::string& msg_id, const DeleteCallback& cb,
                         const std::string& json_extension) {
  auto remove = Entry<nim_msglog_delete_async_func>("nim_msglog_delete_async");
  if (!remove) return false;
  remove(session_id.c_str(), to_type, msg_id.c_str(), json_extension.c_str(), OnDelete,
         GiveCallback(cb));
  return true;
}

bool MsgLog::StoreLocalAsync(const IMMessage& msg, const DeleteCallback& cb,
                             const std::string& json_extension) {
  auto store = Entry<nim_msglog_store_local_async_func>("nim_msglog_store_local_async");
  if (!store) return false;
  Json::Value json = msg.ToJsonObject();
  // A message without a positive time is stored with the key absent, not with a zero or negative
  // time.
  if (msg.timetag_ <= 0) json.removeMember(im_talk::kMsgTime);
  // Set after ToJsonObject, so the message's own status is what counts under this key, whatever
  // was there before.
  json[im_talk::kMsgLogStatus] = static_cast<int>(msg.status_);
  store(nim_common::CompactJson(json).c_str(), json_extension.c_str(), OnDelete, GiveCallback(cb));
  return true;
}

bool MsgLog::SendReceiptAsync(const std::string& json_msg, const MessageStatusChangedCallback& cb,
                              const std::string& json_extension) {
  auto send = Entry<nim_msglog_send_receipt_async_func>("nim_msglog_send_receipt_async");
  if (!send) return false;
  // json_msg is passed on unchanged, so the caller must supply finished JSON text.
  send(json_msg.c_str(), json_extension.c_str(), OnReceiptSent, GiveCallback(cb));
  return true;
}

bool MsgLog::QueryMessageBeReaded(const IMMessage& msg) {
  auto query = Entry<nim_msglog_query_be_readed_func>("nim_msglog_query_be_readed");
  // Answers at once, without a callback. False means either that the SDK said no or that the entry
  // point is missing.
  return query && query(msg.ToJsonString().c_str(), "");
}

bool MsgLog::QueryReceiptSent(const IMMessage& msg) {
  auto query = Entry<nim_msglog_query_receipt_sent_func>("nim_msglog_query_receipt_sent");
  if (!query) return false;
  Json::Value json = msg.ToJsonObject();
  // Replaces any "talk_id" that ToJsonObject wrote; with an empty local_talk_id_ the object goes
  // out as it was.
  if (!msg.local_talk_id_.empty()) json["talk_id"] = msg.local_talk_id_;
  return query(nim_common::CompactJson(json).c_str(), "");
}

bool MsgLog::BatchStatusReadAsync(const std::string& account_id, NIMSessionType to_type,
                                  const BatchStatusReadCallback& cb,
                                  const std::string& json_extension) {
  auto mark = Entry<nim_msglog_batch_status_read_async_func>("nim_msglog_batch_status_read_async");
  if (!mark) return false;
  mark(account_id.c_str(), to_type, json_extension.c_str(), OnBatchRead, GiveCallback(cb));
  return true;
}

bool MsgLog::ReadAllAsync(const ResultCallback& callback, const std::string& json_extension) {
  auto read_all = Entry<nim_msglog_read_all_async_func>("nim_msglog_read_all_async");
  if (!read_all) return false;
  read_all(json_extension.c_str(), OnReadAll, GiveCallback(callback));
  return true;
}

void MsgLog::RegMessageStatusChanged(const MessageStatusChangedCallback& cb,
                                     const std::string& json_extension) {
  // Stored before the SDK is told, so a notice that comes at once finds the new handler.
  StatusSlot().Set(cb);
  // An empty cb also withdraws the trampoline, by registering null in its place; a notice already
  // under way is stopped by the empty test in OnStatusChanged.
  if (auto reg = Entry<nim_msglog_reg_status_changed_cb_func>("nim_msglog_reg_status_changed_cb"))
    reg(json_extension.c_str(), cb ? OnStatusChanged : nullptr, nullptr);
}

}  // namespace nim
