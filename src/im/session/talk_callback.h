// TalkCallback: the handlers of the IM SDK's one-to-one notices (send acknowledgement,
// received message, message-log status change), of the history query a conversation starts
// and of the recent-session query. Registered once at start-up, before any login; the SDK's
// wrapper runs every handler on the UI thread.
#pragma once

#include <string>

#include "platform/nim/wrapper/nim_msglog.h"
#include "platform/nim/wrapper/nim_session.h"
#include "platform/nim/wrapper/nim_talk.h"

class TalkCallback {
 public:
  // In this order: acknowledgement, received message, recall (nothing), login batches
  // (nothing: they appear through the recent sessions and history), status change.
  static void RegisterCallbacks();

  static void OnSendMsgCallback(const nim::SendMessageArc& arc);
  static void OnReceiveMsgCallback(const nim::IMMessage& msg);
  static void OnMsgStatusChangedCallback(const nim::MessageStatusChangedResult& result);
  static void OnQueryMsgCallback(int res_code, const std::string& id, nim::NIMSessionType type,
                                 const nim::QueryMsglogResult& result);
  static void OnQueryRecentSessionCallback(int res_code, const nim::SessionDataList& sessions);
};
