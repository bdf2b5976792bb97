// libnim: the recent one-to-one sessions, kept in the account's store beside the message log.
// Results and changes arrive on the SDK's thread, in order.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

// What a session change record says happened (its "command").
enum NIMSessionCommand {
  kNIMSessionCommandAdd = 0,          // a new message (sent or received) is the session's last
  kNIMSessionCommandRemove = 1,       // the session was removed from the recent sessions
  kNIMSessionCommandUpdate = 2,
  kNIMSessionCommandMsgDeleted = 5,   // a message of the session was deleted from the log
  kNIMSessionCommandAllUnreadReset = 9,  // the unread count became 0 (every session's for id "")
};

// Keys of a session record (a JSON object).
#define kNIMSessionId "id"
#define kNIMSessionType "type"
#define kNIMSessionUnreadCount "unread_count"
#define kNIMSessionCommand "command"
#define kNIMSessionMsgClientId "msg_id"
#define kNIMSessionMsgSenderAccid "msg_sender_accid"
#define kNIMSessionMsgTimetag "msg_time"
#define kNIMSessionMsgType "msg_type"
#define kNIMSessionMsgBody "msg_body"
#define kNIMSessionMsgAttach "msg_attach"
#define kNIMSessionMsgStatus "msg_status"
#define kNIMSessionLastUpdatedMsg "last_updated_msg"  // bool: the change brought a new last message
// Keys of the list of recent sessions: "unread_counts" (the total) and "sessions" (array of
// records, the latest first).
#define kNIMSessionListUnreadCount "unread_counts"
#define kNIMSessionListContent "sessions"

// res_code 200 (404: no such session); result: the change record as JSON text;
// total_unread_counts: the unread messages of all sessions after the change.
typedef void (*nim_session_change_cb_func)(int res_code, const char* result,
                                           int total_unread_counts, const char* json_extension,
                                           const void* user_data);
// result: the list of recent sessions.
typedef void (*nim_session_query_recent_session_cb_func)(int total_unread_count,
                                                         const char* result,
                                                         const char* json_extension,
                                                         const void* user_data);

typedef void (*nim_session_query_all_recent_session_async_func)(
    const char* json_extension, nim_session_query_recent_session_cb_func cb,
    const void* user_data);
// Every change of the recent sessions, for the life of the client.
typedef void (*nim_session_reg_change_cb_func)(const char* json_extension,
                                               nim_session_change_cb_func cb,
                                               const void* user_data);
typedef void (*nim_session_set_unread_count_zero_async_func)(int to_type, const char* id,
                                                             const char* json_extension,
                                                             nim_session_change_cb_func cb,
                                                             const void* user_data);
// Marks every session read (unread count 0); cb may be null.
typedef void (*nim_session_reset_all_unread_count_async_func)(const char* json_extension,
                                                              nim_session_change_cb_func cb,
                                                              const void* user_data);
// Removes the session from the recent sessions (its messages stay in the log).
typedef void (*nim_session_delete_recent_session_async_func)(int to_type, const char* id,
                                                             const char* json_extension,
                                                             nim_session_change_cb_func cb,
                                                             const void* user_data);

#ifdef __cplusplus
}
#endif
