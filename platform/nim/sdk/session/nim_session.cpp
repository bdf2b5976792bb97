// libnim's recent-session calls, answered from the account's store on the SDK's thread, in
// call order.
#include <string>
#include <type_traits>

#include "platform/nim/c_api/nim_export.h"
#include "platform/nim/c_api/nim_session_def.h"
#include "platform/nim/common/json_text.h"
#include "platform/nim/sdk/client/client_core.h"
#include "platform/nim/sdk/talk/talk_calls.h"
#include "platform/nim/sdk/talk/talk_notices.h"

namespace {

using nim_sdk::talk_calls::kResNotFound;
using nim_sdk::talk_calls::kResSuccess;
using nim_sdk::talk_calls::OnTalk;
using nim_sdk::talk_calls::Text;

// The change record of a session that may be gone: its id and type, counts 0.
nim_sdk::SessionRow RowOrBare(nim_sdk::TalkCore& talk, const std::string& id, int to_type) {
  if (auto row = talk.store().FindSession(id)) return *row;
  nim_sdk::SessionRow bare;
  bare.id = id;
  bare.type = to_type;
  return bare;
}

void Answer(nim_session_change_cb_func cb, const void* user_data, int code,
            const nim_sdk::SessionRow& row, int command, int total) {
  const std::string record = nim_common::CompactJson(nim_sdk::TalkCore::SessionJson(row, command));
  if (cb) cb(code, record.c_str(), total, "", user_data);
}

}  // namespace

NIM_SDK_EXPORT void nim_session_query_all_recent_session_async(
    const char* /*json_extension*/, nim_session_query_recent_session_cb_func cb,
    const void* user_data) {
  OnTalk([cb, user_data](nim_sdk::TalkCore& talk) {
    Json::Value sessions(Json::arrayValue);
    for (const nim_sdk::SessionRow& row : talk.store().Sessions())
      sessions.append(nim_sdk::TalkCore::SessionJson(row, kNIMSessionCommandAdd));
    const int total = talk.store().TotalUnread();
    Json::Value result(Json::objectValue);
    result[kNIMSessionListUnreadCount] = total;
    result[kNIMSessionListContent] = sessions;
    if (cb) cb(total, nim_common::CompactJson(result).c_str(), "", user_data);
  });
}

NIM_SDK_EXPORT void nim_session_reg_change_cb(const char* /*json_extension*/,
                                              nim_session_change_cb_func cb,
                                              const void* user_data) {
  nim_sdk::TalkNotices::Update([&](nim_sdk::TalkNoticeSlots& slots) {
    slots.session = cb;
    slots.session_data = user_data;
  });
}

NIM_SDK_EXPORT void nim_session_set_unread_count_zero_async(int to_type, const char* id,
                                                            const char* /*json_extension*/,
                                                            nim_session_change_cb_func cb,
                                                            const void* user_data) {
  OnTalk([to_type, id = Text(id), cb, user_data](nim_sdk::TalkCore& talk) {
    const bool found = talk.store().SetUnreadZero(id);
    talk.ScheduleCommit();
    Answer(cb, user_data, found ? kResSuccess : kResNotFound, RowOrBare(talk, id, to_type),
           kNIMSessionCommandAllUnreadReset, talk.store().TotalUnread());
  });
}

NIM_SDK_EXPORT void nim_session_reset_all_unread_count_async(const char* /*json_extension*/,
                                                            nim_session_change_cb_func cb,
                                                            const void* user_data) {
  OnTalk([cb, user_data](nim_sdk::TalkCore& talk) {
    talk.store().ResetAllUnread();
    talk.ScheduleCommit();
    Answer(cb, user_data, kResSuccess, nim_sdk::SessionRow{}, kNIMSessionCommandAllUnreadReset,
           talk.store().TotalUnread());
  });
}

NIM_SDK_EXPORT void nim_session_delete_recent_session_async(int to_type, const char* id,
                                                            const char* /*json_extension*/,
                                                            nim_session_change_cb_func cb,
                                                            const void* user_data) {
  OnTalk([to_type, id = Text(id), cb, user_data](nim_sdk::TalkCore& talk) {
    nim_sdk::SessionRow row = RowOrBare(talk, id, to_type);
    const bool found = talk.store().DeleteSession(id);
    talk.ScheduleCommit();
    const int total = talk.store().TotalUnread();
    Answer(cb, user_data, found ? kResSuccess : kResNotFound, row, kNIMSessionCommandRemove, total);
    if (found) talk.NotifySession(row, kNIMSessionCommandRemove);
  });
}

static_assert(std::is_same_v<decltype(&nim_session_query_all_recent_session_async),
                             nim_session_query_all_recent_session_async_func>);
static_assert(std::is_same_v<decltype(&nim_session_reg_change_cb), nim_session_reg_change_cb_func>);
static_assert(std::is_same_v<decltype(&nim_session_set_unread_count_zero_async),
                             nim_session_set_unread_count_zero_async_func>);
static_assert(std::is_same_v<decltype(&nim_session_reset_all_unread_count_async),
                             nim_session_reset_all_unread_count_async_func>);
static_assert(std::is_same_v<decltype(&nim_session_delete_recent_session_async),
                             nim_session_delete_recent_session_async_func>);
