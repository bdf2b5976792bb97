// session::SessionManager: the process-wide manager of private-chat sessions. The lobby uses
// it to clear unread marks after all messages were marked read. UI thread only.
#pragma once

#include "platform/nim/wrapper/nim_session.h"

namespace session {

class SessionManager {
 public:
  static SessionManager* GetInstance();

  // When a session list exists: the row of the change's session loses its unread mark, then
  // the list recomputes its total (which reaches the registered unread-count callbacks).
  static void ResetSessionUnread(const nim::SessionData& change);

 private:
  SessionManager() = default;
};

}  // namespace session
