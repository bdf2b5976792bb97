// libnim's message-log calls, answered from the account's store on the SDK's thread, in call
// order; the two receipt questions are answered from memory at once.
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/nim/c_api/nim_export.h"
#include "platform/nim/c_api/nim_msglog_def.h"
#include "platform/nim/c_api/nim_session_def.h"
#include "platform/nim/c_api/nim_talk_def.h"
#include "platform/nim/common/json_text.h"
#include "platform/nim/protocol/im_talk_protocol.h"
#include "platform/nim/sdk/client/client_core.h"
#include "platform/nim/sdk/talk/talk_calls.h"
#include "platform/nim/sdk/talk/talk_notices.h"

namespace {

using nim_sdk::talk_calls::kResNotFound;
using nim_sdk::talk_calls::kResSuccess;
using nim_sdk::talk_calls::OnTalk;
using nim_sdk::talk_calls::Text;

}  // namespace

// The session is looked up by its id alone; to_type takes no part in the query and is only handed
// back to the callback. A session without messages still answers 200, with a count of 0 and an
// empty array.
NIM_SDK_EXPORT void nim_msglog_query_msg_async(const char* account_id, int to_type,
                                               int limit_count, int64_t anchor_msg_time,
                                               const char* /*json_extension*/,
                                               nim_msglog_query_cb_func cb,
                                               const void* user_data) {
  // The id is copied into the task because the caller's text may be gone when the task runs. cb
  // and user_data are carried as bare pointers, so what user_data points to has to stay usable
  // until the callback has run.
  OnTalk([id = Text(account_id), to_type, limit_count, anchor_msg_time, cb,
          user_data](nim_sdk::TalkCore& talk) {
    Json::Value result(Json::objectValue);
    Json::Value content(Json::arrayValue);
    for (const Json::Value& msg : talk.store().QueryMessages(id, limit_count, anchor_msg_time))
      content.append(msg);
    result[kNIMMsglogQueryKeyCount] = content.size();
    result[kNIMMsglogQueryKeySource] = 0;
    result[kNIMMsglogQueryKeyContent] = content;
    // The JSON text is a temporary that ends with this statement: a receiver that needs it later
    // has to copy it.
    if (cb) cb(kResSuccess, id.c_str(), to_type, nim_common::CompactJson(result).c_str(), user_data);
  });
}

NIM_SDK_EXPORT void nim_msglog_query_msg_by_id_async(const char* client_msg_id,
                                                     const char* /*json_extension*/,
                                                     nim_msglog_query_single_cb_func cb,
                                                     const void* user_data) {
  OnTalk([id = Text(client_msg_id), cb, user_data](nim_sdk::TalkCore& talk) {
    const auto msg = talk.store().FindMessage(id);
    // An id the store does not hold gives 404 with an empty text, not a null pointer, so the
    // callback can read both strings in either case.
    const std::string text = msg ? nim_common::CompactJson(*msg) : "";
    if (cb) cb(msg ? kResSuccess : kResNotFound, id.c_str(), text.c_str(), user_data);
  });
}

// The list is parsed before the task is queued, so the task owns plain strings and nothing of the
// caller's buffer. The answer is 200 even when fewer messages than ids were found, and the order
// is the store's, so the receiver has to match messages by their client id.
NIM_SDK_EXPORT void nim_msglog_query_msgs_by_ids_async(const char* json_client_msg_ids,
                                                       const char* /*json_extension*/,
                                                       nim_msglog_query_msgs_by_ids_cb_func cb,
                                                       const void* user_data) {
  std::vector<std::string> ids;
  for (const Json::Value& id : nim_common::ParseJsonArray(Text(json_client_msg_ids))) {
    // Entries that are not texts are skipped: a list of "a", 5 and "b" asks for "a" and "b".
    if (id.isString()) ids.push_back(id.asString());
  }
  OnTalk([ids = std::move(ids), cb, user_data](nim_sdk::TalkCore& talk) {
    Json::Value content(Json::arrayValue);
    // FindMessages returns its vector by value and the loop keeps it alive, so each message can be
    // moved out instead of copied.
    for (Json::Value& msg : talk.store().FindMessages(ids)) content.append(std::move(msg));
    Json::Value result(Json::objectValue);
    // The count is taken before content is moved into the result, because a moved-from value no
    // longer has a size to rely on.
    result[kNIMMsglogQueryKeyCount] = content.size();
    result[kNIMMsglogQueryKeySource] = 0;
    result[kNIMMsglogQueryKeyContent] = std::move(content);
    if (cb) cb(kResSuccess, nim_common::CompactJson(result).c_str(), user_data);
  });
}

NIM_SDK_EXPORT void nim_msglog_delete_async(const char* session_id, int /*to_type*/,
                                            const char* msg_id, const char* /*json_extension*/,
                                            nim_msglog_res_ex_cb_func cb, const void* user_data) {
  OnTalk([session = Text(session_id), id = Text(msg_id), cb, user_data](nim_sdk::TalkCore& talk) {
    // This goes through TalkCore and not straight to the store: the session's last message has to
    // be refreshed and told, a running sync has to remember the id, and the write has to be
    // scheduled. The message id alone picks what is deleted; the session id picks the row to
    // refresh.
    const bool deleted = talk.DeleteMessage(session, id);
    if (cb) cb(deleted ? kResSuccess : kResNotFound, id.c_str(), user_data);
  });
}

