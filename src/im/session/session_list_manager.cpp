#include "im/session/session_list_manager.h"

#include "app/log/log.h"

namespace session {

SessionListManager* SessionListManager::GetInstance() {
  static SessionListManager instance;
  return &instance;
}

void SessionListManager::AttachListBox(ui::ListBox* list_box) {
  session_list_.reset();
  if (list_box) session_list_ = std::make_unique<SessionList>(list_box);
}

void SessionListManager::QueryAllRecentSession() {
  QLOG_APP(L"SessionListManager::QueryAllRecentSession: no recent sessions are kept yet");
}

nbase::StdClosure SessionListManager::RegUnreadCountChange(
    const SessionList::UnreadCountChange& callback) {
  if (!session_list_) return [] {};
  return session_list_->RegUnreadCountChange(callback);
}

}  // namespace session
