// session::SessionBox: one open private conversation, as the session manager and the SDK's
// callbacks reach it. The conversation's panel (messages, input, history) implements it;
// until private chat's windows exist no box is ever made.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/nim/wrapper/nim_talk.h"

namespace session {

class SessionBox {
 public:
  virtual ~SessionBox() = default;

  virtual std::string GetSessionId() const = 0;
  // The acknowledgement of a message the box sent.
  virtual void OnSendMsgCallback(const std::string& client_msg_id, int code, int64_t msg_time) = 0;
  // The peer has read messages of the session.
  virtual void OnMsgStatusChanged() = 0;
  // A page of history, newest first.
  virtual void ShowMsgs(const std::vector<nim::IMMessage>& msgs) = 0;
  // A new message at the bottom; `new_window` when the shared window was made for it.
  virtual void AddNewMsg(const nim::IMMessage& msg, bool new_window) = 0;
};

}  // namespace session
