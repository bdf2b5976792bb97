// The chat-room callbacks run on the IM SDK's thread. Messages and send results reach the window
// there, under the link's lock; everything else is posted to the UI thread and checked again
// when it runs.
#include "ruzerazo/session/ruzerazo_sdk_callback.h"

#include "app/log/log.h"
#include "app/log/log_secrets.h"
#include "app/threads.h"
#include "platform/ui/core/string_table.h"
#include "ruzerazo/session/room_session_texts.h"
#include "ruzerazo/session/room_window_link.h"
#include "ruzerazo/session/ruzerazo_callback.h"
#include "ruzerazo/session/ruzerazo_manager.h"

namespace texts = room_session;
using nim_ruzerazo::RuzeRazo;

namespace {

std::wstring StringTableText(const wchar_t* id) {
  return ui::MutiLanSupport::GetInstance()->GetStringViaID(id);
}

// The answer holds only for the moment of the call, so the posted tasks ask when they run, not
// when they are posted. If an enter result for room 7 is queued and the manager has moved on to
// room 9 by then, 7 no longer matches and the event is dropped.
bool IsCurrentRoom(int64_t room_id) { return room_id == RuzeRazoManager::GetInstance()->GetRoomId(); }

// The log arguments go in a fixed order: the event's room, the manager's present room, then the
// word for the event. The manager is read again here, after the caller's own check.
void LogOtherRoom(int64_t room_id, const wchar_t* what) {
  QLOG_APP(texts::kLogOtherRoom) << room_id << RuzeRazoManager::GetInstance()->GetRoomId() << what;
}

}  // namespace

// The handlers are static members, so a registration holds no object that could go away. Each
// handler looks for the open room window at call time through WithRoomCallback, which is why
// registering does not depend on a window.
void RuzeRazoSdkCallback::RegisterCallbacks() {
  nim::SystemMsg::RegSysmsgCb(&OnSysMsgCallback);
  RuzeRazo::RegReceiveMsgCb(&OnReceiveMsgCallback);
  RuzeRazo::RegSendMsgAckCb(&OnSendMsgCallback);
  RuzeRazo::RegEnterCb(&OnEnterCallback);
  RuzeRazo::RegExitCb(&OnExitCallback);
  RuzeRazo::RegNotificationCb(&OnNotificationCallback);
  RuzeRazo::RegLinkConditionCb(&OnLinkConditionCallback);
}

// System messages end here: both text fields are masked and logged, and no room window is told.
void RuzeRazoSdkCallback::OnSysMsgCallback(const nim::SysMessage& msg) {
  QLOG_PRO(texts::kLogSysMsg) << MaskSecretsForLog(msg.content_) << MaskSecretsForLog(msg.attach_);
}

// The message goes on without a comparison against the current room, unlike the enter and exit
// paths. The room id is handed over with it, so the receiver can make that comparison. The message
// is passed by reference, so a receiver that keeps it beyond the call needs its own copy.
void RuzeRazoSdkCallback::OnReceiveMsgCallback(int64_t room_id,
                                               const nim_ruzerazo::RuzeRazoMessage& msg) {
  if (msg.msg_type_ == nim_ruzerazo::kMsgTypeCustom) {
    QLOG_APP(texts::kLogRecvCustom) << msg.msg_type_ << MaskSecretsForLog(msg.msg_attach_);
  }
  WithRoomCallback([&](IRuzeRazoCallback& room) { room.OnReceiveMsg(room_id, msg); });
}

// A failed send is delivered just like a successful one, with the code telling them apart. The
// attachment is logged, masked, for custom messages only; for other types the log line carries the
// code alone.
void RuzeRazoSdkCallback::OnSendMsgCallback(int64_t room_id, int code,
                                            const nim_ruzerazo::RuzeRazoMessage& msg) {
  if (msg.msg_type_ == nim_ruzerazo::kMsgTypeCustom) {
    QLOG_APP(texts::kLogSendCustom) << code << MaskSecretsForLog(msg.msg_attach_);
  } else {
    QLOG_APP(texts::kLogSendOther) << code;
  }
  WithRoomCallback([&](IRuzeRazoCallback& room) { room.OnSendMsgResult(room_id, code, msg); });
}

void RuzeRazoSdkCallback::OnEnterCallback(int64_t room_id, NIMRuzeRazoEnterStep step, int code,
                                          const nim_ruzerazo::RuzeRazoInfo& info,
                                          const nim_ruzerazo::RuzeRazoMemberInfo& my_info) {
  QLOG_APP(texts::kLogEnterStep) << room_id << static_cast<int>(step) << code;
  // Steps before the final result are progress reports and end with the log line above. The result
  // itself goes on whatever its code is, so a failed enter reaches the window too.
  if (step != kNIMRuzeRazoEnterStepResult) return;
  // The arguments are references that belong to the SDK's call, while the task runs later, so both
  // info objects are captured by value. Capturing by reference here would leave the task with
  // dangling data.
  PostTask(kThreadUI, [room_id, step, code, info, my_info] {
    if (!IsCurrentRoom(room_id)) {
      LogOtherRoom(room_id, L"enter");
      return;
    }
    WithRoomCallback(
        [&](IRuzeRazoCallback& room) { room.OnEnter(room_id, step, code, info, my_info); });
  });
}

