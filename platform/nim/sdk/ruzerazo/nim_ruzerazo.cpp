// The C entry points of libnim_ruzerazo: start and stop, the chat-room notices, enter and exit,
// messages, members and kicks.
#include <json/json.h>

#include <cstdlib>
#include <cstring>
#include <type_traits>

#include "platform/nim/c_api/nim_export.h"
#include "platform/nim/c_api/nim_ruzerazo_def.h"
#include "platform/nim/common/json_text.h"
#include "platform/nim/protocol/im_room_protocol.h"
#include "platform/nim/sdk/ruzerazo/room_core.h"

namespace {

using nim_sdk::RoomCore;

// Null becomes the empty string, since building a std::string from a null pointer is undefined.
// The entry points below pass their text arguments through here, so RoomCore sees no null text.
std::string Text(const char* text) { return text ? text : ""; }

}  // namespace

// True in every case: Start reports no failure, and the link need not be up yet for the rooms to
// be set up.
NIM_SDK_EXPORT bool nim_ruzerazo_init(const char* /*json_extension*/) {
  RoomCore::Instance().Start();
  return true;
}

// Forgets the registered callbacks as well as the rooms, so a program that calls init again has to
// register them again.
NIM_SDK_EXPORT void nim_ruzerazo_cleanup(const char* /*json_extension*/) {
  RoomCore::Instance().Stop();
}

// A later registration replaces the earlier one, and a null cb turns the report off, as RoomCore
// tests the pointer before each call. The other registrations below work the same way.
NIM_SDK_EXPORT void nim_ruzerazo_reg_enter_cb(const char* /*json_extension*/,
                                              nim_ruzerazo_enter_cb_func cb,
                                              const void* user_data) {
  // Capturing by reference is fine because Register runs the lambda before it returns. Function
  // and user data are set under one lock, so no report can pair a new function with old data.
  RoomCore::Instance().Register([&](RoomCore::Callbacks& c) {
    c.enter = cb;
    c.enter_data = user_data;
  });
}

// This callback hears of the program's own exit, of an exit notice from the service, and of a room
// that could not be entered again after the link came back.
NIM_SDK_EXPORT void nim_ruzerazo_reg_exit_cb(const char* /*json_extension*/,
                                             nim_ruzerazo_exit_cb_func cb, const void* user_data) {
  RoomCore::Instance().Register([&](RoomCore::Callbacks& c) {
    c.exit = cb;
    c.exit_data = user_data;
  });
}

// Called with the answer to each nim_ruzerazo_send_msg, whether it succeeded or failed, as long as
// a callback is registered when the answer comes.
NIM_SDK_EXPORT void nim_ruzerazo_reg_send_msg_ack_cb(const char* /*json_extension*/,
                                                     nim_ruzerazo_send_msg_ack_cb_func cb,
                                                     const void* user_data) {
  RoomCore::Instance().Register([&](RoomCore::Callbacks& c) {
    c.send_ack = cb;
    c.send_ack_data = user_data;
  });
}

NIM_SDK_EXPORT void nim_ruzerazo_reg_receive_msg_cb(const char* /*json_extension*/,
                                                    nim_ruzerazo_receive_msg_cb_func cb,
                                                    const void* user_data) {
  RoomCore::Instance().Register([&](RoomCore::Callbacks& c) {
    c.receive_msg = cb;
    c.receive_msg_data = user_data;
  });
}

NIM_SDK_EXPORT void nim_ruzerazo_reg_receive_notification_cb(
    const char* /*json_extension*/, nim_ruzerazo_receive_notification_cb_func cb,
    const void* user_data) {
  RoomCore::Instance().Register([&](RoomCore::Callbacks& c) {
    c.notification = cb;
    c.notification_data = user_data;
  });
}

// Told per room, not once for the link: with three entered rooms, a lost link gives three calls.
NIM_SDK_EXPORT void nim_ruzerazo_reg_link_condition_cb(const char* /*json_extension*/,
                                                       nim_ruzerazo_link_condition_cb_func cb,
                                                       const void* user_data) {
  RoomCore::Instance().Register([&](RoomCore::Callbacks& c) {
    c.link_condition = cb;
    c.link_condition_data = user_data;
  });
}

// False means the arguments were refused and no callback follows. True means only that the enter
// was queued; its outcome comes through the enter callback.
NIM_SDK_EXPORT bool nim_ruzerazo_enter(int64_t room_id, const char* request_enter_data,
                                       const char* enter_info, const char* /*json_extension*/) {
  return RoomCore::Instance().Enter(room_id, Text(request_enter_data), Text(enter_info));
}

// Returns before the room is left. The exit callback confirms it, except for a room that is not
// known, which gives no callback.
NIM_SDK_EXPORT void nim_ruzerazo_exit(int64_t room_id, const char* /*json_extension*/) {
  RoomCore::Instance().Exit(room_id);
}

