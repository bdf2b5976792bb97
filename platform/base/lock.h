// Locks for code that guards a few fields: a plain mutex and its scope guard.
#pragma once

#include <mutex>

namespace nbase {

class NLock {
 public:
  NLock() = default;
  NLock(const NLock&) = delete;
  NLock& operator=(const NLock&) = delete;

  void Lock() { mutex_.lock(); }
  void Unlock() { mutex_.unlock(); }
  bool Try() { return mutex_.try_lock(); }

 private:
  std::mutex mutex_;
};

// Holds the lock for the life of the scope.
class NAutoLock {
 public:
  explicit NAutoLock(NLock* lock) : lock_(lock) { lock_->Lock(); }
  ~NAutoLock() { lock_->Unlock(); }
  NAutoLock(const NAutoLock&) = delete;
  NAutoLock& operator=(const NAutoLock&) = delete;

 private:
  NLock* lock_;
};

}  // namespace nbase