// Two of the texts are looked up in the string table by id, the others are fixed constants. A
// reason without a case of its own gets the general text, so the result does not depend on the
// list of reasons being complete.
std::wstring RuzeRazoSdkCallback::ExitReasonText(int reason) {
  switch (reason) {
    case kNIMRuzeRazoExitReasonExit:
      return texts::kExitSelf;
    case kNIMRuzeRazoExitReasonRoomInvalid:
      return texts::kExitRoomClosed;
    case kNIMRuzeRazoExitReasonKickByManager:
      return texts::kExitKicked;
    case kNIMRuzeRazoExitReasonKickByMultiSpot:
      return StringTableText(texts::kStrIdMultiSpotLogin);
    case kNIMRuzeRazoExitReasonBeBlacklisted:
      return StringTableText(texts::kStrIdBlacklisted);
    default:
      return texts::kExitOther;
  }
}

void RuzeRazoSdkCallback::OnExitCallback(int64_t room_id, int /*code*/,
                                         NIMRuzeRazoExitReason reason) {
  // The text is made before posting, so the log line and the window's message agree, and the log
  // also covers exits that the room check in the task drops.
  const std::wstring text = ExitReasonText(reason);
  QLOG_APP(texts::kLogExit) << room_id << static_cast<int>(reason) << text;
  PostTask(kThreadUI, [room_id, reason, text] {
    // Another room's exit (an earlier room's late answer) says nothing about this one.
    if (!IsCurrentRoom(room_id)) {
      LogOtherRoom(room_id, L"exit");
      return;
    }
    WithRoomCallback([&](IRuzeRazoCallback& room) { room.OnExit(reason, text); });
    // Reached only for the current room, after the window has heard of the exit. A late exit of
    // room 7 while room 9 is current returns above and leaves the flag alone.
    SetInRoomFlag(false);
  });
}

void RuzeRazoSdkCallback::OnNotificationCallback(
    int64_t room_id, const nim_ruzerazo::RuzeRazoNotification& notification) {
  PostTask(kThreadUI, [room_id, notification] { DispatchNotification(room_id, notification); });
}

void RuzeRazoSdkCallback::DispatchNotification(
    int64_t room_id, const nim_ruzerazo::RuzeRazoNotification& notification) {
  // Both conditions are tested inside the UI task, because the room or the window may have changed
  // since the post. Unlike enter and exit, a notification for another room is dropped without a
  // log line.
  if (!IsCurrentRoom(room_id) || !HasRoomWindow()) return;
  // Calling front() on an empty vector is undefined, so a notification that names no target yields
  // an empty string for the log instead.
  const auto first = [](const std::vector<std::string>& list) {
    return list.empty() ? std::string() : list.front();
  };
  switch (notification.id_) {
    case nim_ruzerazo::kNotificationMemberIn:
      QLOG_APP(texts::kLogMemberIn) << LoggedAccount(notification.operator_id_)
                                    << notification.operator_nick_;
      WithRoomCallback([&](IRuzeRazoCallback& room) { room.OnMemberIn(notification); });
      break;
    case nim_ruzerazo::kNotificationMemberOut:
      QLOG_APP(texts::kLogMemberOut) << LoggedAccount(notification.operator_id_)
                                     << notification.operator_nick_;
      WithRoomCallback([&](IRuzeRazoCallback& room) { room.OnMemberOut(notification); });
      break;
    // A kick reaches the window through the same call as a voluntary leave. The person concerned
    // is in the target lists here, not in the operator fields, and id_ still tells the two cases
    // apart. The log names the first target only, while the window gets the whole notification.
    case nim_ruzerazo::kNotificationKicked:
      QLOG_APP(texts::kLogMemberKicked) << LoggedAccount(first(notification.target_ids_))
                                        << first(notification.target_nick_);
      WithRoomCallback([&](IRuzeRazoCallback& room) { room.OnMemberOut(notification); });
      break;
    case nim_ruzerazo::kNotificationCommand:
      QLOG_APP(texts::kLogCommand) << MaskSecretsForLog(notification.ext_);
      WithRoomCallback([&](IRuzeRazoCallback& room) { room.OnRoomCommand(notification); });
      break;
    default:
      break;
  }
}

void RuzeRazoSdkCallback::OnLinkConditionCallback(int64_t room_id,
                                                  NIMRuzeRazoLinkCondition condition) {
  PostTask(kThreadUI, [room_id, condition] { DispatchLinkCondition(room_id, condition); });
}

void RuzeRazoSdkCallback::DispatchLinkCondition(int64_t room_id,
                                                NIMRuzeRazoLinkCondition condition) {
  // Stays empty when a link error is not delivered, so the closing log line shows whether a window
  // took it.
  std::wstring text;
  if (condition == kNIMRuzeRazoLinkConditionDead || condition == kNIMRuzeRazoLinkConditionDeadAndRetry) {
    const wchar_t* error = condition == kNIMRuzeRazoLinkConditionDead ? texts::kLinkDead
                                                                       : texts::kLinkRetrying;
    if (!IsCurrentRoom(room_id)) {
      LogOtherRoom(room_id, error);
    } else {
      // The lambda captures by reference and fills the text that is logged below, so it has to run
      // before WithRoomCallback returns. Deferring it would break both.
      WithRoomCallback([&](IRuzeRazoCallback& room) {
        text = error;
        room.OnLinkError(text);
      });
    }
  } else {
    // Every condition other than the two dead ones counts as alive. It is only logged; the window
    // gets no call for it.
    text = texts::kLinkAlive;
  }
  QLOG_APP(texts::kLogLink) << room_id << static_cast<int>(condition) << text;
}
