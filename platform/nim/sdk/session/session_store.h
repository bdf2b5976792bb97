// The SDK's store of recent one-to-one sessions: per session its unread count. Private chat
// does not fill it yet, so it starts and stays empty; marking all read then changes nothing and
// leaves 0 unread. Its work runs on the SDK's session thread, in call order.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>

namespace nim_sdk {

class SessionStore {
 public:
  static SessionStore& Instance();

  SessionStore();
  // Runs what is queued, then ends the thread.
  ~SessionStore();
  SessionStore(const SessionStore&) = delete;
  SessionStore& operator=(const SessionStore&) = delete;

  // Runs `task` on the session thread.
  void Post(std::function<void()> task);

  // Session thread only. Sets every session's unread count to 0 and returns the total unread
  // count after it.
  int ResetAllUnread();
  // Session thread only. The unread messages of all sessions.
  int TotalUnread() const;

 private:
  void Run();

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> tasks_;
  bool stopping_ = false;
  std::map<std::string, int> unread_by_session_;
  std::thread thread_;  // last: starts once the rest is there
};

}  // namespace nim_sdk