// Builds the JSON text that nim_ruzerazo_send_msg takes; nothing is sent here. The caller owns the
// returned buffer and gives it back through nim_ruzerazo_free_buf. Null is returned when no memory
// can be had.
NIM_SDK_EXPORT char* nim_ruzerazo_create_msg(int msg_type, const char* client_msg_id,
                                             const char* msg_attach, const char* msg_body,
                                             const char* ext) {
  Json::Value msg(Json::objectValue);
  msg[im_room::kMsgType] = msg_type;
  msg[im_room::kMsgClientId] = Text(client_msg_id);
  msg[im_room::kMsgAttach] = Text(msg_attach);
  msg[im_room::kMsgBody] = Text(msg_body);
  msg[im_room::kMsgExt] = Text(ext);
  const std::string text = nim_common::CompactJson(msg);
  // One byte more than the text, for the closing zero that c_str() supplies: a text of 40 bytes
  // takes 41.
  char* copy = static_cast<char*>(std::malloc(text.size() + 1));
  if (copy) std::memcpy(copy, text.c_str(), text.size() + 1);
  return copy;
}

// Frees with the same C runtime that allocated the buffer, which a caller's own delete would not
// match. Null is allowed, as for free.
NIM_SDK_EXPORT void nim_ruzerazo_free_buf(void* data) { std::free(data); }

NIM_SDK_EXPORT void nim_ruzerazo_send_msg(int64_t room_id, const char* msg,
                                          const char* /*json_extension*/) {
  RoomCore::Instance().SendMsg(room_id, Text(msg));
}

// A null query asks without any filter. The callback belongs to this one call and is not among the
// registered ones.
NIM_SDK_EXPORT void nim_ruzerazo_get_members_online_async(int64_t room_id, const char* query,
                                                          const char* /*json_extension*/,
                                                          nim_ruzerazo_get_members_cb_func cb,
                                                          const void* user_data) {
  RoomCore::Instance().GetMembers(room_id, Text(query), cb, user_data);
}

// `ids` is the text of a JSON array; anything else is sent as an empty array, and the answer still
// reaches cb.
NIM_SDK_EXPORT void nim_ruzerazo_get_members_by_ids_online_async(
    int64_t room_id, const char* ids, const char* /*json_extension*/,
    nim_ruzerazo_get_members_cb_func cb, const void* user_data) {
  RoomCore::Instance().GetMembersByIds(room_id, Text(ids), cb, user_data);
}

NIM_SDK_EXPORT void nim_ruzerazo_set_member_attribute_async(
    int64_t room_id, const char* info, const char* /*json_extension*/,
    nim_ruzerazo_set_member_attribute_cb_func cb, const void* user_data) {
  RoomCore::Instance().SetAttribute(room_id, Text(info), cb, user_data);
}

// The callback gets the code only, with no member data.
NIM_SDK_EXPORT void nim_ruzerazo_kick_member_async(int64_t room_id, const char* id,
                                                   const char* notify_ext,
                                                   const char* /*json_extension*/,
                                                   nim_ruzerazo_kick_member_cb_func cb,
                                                   const void* user_data) {
  RoomCore::Instance().Kick(room_id, Text(id), Text(notify_ext), cb, user_data);
}

// Fails the build when an entry point's signature drifts from the function type that callers load
// it by: nim_ruzerazo_exit is compared with nim_ruzerazo_exit_func. A new entry point needs its
// own line below.
#define NIM_CHECK_TYPE(name) static_assert(std::is_same_v<decltype(&name), name##_func>)
NIM_CHECK_TYPE(nim_ruzerazo_init);
NIM_CHECK_TYPE(nim_ruzerazo_cleanup);
NIM_CHECK_TYPE(nim_ruzerazo_reg_enter_cb);
NIM_CHECK_TYPE(nim_ruzerazo_reg_exit_cb);
NIM_CHECK_TYPE(nim_ruzerazo_reg_send_msg_ack_cb);
NIM_CHECK_TYPE(nim_ruzerazo_reg_receive_msg_cb);
NIM_CHECK_TYPE(nim_ruzerazo_reg_receive_notification_cb);
NIM_CHECK_TYPE(nim_ruzerazo_reg_link_condition_cb);
NIM_CHECK_TYPE(nim_ruzerazo_enter);
NIM_CHECK_TYPE(nim_ruzerazo_exit);
NIM_CHECK_TYPE(nim_ruzerazo_create_msg);
NIM_CHECK_TYPE(nim_ruzerazo_free_buf);
NIM_CHECK_TYPE(nim_ruzerazo_send_msg);
NIM_CHECK_TYPE(nim_ruzerazo_get_members_online_async);
NIM_CHECK_TYPE(nim_ruzerazo_get_members_by_ids_online_async);
NIM_CHECK_TYPE(nim_ruzerazo_set_member_attribute_async);
NIM_CHECK_TYPE(nim_ruzerazo_kick_member_async);
