#include "platform/nim/sdk/session/session_store.h"

namespace nim_sdk {

SessionStore& SessionStore::Instance() {
  static SessionStore store;
  return store;
}

int SessionStore::ResetAllUnread() {
  for (auto& [id, unread] : unread_by_session_) unread = 0;
  return TotalUnread();
}

int SessionStore::TotalUnread() const {
  int total = 0;
  for (const auto& [id, unread] : unread_by_session_) total += unread;
  return total;
}

}  // namespace nim_sdk
