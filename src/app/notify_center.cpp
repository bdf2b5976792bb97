/*
 * Keeps callbacks in a map by type and then by a growing key, with one mutex guarding both the map
 * and the key counter. Registration hands back a closure bound to its type and key, which leads to
 * Unregister. Notification copies the keys first and looks each one up again before its turn, so
 * no callback runs while the mutex is held.
 */
#include "app/notify_center.h"

#include <vector>

namespace nim_comp {

NotifyCenter* NotifyCenter::GetInstance() {
  static NotifyCenter instance;
  return &instance;
}

UnregisterCallback NotifyCenter::RegisterNotify(int type, const NotifyCallback& callback) {
  uint64_t key;
  {
    std::lock_guard<std::mutex> guard(mutex_);
    key = next_key_++;
    callbacks_[type][key] = std::make_shared<NotifyCallback>(callback);
  }
  return ToWeakCallback([this, type, key] { Unregister(type, key); });
}

void NotifyCenter::Unregister(int type, uint64_t key) {
  // Declared before the guard, so it is destroyed after the mutex is released; a destructor of
  // something the callback captured may then call into this class without deadlock.
  std::shared_ptr<NotifyCallback> released;  // freed outside the lock
  std::lock_guard<std::mutex> guard(mutex_);
  auto it = callbacks_.find(type);
  if (it == callbacks_.end()) return;
  auto entry = it->second.find(key);
  if (entry == it->second.end()) return;
  released = std::move(entry->second);
  it->second.erase(entry);
  if (it->second.empty()) callbacks_.erase(it);
}

void NotifyCenter::InvokeNotify(int type, const Json::Value& value) {
  std::vector<uint64_t> keys;
  {
    std::lock_guard<std::mutex> guard(mutex_);
    auto it = callbacks_.find(type);
    if (it == callbacks_.end()) return;
    for (const auto& entry : it->second) keys.push_back(entry.first);
  }
  for (uint64_t key : keys) {
    std::shared_ptr<NotifyCallback> callback;
    {
      std::lock_guard<std::mutex> guard(mutex_);
      auto it = callbacks_.find(type);
      // Unregister drops a type's inner map with its last entry, and keys are not reused, so none
      // of the remaining keys can match.
      if (it == callbacks_.end()) return;
      auto entry = it->second.find(key);
      if (entry == it->second.end()) continue;  // unregistered by an earlier callback
      callback = entry->second;
    }
    // Our own reference keeps the callback alive if it unregisters itself while it runs.
    if (*callback) (*callback)(value);
  }
}

}  // namespace nim_comp
