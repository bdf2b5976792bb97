// The SDK's store of recent one-to-one sessions: per session its unread count. Private chat
// does not fill it yet, so it starts and stays empty; marking all read then changes nothing and
// leaves 0 unread. Its work runs on the SDK's session thread, in call order.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <utility>

#include "platform/nim/common/task_thread.h"

namespace nim_sdk {

class SessionStore {
 public:
  static SessionStore& Instance();

  SessionStore() = default;
  SessionStore(const SessionStore&) = delete;
  SessionStore& operator=(const SessionStore&) = delete;

  // Runs `task` on the session thread.
  void Post(std::function<void()> task) { thread_.Post(std::move(task)); }

  // Session thread only. Sets every session's unread count to 0 and returns the total unread
  // count after it.
  int ResetAllUnread();
  // Session thread only. The unread messages of all sessions.
  int TotalUnread() const;

 private:
  std::map<std::string, int> unread_by_session_;
  nim_common::TaskThread thread_;  // last: runs what is queued before the store goes
};

}  // namespace nim_sdk
