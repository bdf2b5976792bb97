// The two faces through which the room session reports to the room window. The room window is
// the only implementer; it attaches both (with its RoomWindowPort) once it is constructed and
// detaches them first thing in its destructor (room_window_link.h).
#pragma once

#include <cstdint>
#include <string>

#include "platform/nim/wrapper/nim_ruzerazo.h"

// The chat-room events of the open room. OnReceiveMsg and OnSendMsgResult are called on the
// IM SDK's thread, while the link holds its lock (a window being destroyed waits for them);
// every other operation is called on the UI thread.
class IRuzeRazoCallback {
 public:
  virtual void OnReceiveMsg(int64_t room_id, const nim_ruzerazo::RuzeRazoMessage& msg) = 0;
  virtual void OnSendMsgResult(int64_t room_id, int code,
                               const nim_ruzerazo::RuzeRazoMessage& msg) = 0;
  // Nothing calls it.
  virtual void OnReserved(void* unused) = 0;
  // Step 5 of an enter of the current room, with the SDK's room record and own member.
  virtual void OnEnter(int64_t room_id, NIMRuzeRazoEnterStep step, int code,
                       const nim_ruzerazo::RuzeRazoInfo& info,
                       const nim_ruzerazo::RuzeRazoMemberInfo& my_info) = 0;
  virtual void OnExit(NIMRuzeRazoExitReason reason, const std::wstring& text) = 0;
  // Notification 301.
  virtual void OnMemberIn(const nim_ruzerazo::RuzeRazoNotification& notification) = 0;
  // Notifications 302 and 313.
  virtual void OnMemberOut(const nim_ruzerazo::RuzeRazoNotification& notification) = 0;
  // Notification 312; its extension holds the room command.
  virtual void OnRoomCommand(const nim_ruzerazo::RuzeRazoNotification& notification) = 0;
  // The window's own custom-message handling calls these three.
  virtual void OnRoomForceClosed(std::wstring text) = 0;
  virtual void OnShowTip(std::wstring text) = 0;
  virtual void OnKickedOut() = 0;
  // Link conditions 1 and 2 with their text.
  virtual void OnLinkError(const std::wstring& text) = 0;

 protected:
  // Detaches this part from the link when it is still attached (a safety net: the window
  // detaches itself earlier, before its members go).
  ~IRuzeRazoCallback();
};

// How a room opens. Called from any thread (HTTP transport, voice SDK, IM SDK, the misc thread's
// voice time-out, the UI thread), always under the link's lock.
class IOpenRuzeRazoCallback {
 public:
  virtual void OnRuzeRazoOpened() = 0;
  virtual void OnOpenRuzeRazoError(const std::wstring& text) = 0;

 protected:
  ~IOpenRuzeRazoCallback();
};
