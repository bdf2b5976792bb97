// libnim_ruzerazo: chat rooms on the IM link of libnim (whose client must be logged in). Every
// callback runs on the SDK's link thread, in the order the service sent what it reports. The
// JSON texts' keys are in nim_ruzerazo_keys.h; records carry the keys of im_room_protocol.h.
#pragma once

#include <stdbool.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef bool (*nim_ruzerazo_init_func)(const char* json_extension);
typedef void (*nim_ruzerazo_cleanup_func)(const char* json_extension);

// ---- Notices (one registration each; a later one replaces it, null removes it) ---------------
// Steps 1 to 4 are progress (code 200, empty result); step 5 is the result: 200 with
// {"room_info": room, "member_info": own member}, else the service's code (403 blacklisted,
// 404 no such room or a spent token, 415 no link).
typedef void (*nim_ruzerazo_enter_cb_func)(int64_t room_id, int step, int error_code,
                                           const char* result, const char* json_extension,
                                           const void* user_data);
// reason: 0 own exit, 1 room closed, 2 kicked, 3 entered elsewhere, 4 link or state, 5 blacklisted.
typedef void (*nim_ruzerazo_exit_cb_func)(int64_t room_id, int error_code, int exit_reason,
                                          const char* json_extension, const void* user_data);
// result: the message (as relayed on 200, else as sent).
typedef void (*nim_ruzerazo_send_msg_ack_cb_func)(int64_t room_id, int error_code,
                                                  const char* result, const void* user_data);
typedef void (*nim_ruzerazo_receive_msg_cb_func)(int64_t room_id, const char* content,
                                                 const char* json_extension,
                                                 const void* user_data);
typedef void (*nim_ruzerazo_receive_notification_cb_func)(int64_t room_id,
                                                          const char* notification,
                                                          const char* json_extension,
                                                          const void* user_data);
// condition: 0 linked again, 1 the IM link is down (the SDK re-enters after the relogin),
// 2 given up (enter again by hand).
typedef void (*nim_ruzerazo_link_condition_cb_func)(int64_t room_id, int condition,
                                                    const char* json_extension,
                                                    const void* user_data);
// result: a JSON array of members.
typedef void (*nim_ruzerazo_get_members_cb_func)(int64_t room_id, int error_code,
                                                 const char* result, const char* json_extension,
                                                 const void* user_data);
// result: the member after the change (200), else empty. 417: the member has it already.
typedef void (*nim_ruzerazo_set_member_attribute_cb_func)(int64_t room_id, int error_code,
                                                          const char* result,
                                                          const char* json_extension,
                                                          const void* user_data);
typedef void (*nim_ruzerazo_kick_member_cb_func)(int64_t room_id, int error_code,
                                                 const char* json_extension,
                                                 const void* user_data);

typedef void (*nim_ruzerazo_reg_enter_cb_func)(const char* json_extension,
                                               nim_ruzerazo_enter_cb_func cb,
                                               const void* user_data);
typedef void (*nim_ruzerazo_reg_exit_cb_func)(const char* json_extension,
                                              nim_ruzerazo_exit_cb_func cb, const void* user_data);
typedef void (*nim_ruzerazo_reg_send_msg_ack_cb_func)(const char* json_extension,
                                                      nim_ruzerazo_send_msg_ack_cb_func cb,
                                                      const void* user_data);
typedef void (*nim_ruzerazo_reg_receive_msg_cb_func)(const char* json_extension,
                                                     nim_ruzerazo_receive_msg_cb_func cb,
                                                     const void* user_data);
typedef void (*nim_ruzerazo_reg_receive_notification_cb_func)(
    const char* json_extension, nim_ruzerazo_receive_notification_cb_func cb,
    const void* user_data);
typedef void (*nim_ruzerazo_reg_link_condition_cb_func)(const char* json_extension,
                                                        nim_ruzerazo_link_condition_cb_func cb,
                                                        const void* user_data);

// ---- Calls ----------------------------------------------------------------------------------
// enter_info: {"nick", "avatar", "ext", "notify_ext"}. True when the call was taken (a room id,
// a token and enter information that is a JSON object); the result comes through the enter
// notice.
typedef bool (*nim_ruzerazo_enter_func)(int64_t room_id, const char* request_enter_data,
                                        const char* enter_info, const char* json_extension);
typedef void (*nim_ruzerazo_exit_func)(int64_t room_id, const char* json_extension);
// A new message record to send (free it with nim_ruzerazo_free_buf).
typedef char* (*nim_ruzerazo_create_msg_func)(int msg_type, const char* client_msg_id,
                                              const char* msg_attach, const char* msg_body,
                                              const char* ext);
typedef void (*nim_ruzerazo_free_buf_func)(void* data);
typedef void (*nim_ruzerazo_send_msg_func)(int64_t room_id, const char* msg,
                                           const char* json_extension);
// query: {"type": 0 fixed or 1 temporary, "offset": members who entered before it (0: now),
// "limit"}; newest first.
typedef void (*nim_ruzerazo_get_members_online_async_func)(int64_t room_id, const char* query,
                                                           const char* json_extension,
                                                           nim_ruzerazo_get_members_cb_func cb,
                                                           const void* user_data);
// ids: a JSON array of accounts; the ones online in the room come back.
typedef void (*nim_ruzerazo_get_members_by_ids_online_async_func)(
    int64_t room_id, const char* ids, const char* json_extension,
    nim_ruzerazo_get_members_cb_func cb, const void* user_data);
// info: {"account_id", "attribute" (1 admin, 2 normal), "opt" (give or take)}.
typedef void (*nim_ruzerazo_set_member_attribute_async_func)(
    int64_t room_id, const char* info, const char* json_extension,
    nim_ruzerazo_set_member_attribute_cb_func cb, const void* user_data);
// The notify extension goes into the others' 313.
typedef void (*nim_ruzerazo_kick_member_async_func)(int64_t room_id, const char* id,
                                                    const char* notify_ext,
                                                    const char* json_extension,
                                                    nim_ruzerazo_kick_member_cb_func cb,
                                                    const void* user_data);

#ifdef __cplusplus
}
#endif
