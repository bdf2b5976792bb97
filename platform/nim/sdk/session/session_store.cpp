#include "platform/nim/sdk/session/session_store.h"

#include <utility>

namespace nim_sdk {

SessionStore& SessionStore::Instance() {
  static SessionStore store;
  return store;
}

SessionStore::SessionStore() : thread_([this] { Run(); }) {}

SessionStore::~SessionStore() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_one();
  if (thread_.joinable()) thread_.join();
}

void SessionStore::Post(std::function<void()> task) {
  {
    std::lock_guard lock(mutex_);
    tasks_.push_back(std::move(task));
  }
  wake_.notify_one();
}

void SessionStore::Run() {
  for (;;) {
    std::function<void()> task;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || !tasks_.empty(); });
      if (tasks_.empty()) return;
      task = std::move(tasks_.front());
      tasks_.pop_front();
    }
    task();
  }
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
