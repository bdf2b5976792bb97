/*
 * Sends the recent-session query out through TalkCallback, whose handler brings the answer back to
 * OnQueryAllRecentSession on the same instance. A list must be attached before that answer
 * arrives, or its sessions are dropped.
 */
#include "im/session/session_list_manager.h"

#include "im/session/talk_callback.h"

namespace session {

SessionListManager* SessionListManager::GetInstance() {
  static SessionListManager instance;
  return &instance;
}

bool SessionListManager::AttachListBox(ui::ListBox* list_box) {
  // The old list is destroyed before the new one is made, so two lists never exist side by side.
  session_list_.reset();
  if (list_box) session_list_ = std::make_unique<SessionList>(list_box);
  return true;
}

void SessionListManager::QueryAllRecentSession() {
  nim::Session::QueryAllRecentSessionAsync(&TalkCallback::OnQueryRecentSessionCallback);
}

void SessionListManager::OnQueryAllRecentSession(const std::list<nim::SessionData>& sessions) {
  if (!session_list_) return;
  session_list_->AddSessionItems(sessions);
}

nbase::StdClosure SessionListManager::RegUnreadCountChange(
    const SessionList::UnreadCountChange& callback) {
  if (!session_list_) return [] {};
  return session_list_->RegUnreadCountChange(callback);
}

}  // namespace session
