// session::SessionListManager: the process-wide holder of the recent-session list, which the
// lobby attaches to its list box, fills with the first query and asks for the unread total.
// UI thread only.
#pragma once

#include <list>
#include <memory>

#include "im/session/session_list.h"
#include "platform/base/callback.h"

namespace session {

class SessionListManager : public nbase::SupportWeakCallback {
 public:
  static SessionListManager* GetInstance();

  // Makes a session list on `list_box` in place of the one before; null leaves none.
  bool AttachListBox(ui::ListBox* list_box);
  SessionList* GetSessionList() const { return session_list_.get(); }

  // Asks the IM SDK for the recent sessions; the answer (TalkCallback) fills the list.
  static void QueryAllRecentSession();
  // The sessions of that answer, each listed once its last message is checked.
  void OnQueryAllRecentSession(const std::list<nim::SessionData>& sessions);

  // Registers with the attached list; without one nothing is registered and the closure does
  // nothing.
  nbase::StdClosure RegUnreadCountChange(const SessionList::UnreadCountChange& callback);

 private:
  SessionListManager() = default;

  std::unique_ptr<SessionList> session_list_;
};

}  // namespace session