NIM_SDK_EXPORT void nim_msglog_store_local_async(const char* json_msg,
                                                 const char* /*json_extension*/,
                                                 nim_msglog_res_ex_cb_func cb, const void* user_data) {
  Json::Value msg = nim_common::ParseJsonObject(Text(json_msg));
  OnTalk([msg, cb, user_data](nim_sdk::TalkCore& talk) {
    const int code = talk.StoreLocal(msg);
    // StoreLocal works on its own copy, so the id given back is the one the caller wrote, or an
    // empty text when that was not a string. The captured message is const here, so asking for a
    // missing field does not add it.
    const Json::Value& id = msg[im_talk::kMsgClientId];
    if (cb) cb(code, id.isString() ? id.asCString() : "", user_data);
  });
}

NIM_SDK_EXPORT void nim_msglog_send_receipt_async(const char* json_msg,
                                                  const char* /*json_extension*/,
                                                  nim_msglog_status_changed_cb_func cb,
                                                  const void* user_data) {
  Json::Value msg = nim_common::ParseJsonObject(Text(json_msg));
  OnTalk([msg, cb, user_data](nim_sdk::TalkCore& talk) {
    // The completion may run long after this task has ended, once the service has answered, so it
    // captures cb and user_data by value again. A message without a usable session or time
    // completes at once with an error code.
    talk.SendReceipt(msg, [cb, user_data](int code, const std::string& result) {
      if (cb) cb(code, result.c_str(), user_data);
    });
  });
}

// Answered on the calling thread from the receipts in memory, without queueing a task. A receipt
// that the SDK's thread has yet to handle is therefore not seen.
NIM_SDK_EXPORT bool nim_msglog_query_be_readed(const char* json_msg,
                                               const char* /*json_extension*/) {
  return nim_sdk::TalkCore::IsReadByPeer(nim_common::ParseJsonObject(Text(json_msg)));
}

// The counterpart for the receipts we sent: with a receipt recorded at 1000, a message of time 900
// gives true and one of 1100 gives false.
NIM_SDK_EXPORT bool nim_msglog_query_receipt_sent(const char* json_msg,
                                                  const char* /*json_extension*/) {
  return nim_sdk::TalkCore::IsReceiptSent(nim_common::ParseJsonObject(Text(json_msg)));
}

NIM_SDK_EXPORT void nim_msglog_batch_status_read_async(const char* account_id, int to_type,
                                                       const char* /*json_extension*/,
                                                       nim_msglog_modify_res_cb_func cb,
                                                       const void* user_data) {
  OnTalk([id = Text(account_id), to_type, cb, user_data](nim_sdk::TalkCore& talk) {
    // The result only decides whether a session change is told; the callback gets 200 either way.
    // The row is read after the reset, so the notice carries the new count.
    if (talk.store().SetUnreadZero(id)) {
      if (auto row = talk.store().FindSession(id))
        talk.NotifySession(*row, kNIMSessionCommandAllUnreadReset);
    }
    // This does nothing when no transaction is open and no confirmation waits, so it can be called
    // whether or not a count was changed.
    talk.ScheduleCommit();
    if (cb) cb(kResSuccess, id.c_str(), to_type, user_data);
  });
}

NIM_SDK_EXPORT void nim_msglog_read_all_async(const char* /*json_extension*/,
                                              nim_msglog_res_cb_func cb, const void* user_data) {
  OnTalk([cb, user_data](nim_sdk::TalkCore& talk) {
    // Reading the whole log clears the unread counts too.
    talk.store().MarkAllRead();
    // Both changes are made in one task on the SDK's thread, so the commit timer cannot fire
    // between them.
    talk.store().ResetAllUnread();
    talk.ScheduleCommit();
    if (cb) cb(kResSuccess, "", user_data);
  });
}

NIM_SDK_EXPORT void nim_msglog_reg_status_changed_cb(const char* /*json_extension*/,
                                                     nim_msglog_status_changed_cb_func cb,
                                                     const void* user_data) {
  // The slot holds one receiver: a later registration replaces the earlier one, and a null cb is
  // stored as given. The function captures its surroundings by reference, so it relies on being
  // run before Update returns.
  nim_sdk::TalkNotices::Update([&](nim_sdk::TalkNoticeSlots& slots) {
    slots.status = cb;
    slots.status_data = user_data;
  });
}

// These checks tie each exported function to the pointer type declared for it in the C API
// headers. A parameter changed on one side only then stops the build instead of breaking calls
// made through such a pointer.
static_assert(std::is_same_v<decltype(&nim_msglog_query_msg_async), nim_msglog_query_msg_async_func>);
static_assert(std::is_same_v<decltype(&nim_msglog_query_msg_by_id_async),
                             nim_msglog_query_msg_by_id_async_func>);
static_assert(std::is_same_v<decltype(&nim_msglog_query_msgs_by_ids_async),
                             nim_msglog_query_msgs_by_ids_async_func>);
static_assert(std::is_same_v<decltype(&nim_msglog_delete_async), nim_msglog_delete_async_func>);
static_assert(std::is_same_v<decltype(&nim_msglog_store_local_async),
                             nim_msglog_store_local_async_func>);
static_assert(std::is_same_v<decltype(&nim_msglog_send_receipt_async),
                             nim_msglog_send_receipt_async_func>);
static_assert(std::is_same_v<decltype(&nim_msglog_query_be_readed), nim_msglog_query_be_readed_func>);
static_assert(std::is_same_v<decltype(&nim_msglog_query_receipt_sent),
                             nim_msglog_query_receipt_sent_func>);
static_assert(std::is_same_v<decltype(&nim_msglog_batch_status_read_async),
                             nim_msglog_batch_status_read_async_func>);
static_assert(std::is_same_v<decltype(&nim_msglog_read_all_async), nim_msglog_read_all_async_func>);
static_assert(std::is_same_v<decltype(&nim_msglog_reg_status_changed_cb),
                             nim_msglog_reg_status_changed_cb_func>);
