// The bridge from the IM SDK's chat-room callbacks (and its system messages) to the open room
// window. Registered once at start-up, after the chat-room SDK is initialised; the only place
// that registers these callbacks.
#pragma once

#include <cstdint>
#include <string>

#include "platform/nim/wrapper/nim_plugin.h"
#include "platform/nim/wrapper/nim_ruzerazo.h"

class RuzeRazoSdkCallback {
 public:
  RuzeRazoSdkCallback() = delete;

  static void RegisterCallbacks();

  // The registered handlers (SDK thread).
  static void OnSysMsgCallback(const nim::SysMessage& msg);
  static void OnReceiveMsgCallback(int64_t room_id, const nim_ruzerazo::RuzeRazoMessage& msg);
  static void OnSendMsgCallback(int64_t room_id, int code,
                                const nim_ruzerazo::RuzeRazoMessage& msg);
  static void OnEnterCallback(int64_t room_id, NIMRuzeRazoEnterStep step, int code,
                              const nim_ruzerazo::RuzeRazoInfo& info,
                              const nim_ruzerazo::RuzeRazoMemberInfo& my_info);
  static void OnExitCallback(int64_t room_id, int code, NIMRuzeRazoExitReason reason);
  static void OnNotificationCallback(int64_t room_id,
                                     const nim_ruzerazo::RuzeRazoNotification& notification);
  static void OnLinkConditionCallback(int64_t room_id, NIMRuzeRazoLinkCondition condition);

  // UI thread.
  static void DispatchNotification(int64_t room_id,
                                   const nim_ruzerazo::RuzeRazoNotification& notification);
  static void DispatchLinkCondition(int64_t room_id, NIMRuzeRazoLinkCondition condition);

  // The exit reason's text.
  static std::wstring ExitReasonText(int reason);
};
