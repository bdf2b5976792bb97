// Exclusive locks held through lock files (flock), for the single-instance guard and the
// per-account guard. A lock lives until Release(), the object's end or the process's end;
// started child processes never inherit it.
#pragma once

#include <chrono>
#include <string>
#include <string_view>

namespace nos {

// Set in the environment of a program started by RelaunchSelf, so the new process knows its
// parent may still hold the locks for a moment while it exits.
inline constexpr char kRelaunchEnvVar[] = "TALVO_RELAUNCHED";

// The lock file for a name in a folder (ending with "/"): folder + name + ".lock", with "/" in
// the name replaced; "" when the folder is "".
std::string LockFilePathInFolder(std::string_view folder, std::string_view name);
// The lock file for a name in the runtime folder (LockFilePathInFolder(GetRuntimeDir(), name)).
std::string LockFilePathForName(std::string_view name);

enum class LockStatus {
  kAcquired,
  kBusy,   // another holder keeps it
  kError,  // the lock file cannot be opened or locked
};

class LockFile {
 public:
  LockFile() = default;
  ~LockFile();
  LockFile(const LockFile&) = delete;
  LockFile& operator=(const LockFile&) = delete;

  // Opens or creates the file and takes the lock. With a wait, keeps trying until the lock is
  // free or the wait has passed. Acquiring again while held succeeds.
  LockStatus TryAcquire(const std::string& path,
                        std::chrono::milliseconds wait = std::chrono::milliseconds::zero());
  bool Acquire(const std::string& path,
               std::chrono::milliseconds wait = std::chrono::milliseconds::zero()) {
    return TryAcquire(path, wait) == LockStatus::kAcquired;
  }
  void Release();
  bool IsHeld() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

// True when this process was started by RelaunchSelf; clears the mark so programs that this
// one starts later do not inherit it.
bool TakeRelaunchMark();

}  // namespace nos
