// The program's one handler of an SDK notice: set from the UI thread, read on the SDK's thread.
// Each is made on first use and never destroyed (the SDK's thread may call in during exit):
//   NoticeSlot<Cb>& AckSlot() { static auto* slot = new NoticeSlot<Cb>(); return *slot; }
#pragma once

#include <mutex>

namespace nim {

template <typename Callback>
class NoticeSlot {
 public:
  Callback Get() const {
    std::lock_guard lock(mutex_);
    return callback_;
  }
  void Set(const Callback& callback) {
    std::lock_guard lock(mutex_);
    callback_ = callback;
  }

 private:
  mutable std::mutex mutex_;
  Callback callback_;
};

}  // namespace nim
