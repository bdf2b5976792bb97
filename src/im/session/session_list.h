// session::SessionList: the recent private sessions shown in one list box, with the unread
// count of each and their total. Who wants the total registers a callback; it hears every change
// of the total. Private chat does not fill the list yet, so it holds no session and its total is
// 0. UI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "platform/base/callback.h"

namespace ui {
class ListBox;
}

namespace session {

class SessionList : public nbase::SupportWeakCallback {
 public:
  using UnreadCountChange = std::function<void(int total_unread)>;

  explicit SessionList(ui::ListBox* list_box);
  ~SessionList() override;
  SessionList(const SessionList&) = delete;
  SessionList& operator=(const SessionList&) = delete;

  ui::ListBox* list_box() const { return list_box_; }

  // Returns the closure that ends the registration (harmless once the list is gone).
  nbase::StdClosure RegUnreadCountChange(const UnreadCountChange& callback);

  // The session's unread count, -1 when the list has no row for it.
  int GetUnreadCount(const std::string& session_id) const;
  // Sets a listed session's unread count to 0; false when it is not listed or had none.
  bool ResetUnread(const std::string& session_id);
  // Adds up the sessions' unread counts and tells the callbacks when the total changed.
  void UpdateTotalUnread();
  int total_unread() const { return total_unread_; }

 private:
  ui::ListBox* const list_box_;  // owned by its window
  std::map<std::string, int> unread_by_session_;
  int total_unread_ = 0;
  std::map<uint64_t, UnreadCountChange> callbacks_;
  uint64_t next_key_ = 1;
};

}  // namespace session
