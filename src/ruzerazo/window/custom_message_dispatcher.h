// The room window's side of the IM chat room's messages and member events: which messages
// become queue items (text chat; custom messages by their "type"), what the custom messages do
// to the window, the send results of the own messages, and the members who come and go.
// Everything shown as a message row goes through the RoomMessageQueue; the window's other work
// goes through CustomMessageWindow, so the dispatcher runs and is tested without widgets.
//
// Threads: received messages and send results arrive on the IM SDK's thread and are handled
// there; member events arrive on the UI thread. The queue's lock is taken by single pushes
// only: nothing is called out while it is held.
#pragma once

#include <cstdint>
#include <string>

#include <json/value.h>

#include "platform/nim/wrapper/nim_ruzerazo.h"
#include "ruzerazo/session/records/room_member.h"

class RoomMessageQueue;

// What the dispatcher needs of the room window.
class CustomMessageWindow {
 public:
  // ---- Any thread. Each either reads plain values fixed for the window's life, or only posts
  // its work to the UI thread, or touches state that has its own lock.
  // The room session's current IM chat-room id.
  virtual int64_t CurrentRoomId() const = 0;
  // The logged-in user's token.
  virtual std::string LocalToken() const = 0;
  virtual void ShowToast(const std::wstring& text) = 0;
  // The speaking mark on the seat of this token, for 2 s.
  virtual void ShowSpeaker(const std::string& token) = 0;
  // The room was closed for a violation: the text, then the window closes.
  virtual void CloseForViolation(const std::wstring& text) = 0;
  // An admin was appointed (`set`) or removed: the admin list is fetched again, and the local
  // user told when it is about him.
  virtual void AdminChanged(const Json::Value& data, bool set) = 0;
  virtual void PostRemoveFromWaitList(const std::string& token) = 0;
  virtual void FetchRoomNotice() = 0;
  // The room state fetched again (without the missing members), from the UI thread.
  virtual void PostFetchRoomInfo() = 0;
  virtual void SetCharmTop(bool top) = 0;
  virtual void SetRicherTop(bool top) = 0;
  virtual void SetRoomPassword(const std::string& password) = 0;

  // ---- UI thread.
  // Stores (replaces) the member in the room session's member cache.
  virtual void CacheMember(const RoomMember& member) = 0;
  // The cached member is a super manager; an unknown token is not.
  virtual bool IsCachedSuperManager(const std::string& token) = 0;
  // Lists the member among the online members (once per token).
  virtual void AddOnlineMember(const RoomMember& member) = 0;

 protected:
  ~CustomMessageWindow() = default;
};

class CustomMessageDispatcher {
 public:
  CustomMessageDispatcher(CustomMessageWindow& window, RoomMessageQueue& queue);

  // ---- IM SDK thread.
  // A message of the current room is filtered into the queue; others are ignored.
  void OnReceiveMsg(int64_t room_id, const nim_ruzerazo::RuzeRazoMessage& msg);
  // 200: the own message shows like a received one. 13004 (muted): the mute toast, any room.
  // Any other code for the current room: "消息发送失败" and no row. A failed sound level
  // (sent every second while speaking, not by the user's hand) shows nothing.
  void OnSendMsgResult(int64_t room_id, int code, const nim_ruzerazo::RuzeRazoMessage& msg);
  // By IM type: text is queued (kind 0), custom is handled at once, anything else (images
  // included) is dropped.
  void QueueRoomMessage(const nim_ruzerazo::RuzeRazoMessage& msg);
  void HandleCustomMessage(const nim_ruzerazo::RuzeRazoMessage& msg);

  // ---- UI thread.
  // The member is cached and listed (unless a super manager) and the enter row queued.
  void OnMemberIn(const nim_ruzerazo::RuzeRazoNotification& notification);
  // The leave row queued unless the member who left is a super manager.
  void OnMemberOut(const nim_ruzerazo::RuzeRazoNotification& notification);

  // The member who entered: the extension's fields when it is a JSON object; the notification's
  // operator and nick where it says nothing (or does not parse).
  static RoomMember MemberFromNotification(const nim_ruzerazo::RuzeRazoNotification& notification,
                                           int64_t enter_time);
  // Who left: the kicked member of a 313, else the operator.
  static std::string DepartedToken(const nim_ruzerazo::RuzeRazoNotification& notification);
  // The envelope's "type" by the text-to-number conversion: a number or a numeric text; 0 for
  // anything else.
  static int CustomType(const Json::Value& envelope);
  // Types that only the service sends: acted on only when they come from its account.
  static bool IsServiceOnlyType(int type);

 private:
  void OnGift(const Json::Value& data);
  void OnOrder(const Json::Value& data);
  void OnRoomTip(const Json::Value& data);

  CustomMessageWindow& window_;
  RoomMessageQueue& queue_;
};
