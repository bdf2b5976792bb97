// The observers of one IM service: callbacks kept under keys that count up, so a stale
// unregister closure never removes a later registration. UI thread only.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace nim_comp {

template <typename Callback>
class ObserverList {
 public:
  uint64_t Add(const Callback& callback) {
    const uint64_t key = next_key_++;
    callbacks_.emplace(key, std::make_shared<Callback>(callback));
    return key;
  }
  void Remove(uint64_t key) { callbacks_.erase(key); }
  size_t size() const { return callbacks_.size(); }

  // Calls every observer registered when the call began; one that an earlier call removes is
  // skipped, one added meanwhile waits for the next notification.
  template <typename... Args>
  void Notify(const Args&... args) const {
    std::vector<uint64_t> keys;
    keys.reserve(callbacks_.size());
    for (const auto& entry : callbacks_) keys.push_back(entry.first);
    for (uint64_t key : keys) {
      auto it = callbacks_.find(key);
      if (it == callbacks_.end()) continue;
      std::shared_ptr<Callback> callback = it->second;  // survives its own removal
      if (*callback) (*callback)(args...);
    }
  }

 private:
  std::map<uint64_t, std::shared_ptr<Callback>> callbacks_;
  uint64_t next_key_ = 1;
};

}  // namespace nim_comp
