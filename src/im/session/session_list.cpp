#include "im/session/session_list.h"

namespace session {

SessionList::SessionList(ui::ListBox* list_box) : list_box_(list_box) {}

SessionList::~SessionList() = default;

nbase::StdClosure SessionList::RegUnreadCountChange(const UnreadCountChange& callback) {
  const uint64_t key = next_key_++;
  callbacks_[key] = callback;
  return ToWeakCallback([this, key] { callbacks_.erase(key); });
}

int SessionList::GetUnreadCount(const std::string& session_id) const {
  const auto it = unread_by_session_.find(session_id);
  return it == unread_by_session_.end() ? -1 : it->second;
}

bool SessionList::ResetUnread(const std::string& session_id) {
  const auto it = unread_by_session_.find(session_id);
  if (it == unread_by_session_.end() || it->second <= 0) return false;
  it->second = 0;
  return true;
}

void SessionList::UpdateTotalUnread() {
  int total = 0;
  for (const auto& [id, unread] : unread_by_session_) total += unread;
  if (total == total_unread_) return;
  total_unread_ = total;
  // A callback may end its own registration.
  const auto callbacks = callbacks_;
  for (const auto& [key, callback] : callbacks) {
    if (callback) callback(total);
  }
}

}  // namespace session
