/*
 * Takes the IM SDK's one-to-one notices and answers and hands them to the conversation or list
 * they concern. Acknowledgements, status changes and history pages go only to a box that is
 * already open, found by its id. An ordinary received message goes to SessionManager::AddNewMsg
 * instead, which may open a conversation for it. The recent sessions go to SessionListManager.
 */
#include "im/session/talk_callback.h"

#include <vector>

#include "app/log/log.h"
#include "app/log/log_secrets.h"
#include "im/richtext/message_text.h"
#include "im/session/p2p_extension.h"
#include "im/session/session_box_interface.h"
#include "im/session/session_list_manager.h"
#include "im/session/session_manager.h"

namespace {

constexpr wchar_t kLogSendAck[] = L"OnSendMsgCallback: id={0} msg_id={1} code={2}";
constexpr wchar_t kLogReceive[] = L"OnReceiveMsgCallback: {0} from client:{1}";
constexpr wchar_t kLogInvalidHidden[] = L"OnReceiveMsgCallback: {0} has no valid extension, not shown";
constexpr wchar_t kLogStatusChanged[] = L"TalkCallback: OnMsgStatusChangedCallback";
constexpr wchar_t kLogQueryEnd[] = L"query end: id={0} type={1} code={2} source={3}";
constexpr wchar_t kLogRecentSessions[] = L"local session list: count :{0} - unread :{1}";

session::ISessionBox* FindBox(const std::string& session_id) {
  return session::SessionManager::GetInstance()->FindSessionBox(session_id);
}

}  // namespace

void TalkCallback::RegisterCallbacks() {
  nim::Talk::RegSendMsgCb(&OnSendMsgCallback);
  nim::Talk::RegReceiveCb(&OnReceiveMsgCallback);
  nim::Talk::RegRecallMsgsCallback([](int, const std::list<nim::RecallMsgNotify>&) {});
  nim::Talk::RegReceiveMessagesCb([](const std::list<nim::IMMessage>&) {});
  nim::MsgLog::RegMessageStatusChanged(&OnMsgStatusChangedCallback);
}

void TalkCallback::OnSendMsgCallback(const nim::SendMessageArc& arc) {
  QLOG_APP(kLogSendAck) << MaskAccount(arc.talk_id_) << arc.msg_id_ << arc.rescode_;
  // If the conversation was closed before the acknowledgement came, the result is only logged.
  if (session::ISessionBox* box = FindBox(arc.talk_id_)) {
    box->OnSendMsgCallback(arc.msg_id_, arc.rescode_, arc.msg_timetag_);
  }
}

void TalkCallback::OnReceiveMsgCallback(const nim::IMMessage& msg) {
  QLOG_PRO(kLogReceive) << msg.client_msg_id_ << msg.sender_client_type_;
  // A message without a valid extension is hidden, but stays in the log: deleting it would
  // lose it on every other reader too.
  if (!IsValidP2PMessage(msg)) {
    QLOG_APP(kLogInvalidHidden) << msg.client_msg_id_;
    return;
  }
  // This stands before both branches below, so a message with this feature is dropped even when
  // its conversation is open.
  if (msg.feature_ == nim::kNIMMessageFeatureLeaveMsg) return;
  // Only a default-feature message that is no notification may open a conversation or ring. The
  // others fall through to the last line, which adds them to an open box and otherwise drops them.
  if (msg.feature_ == nim::kNIMMessageFeatureDefault &&
      msg.type_ != nim::kNIMMessageTypeNotification) {
    session::SessionManager::GetInstance()->AddNewMsg(msg);
    return;
  }
  // The flag is false because the box was there before this message, so no window was made for it.
  if (session::ISessionBox* box = FindBox(nim_comp::SessionIdOf(msg))) box->AddNewMsg(msg, false);
}

void TalkCallback::OnMsgStatusChangedCallback(const nim::MessageStatusChangedResult& result) {
  QLOG_APP(kLogStatusChanged);
  for (const nim::MessageStatusChanged& change : result.results_) {
    // The box is told only that something changed, not which message. A talk named in two entries
    // is told twice.
    if (session::ISessionBox* box = FindBox(change.talk_id_)) box->OnMsgStatusChanged();
  }
}

void TalkCallback::OnQueryMsgCallback(int res_code, const std::string& id, nim::NIMSessionType type,
                                      const nim::QueryMsglogResult& result) {
  QLOG_APP(kLogQueryEnd) << MaskAccount(id) << static_cast<int>(type) << res_code << result.source_;
  // The code goes on: a failed query is no end of the history.
  const std::vector<nim::IMMessage> page(result.msglogs_.begin(), result.msglogs_.end());
  // The box is looked up when the answer arrives, not when the query starts, so a page for a
  // conversation closed in between goes nowhere.
  if (session::ISessionBox* box = FindBox(id)) box->ShowMsgs(page, res_code);
}

void TalkCallback::OnQueryRecentSessionCallback(int, const nim::SessionDataList& sessions) {
  QLOG_PRO(kLogRecentSessions) << sessions.count_ << sessions.unread_count_;
  // Only the sessions are passed on. The answer's own unread total is just logged, as the list
  // adds up the counts of its own rows.
  session::SessionListManager::GetInstance()->OnQueryAllRecentSession(sessions.sessions_);
}
