// libnim's one-to-one message calls: sending and the registration of the message notices. The
// work runs on the SDK's thread, in call order.
#include <string>
#include <type_traits>

#include "platform/nim/c_api/nim_export.h"
#include "platform/nim/c_api/nim_talk_def.h"
#include "platform/nim/common/json_text.h"
#include "platform/nim/sdk/client/client_core.h"
#include "platform/nim/sdk/talk/talk_notices.h"

using nim_sdk::TalkNoticeSlots;
using nim_sdk::TalkNotices;

// Nothing is returned; the outcome comes through the acknowledgement callback, also for a message
// that fails its checks. An id whose earlier send still waits gets no acknowledgement of its own.
NIM_SDK_EXPORT void nim_talk_send_msg(const char* json_msg, const char* /*json_extension*/) {
  // Read here: the caller's text is gone once the call returns.
  Json::Value msg = nim_common::ParseJsonObject(json_msg ? json_msg : "");
  nim_sdk::ClientCore::Instance().WithTalk([msg](nim_sdk::TalkCore& talk) { talk.Send(msg); });
}

NIM_SDK_EXPORT void nim_talk_reg_ack_cb(const char* /*json_extension*/, nim_talk_ack_cb_func cb,
                                        const void* user_data) {
  // The function and its user data belong together, so both are set in the same Update.
  TalkNotices::Update([&](TalkNoticeSlots& slots) {
    slots.ack = cb;
    slots.ack_data = user_data;
  });
}

NIM_SDK_EXPORT void nim_talk_reg_receive_cb(const char* /*json_extension*/,
                                            nim_talk_receive_cb_func cb, const void* user_data) {
  TalkNotices::Update([&](TalkNoticeSlots& slots) {
    slots.receive = cb;
    slots.receive_data = user_data;
  });
}

NIM_SDK_EXPORT void nim_talk_reg_receive_msgs_cb(const char* /*json_extension*/,
                                                 nim_talk_receive_cb_func cb,
                                                 const void* user_data) {
  // A slot apart from receive, although both take the same callback type: TalkCore tells live
  // messages one by one through Receive, and a page of the login's sync as one array through
  // ReceiveMsgs.
  TalkNotices::Update([&](TalkNoticeSlots& slots) {
    slots.receive_msgs = cb;
    slots.receive_msgs_data = user_data;
  });
}

NIM_SDK_EXPORT void nim_talk_reg_recall_msg_cb(const char* /*json_extension*/,
                                               nim_talk_recall_msg_func cb,
                                               const void* user_data) {
  TalkNotices::Update([&](TalkNoticeSlots& slots) {
    slots.recall = cb;
    slots.recall_data = user_data;
  });
}

// A mismatch between an exported function and its declared pointer type has to fail here, at build
// time, since a call through the pointer would not notice it.
static_assert(std::is_same_v<decltype(&nim_talk_send_msg), nim_talk_send_msg_func>);
static_assert(std::is_same_v<decltype(&nim_talk_reg_ack_cb), nim_talk_reg_ack_cb_func>);
static_assert(std::is_same_v<decltype(&nim_talk_reg_receive_cb), nim_talk_reg_receive_cb_func>);
static_assert(
    std::is_same_v<decltype(&nim_talk_reg_receive_msgs_cb), nim_talk_reg_receive_msgs_cb_func>);
static_assert(
    std::is_same_v<decltype(&nim_talk_reg_recall_msg_cb), nim_talk_reg_recall_msg_cb_func>);
