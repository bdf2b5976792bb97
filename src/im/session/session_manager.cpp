#include "im/session/session_manager.h"

#include "im/session/session_list_manager.h"

namespace session {

SessionManager* SessionManager::GetInstance() {
  static SessionManager instance;
  return &instance;
}

void SessionManager::ResetSessionUnread(const nim::SessionData& change) {
  SessionList* list = SessionListManager::GetInstance()->GetSessionList();
  if (!list) return;
  list->ResetUnread(change.id_);
  list->UpdateTotalUnread();
}

}  // namespace session
