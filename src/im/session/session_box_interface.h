// session::ISessionBox: one open private conversation as the session manager and the SDK's
// callbacks reach it. session::SessionBox, the conversation's panel, implements it; tests put
// a recording one in its place.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/nim/wrapper/nim_talk.h"

namespace session {

class ISessionBox {
 public:
  virtual ~ISessionBox() = default;

  virtual std::string GetSessionId() const = 0;
  // The acknowledgement of a message the box sent.
  virtual void OnSendMsgCallback(const std::string& client_msg_id, int code, int64_t msg_time) = 0;
  // The peer has read messages of the session.
  virtual void OnMsgStatusChanged() = 0;
  // A page of history, newest first; `code` is the query's result (200, else it failed and
  // the page is empty).
  virtual void ShowMsgs(const std::vector<nim::IMMessage>& msgs, int code) = 0;
  // A new message at the bottom; `new_window` when the shared window was made for it.
  virtual void AddNewMsg(const nim::IMMessage& msg, bool new_window) = 0;
  // Shows the conversation's tab in its window and brings the window to the front.
  virtual void ActivateInWindow() {}
  // Starts loading its first page of history.
  virtual void LoadFirstPage() {}
};

}  // namespace session
