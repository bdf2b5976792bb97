#include "platform/os/lock_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <thread>

#include "platform/os/folders.h"

namespace nos {

namespace {

// A lock file has no event to wait on; this is how often a bounded wait looks again.
constexpr std::chrono::milliseconds kRetryInterval(10);

}  // namespace

std::string LockFilePathForName(std::string_view name) {
  std::string file(name);
  for (char& c : file) {
    if (c == '/') c = '_';
  }
  // Without a private folder there is no safe place for the lock: an empty path, which no
  // acquire can open.
  const std::string dir = GetRuntimeDir();
  return dir.empty() ? std::string() : dir + file + ".lock";
}

LockFile::~LockFile() { Release(); }

LockStatus LockFile::TryAcquire(const std::string& path, std::chrono::milliseconds wait) {
  if (fd_ >= 0) return LockStatus::kAcquired;
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return LockStatus::kError;
  const auto deadline = std::chrono::steady_clock::now() + wait;
  LockStatus status = LockStatus::kBusy;
  while (true) {
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
      fd_ = fd;
      return LockStatus::kAcquired;
    }
    if (errno != EWOULDBLOCK && errno != EINTR) {
      status = LockStatus::kError;
      break;
    }
    if (std::chrono::steady_clock::now() >= deadline) break;
    std::this_thread::sleep_for(kRetryInterval);
  }
  ::close(fd);
  return status;
}

void LockFile::Release() {
  if (fd_ < 0) return;
  ::close(fd_);  // closing the only descriptor drops the lock
  fd_ = -1;
}

bool TakeRelaunchMark() {
  const char* value = std::getenv(kRelaunchEnvVar);
  bool marked = value != nullptr && value[0] != '\0';
  ::unsetenv(kRelaunchEnvVar);
  return marked;
}

}  // namespace nos
