// libnim: the recent sessions and the message log of one-to-one chats, kept in the SDK's own
// store. Results arrive on the SDK's session thread.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

// What a session change record says happened (its "command").
enum NIMSessionCommand {
  kNIMSessionCommandAdd = 0,
  kNIMSessionCommandRemove = 1,
  kNIMSessionCommandUpdate = 2,
  kNIMSessionCommandAllUnreadReset = 9,  // every session's unread count became 0
};

// Keys of the session change record (a JSON object).
#define kNIMSessionId "id"
#define kNIMSessionType "type"
#define kNIMSessionUnreadCount "unread_count"
#define kNIMSessionCommand "command"
#define kNIMSessionMsgTimetag "msg_time"

// res_code 200 on success; result: the change record as JSON text; total_unread_counts: the
// unread messages of all sessions after the change. Texts are valid during the call only.
typedef void (*nim_session_change_cb_func)(int res_code, const char* result,
                                           int total_unread_counts, const char* json_extension,
                                           const void* user_data);
// res_code 200 on success.
typedef void (*nim_msglog_res_cb_func)(int res_code, const char* json_extension,
                                       const void* user_data);

// Marks every session read (unread count 0); cb may be null.
typedef void (*nim_session_reset_all_unread_count_async_func)(const char* json_extension,
                                                              nim_session_change_cb_func cb,
                                                              const void* user_data);
// Marks every message of the log read; cb may be null.
typedef void (*nim_msglog_read_all_async_func)(const char* json_extension,
                                               nim_msglog_res_cb_func cb, const void* user_data);

#ifdef __cplusplus
}
#endif
