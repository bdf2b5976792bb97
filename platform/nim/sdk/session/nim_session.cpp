// libnim's session and message-log calls, answered from the SDK's session store.
#include <string>
#include <type_traits>

#include <json/value.h>
#include <json/writer.h>

#include "platform/nim/c_api/nim_export.h"
#include "platform/nim/c_api/nim_session_def.h"
#include "platform/nim/sdk/session/session_store.h"

namespace {

constexpr int kResSuccess = 200;

std::string ResetRecord() {
  Json::Value record(Json::objectValue);
  record[kNIMSessionId] = "";
  record[kNIMSessionType] = 0;
  record[kNIMSessionUnreadCount] = 0;
  record[kNIMSessionCommand] = kNIMSessionCommandAllUnreadReset;
  record[kNIMSessionMsgTimetag] = Json::Int64{0};
  Json::StreamWriterBuilder writer;
  writer["indentation"] = "";
  return Json::writeString(writer, record);
}

}  // namespace

NIM_SDK_EXPORT void nim_session_reset_all_unread_count_async(const char* json_extension,
                                                            nim_session_change_cb_func cb,
                                                            const void* user_data) {
  (void)json_extension;
  auto& store = nim_sdk::SessionStore::Instance();
  store.Post([&store, cb, user_data] {
    const int total = store.ResetAllUnread();
    if (cb) cb(kResSuccess, ResetRecord().c_str(), total, "", user_data);
  });
}

NIM_SDK_EXPORT void nim_msglog_read_all_async(const char* json_extension,
                                              nim_msglog_res_cb_func cb, const void* user_data) {
  (void)json_extension;
  nim_sdk::SessionStore::Instance().Post([cb, user_data] {
    // Reading the whole log clears the unread counts it kept.
    nim_sdk::SessionStore::Instance().ResetAllUnread();
    if (cb) cb(kResSuccess, "", user_data);
  });
}

static_assert(std::is_same_v<decltype(&nim_session_reset_all_unread_count_async),
                             nim_session_reset_all_unread_count_async_func>);
static_assert(std::is_same_v<decltype(&nim_msglog_read_all_async), nim_msglog_read_all_async_func>);
