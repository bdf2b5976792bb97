// session::SessionListManager: the process-wide holder of the recent-session list, which the
// lobby attaches to its list box. UI thread only.
#pragma once

#include <memory>

#include "im/session/session_list.h"

namespace session {

class SessionListManager {
 public:
  static SessionListManager* GetInstance();

  // Makes a session list on `list_box` in place of the one before; null leaves none.
  void AttachListBox(ui::ListBox* list_box);
  SessionList* GetSessionList() const { return session_list_.get(); }

  // Asks the IM SDK for the recent sessions, which fill the attached list. Private chat does
  // not keep any yet: the list stays empty and nothing is asked.
  static void QueryAllRecentSession();

  // Registers with the attached list; without one nothing is registered and the closure does
  // nothing.
  nbase::StdClosure RegUnreadCountChange(const SessionList::UnreadCountChange& callback);

 private:
  SessionListManager() = default;

  std::unique_ptr<SessionList> session_list_;
};

}  // namespace session
