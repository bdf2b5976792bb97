// libnim: the local message log of one-to-one messages (the account's store). Completions run
// on the SDK's thread, once each, after every change asked for before them.
#pragma once

#include <stdbool.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// Keys of a query result: "count", "source" (0 the local log), "content" (array of messages).
#define kNIMMsglogQueryKeyCount "count"
#define kNIMMsglogQueryKeySource "source"
#define kNIMMsglogQueryKeyContent "content"
// Keys of a status change: "talk_id", "msg_timetag" (up to which), "status"; and of a receipt's
// completion: "rescode", "talk_id", "msg_timetag".
#define kNIMMsglogStatusKeyTalkId "talk_id"
#define kNIMMsglogStatusKeyTimetag "msg_timetag"
#define kNIMMsglogStatusKeyStatus "status"
#define kNIMMsglogStatusKeyRescode "rescode"

// res_code 200; id and to_type: the session asked for; result: the query result.
typedef void (*nim_msglog_query_cb_func)(int res_code, const char* id, int to_type,
                                         const char* result, const void* user_data);
// res_code 200 or 404 (no such message); msg: the message (JSON object), "" when none.
typedef void (*nim_msglog_query_single_cb_func)(int res_code, const char* msg_id,
                                                const char* msg, const void* user_data);
// res_code 200; result: a query result whose content holds the messages found, in no particular
// order (an id the log does not hold has none).
typedef void (*nim_msglog_query_msgs_by_ids_cb_func)(int res_code, const char* result,
                                                     const void* user_data);
typedef void (*nim_msglog_res_ex_cb_func)(int res_code, const char* msg_id,
                                          const void* user_data);
typedef void (*nim_msglog_res_cb_func)(int res_code, const char* json_extension,
                                       const void* user_data);
typedef void (*nim_msglog_modify_res_cb_func)(int res_code, const char* uid, int to_type,
                                              const void* user_data);
// result: a status change (JSON object) or a receipt's completion.
typedef void (*nim_msglog_status_changed_cb_func)(int res_code, const char* result,
                                                  const void* user_data);

// The session's messages older than anchor_msg_time (0: from the newest), newest first.
typedef void (*nim_msglog_query_msg_async_func)(const char* account_id, int to_type,
                                                int limit_count, int64_t anchor_msg_time,
                                                const char* json_extension,
                                                nim_msglog_query_cb_func cb, const void* user_data);
typedef void (*nim_msglog_query_msg_by_id_async_func)(const char* client_msg_id,
                                                      const char* json_extension,
                                                      nim_msglog_query_single_cb_func cb,
                                                      const void* user_data);
// The messages of many client ids (a JSON array of strings) at once: one answer for the recent
// sessions' last messages instead of one lookup each.
typedef void (*nim_msglog_query_msgs_by_ids_async_func)(const char* json_client_msg_ids,
                                                        const char* json_extension,
                                                        nim_msglog_query_msgs_by_ids_cb_func cb,
                                                        const void* user_data);
// 200, or 404 when the log has no such message.
typedef void (*nim_msglog_delete_async_func)(const char* session_id, int to_type,
                                             const char* msg_id, const char* json_extension,
                                             nim_msglog_res_ex_cb_func cb, const void* user_data);
// Keeps a message of the local account in the log only, never sent (a notice of the program's
// own): its time and "log_status" when given, else now and 6. cb gets 200, 414 for a message
// that makes no sense, 417 when the log holds its client id already.
typedef void (*nim_msglog_store_local_async_func)(const char* json_msg, const char* json_extension,
                                                  nim_msglog_res_ex_cb_func cb,
                                                  const void* user_data);
// Tells the peer that the session is read up to the message (a received one); cb gets the
// completion (200; 415 without a link; the service's code).
typedef void (*nim_msglog_send_receipt_async_func)(const char* json_msg,
                                                   const char* json_extension,
                                                   nim_msglog_status_changed_cb_func cb,
                                                   const void* user_data);
// From memory: the peer has read this sent message / a receipt covering this received message
// was sent.
typedef bool (*nim_msglog_query_be_readed_func)(const char* json_msg, const char* json_extension);
typedef bool (*nim_msglog_query_receipt_sent_func)(const char* json_msg,
                                                   const char* json_extension);
// Marks the session's received messages read and its unread count 0.
typedef void (*nim_msglog_batch_status_read_async_func)(const char* account_id, int to_type,
                                                        const char* json_extension,
                                                        nim_msglog_modify_res_cb_func cb,
                                                        const void* user_data);
// Marks every message of the log read; cb may be null.
typedef void (*nim_msglog_read_all_async_func)(const char* json_extension,
                                               nim_msglog_res_cb_func cb, const void* user_data);
// Status changes of sent messages (the peer's receipts: 7).
typedef void (*nim_msglog_reg_status_changed_cb_func)(const char* json_extension,
                                                      nim_msglog_status_changed_cb_func cb,
                                                      const void* user_data);

#ifdef __cplusplus
}
#endif
