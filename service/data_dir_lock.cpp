/*
 * Guards a data folder with a non-blocking exclusive flock whose descriptor the object keeps open;
 * closing it in the destructor, or the end of the process, gives the lock up.
 */
#include "service/data_dir_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace talvo::service {

namespace {

// Text that is not digits alone counts as unknown: "4211\n" gives "4211", "42x" gives "".
std::string ReadHolder(int fd) {
  char buffer[32] = {};
  const ssize_t n = ::pread(fd, buffer, sizeof buffer - 1, 0);
  std::string text(buffer, n > 0 ? static_cast<size_t>(n) : 0);
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  return text.find_first_not_of("0123456789") == std::string::npos ? text : "";
}

}  // namespace

DataDirLock::~DataDirLock() {
  if (fd_ >= 0) ::close(fd_);
}

bool DataDirLock::Take(const std::filesystem::path& data_dir, std::string* holder,
                       std::string* error) {
  const std::filesystem::path path = data_dir / kDataDirLockFile;
  // Without O_CLOEXEC a program started by exec would inherit the descriptor and could keep the
  // folder locked after this process ends.
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) {
    *error = "cannot open " + path.string() + ": " + std::strerror(errno);
    return false;
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EWOULDBLOCK) {
      *holder = ReadHolder(fd);
    } else {
      *error = "cannot lock " + path.string() + ": " + std::strerror(errno);
    }
    ::close(fd);
    return false;
  }
  // The file is emptied first: "99\n" written over "12345\n" would leave "99\n45\n", which
  // ReadHolder turns into "".
  const std::string pid = std::to_string(::getpid()) + "\n";
  if (::ftruncate(fd, 0) != 0 || ::pwrite(fd, pid.data(), pid.size(), 0) < 0) {
    // The lock holds all the same; only the refusal message of another start loses the id.
  }
  fd_ = fd;
  return true;
}

}  // namespace talvo::service
