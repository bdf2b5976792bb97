#include "platform/os/lock_file.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include "platform/os/folders.h"

namespace nos {

namespace {

LockStatus TryLock(int fd) {
  if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return LockStatus::kAcquired;
  return (errno == EWOULDBLOCK || errno == EINTR) ? LockStatus::kBusy : LockStatus::kError;
}

// How often a waiter tries again when no event came. The kernel reports a holder's close
// before it drops the lock, so the last event can come too early; the period covers that.
constexpr std::chrono::milliseconds kRetryPeriod{50};

// A holder lets go of a flock lock by closing its descriptor (or by exiting, which closes it),
// and every close of the file is an inotify event: the wait sleeps until one arrives or the
// retry period has passed, then tries again. The watch is set before the first try, so a
// release in between is not missed; without a watch the period alone paces the tries.
LockStatus WaitForLock(int fd, const std::string& path, std::chrono::milliseconds wait) {
  int watch = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
  if (watch >= 0 && ::inotify_add_watch(watch, path.c_str(), IN_CLOSE) < 0) {
    ::close(watch);
    watch = -1;
  }
  const auto deadline = std::chrono::steady_clock::now() + wait;
  LockStatus status;
  while ((status = TryLock(fd)) == LockStatus::kBusy) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    pollfd event{watch, POLLIN, 0};
    const nfds_t watched = watch >= 0 ? 1 : 0;
    if (::poll(&event, watched, static_cast<int>(std::min(left, kRetryPeriod).count())) > 0) {
      char drain[4096];
      while (::read(watch, drain, sizeof(drain)) > 0) {
      }
    }
  }
  if (watch >= 0) ::close(watch);
  return status;
}

}  // namespace

std::string LockFilePathInFolder(std::string_view folder, std::string_view name) {
  // Without a folder there is no place for the lock: an empty path, which no acquire can open.
  if (folder.empty()) return {};
  std::string file(name);
  for (char& c : file) {
    if (c == '/') c = '_';
  }
  return std::string(folder) + file + ".lock";
}

std::string LockFilePathForName(std::string_view name) {
  // Without a private runtime folder there is no safe place for the lock.
  return LockFilePathInFolder(GetRuntimeDir(), name);
}

LockFile::~LockFile() { Release(); }

LockStatus LockFile::TryAcquire(const std::string& path, std::chrono::milliseconds wait) {
  if (fd_ >= 0) return LockStatus::kAcquired;
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return LockStatus::kError;
  const LockStatus status = wait.count() > 0 ? WaitForLock(fd, path, wait) : TryLock(fd);
  if (status == LockStatus::kAcquired) {
    fd_ = fd;
  } else {
    ::close(fd);
  }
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
