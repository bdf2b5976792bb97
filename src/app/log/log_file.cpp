#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string_view>

#include "app/app_constants.h"
#include "app/app_dirs.h"
#include "app/log/log.h"
#include "app/log/log_secrets.h"
#include "platform/base/path_util.h"
#include "platform/base/string_util.h"

namespace {

constexpr char kUtf8Bom[] = "\xEF\xBB\xBF";
constexpr size_t kTrimCopyBlock = 12288;

// Appends to the file, creating it with a byte-order mark when it is new. The file nearly
// always exists, so that open is tried first: one system call to open per line.
void AppendLine(const std::string& path, const std::string& utf8_line) {
  constexpr int kAppend = O_WRONLY | O_APPEND | O_CLOEXEC;
  int fd = ::open(path.c_str(), kAppend);
  if (fd < 0 && errno == ENOENT) {
    fd = ::open(path.c_str(), kAppend | O_CREAT | O_EXCL, 0600);
    if (fd >= 0) {
      nbase::WriteAllToFd(fd, std::string(kUtf8Bom) + utf8_line);
      ::close(fd);
      return;
    }
    // Made by another process in between: it wrote the mark.
    if (errno == EEXIST) fd = ::open(path.c_str(), kAppend);
  }
  if (fd < 0) return;
  nbase::WriteAllToFd(fd, utf8_line);
  ::close(fd);
}

// Each line goes out whole as it is logged: the C library would hold it back while standard
// output is a pipe or a file, and a reader (a terminal's pager, a test, a service log) would
// see nothing until a buffer filled or the program ended.
void EchoToStandardOutput(const std::string& utf8_line) {
  ::flockfile(stdout);
  std::fwrite(utf8_line.data(), 1, utf8_line.size(), stdout);
  std::fflush(stdout);
  ::funlockfile(stdout);
}

// GetAppDataDir() + "TALVO/" + account, the folder made; "" (and the reason logged) when
// there is no such file to write.
std::wstring AppLogPath(const std::string& account_id) {
  std::wstring folder = GetAppDataDir();
  if (folder.empty()) {
    QLOG_ERR(L"InitAppLog: no application-data folder, log stays on standard output");
    return {};
  }
  folder += app_names::kLogFolder;
  if (!IsSafePathComponent(account_id)) {
    QLOG_ERR(L"InitAppLog: account {0} cannot name a log file") << MaskAccount(account_id);
    return {};
  }
  if (!nbase::CreateDirectories(folder)) {
    QLOG_ERR(L"InitAppLog: cannot create log folder {0}") << folder;
    return {};
  }
  return folder + nbase::UTF8ToWide(account_id);
}

}  // namespace

LogFile* LogFile::GetInstance() {
  // Never destroyed: threads the program does not own (the SDK's, the transport's) may still
  // log while static objects are torn down at exit.
  static nbase::NoDestructor<LogFile> instance;
  return instance.get();
}

void LogFile::Configure(const std::wstring& path, int level) {
  std::string utf8_path = nbase::WideToUTF8(path);
  nbase::NAutoLock guard(&lock_);
  path_ = path;
  utf8_path_ = std::move(utf8_path);
  level_ = level;
}

std::wstring LogFile::GetLogFile() {
  nbase::NAutoLock guard(&lock_);
  return path_;
}

int LogFile::GetLogLevel() {
  nbase::NAutoLock guard(&lock_);
  return level_;
}

void LogFile::HideAccount(const std::string& account) {
  nbase::NAutoLock guard(&lock_);
  const bool hide = account.size() >= kHiddenAccountMinLength;
  hidden_account_ = hide ? account : std::string();
  masked_account_ = hide ? MaskAccount(account) : std::string();
}

void LogFile::Write(int level, const std::wstring& line) {
  std::string utf8 = MaskKnownSecrets(nbase::WideToUTF8(line));
  {
    nbase::NAutoLock guard(&lock_);
    if (!hidden_account_.empty()) {
      for (size_t at = utf8.find(hidden_account_); at != std::string::npos;
           at = utf8.find(hidden_account_, at + masked_account_.size())) {
        utf8.replace(at, hidden_account_.size(), masked_account_);
      }
    }
  }
  EchoToStandardOutput(utf8);

  nbase::NAutoLock guard(&lock_);
  if (level > level_ || utf8_path_.empty()) return;
  AppendLine(utf8_path_, utf8);
}

void LogFile::Trim() {
  nbase::NAutoLock guard(&lock_);
  if (utf8_path_.empty()) return;
  const std::string& path = utf8_path_;
  const std::string old_path = path + ".old";

  int in = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return;
  struct stat info {};
  if (::fstat(in, &info) != 0 || static_cast<uint64_t>(info.st_size) <= kTrimThresholdBytes ||
      ::lseek(in, info.st_size - static_cast<off_t>(kTrimKeepBytes), SEEK_SET) < 0) {
    ::close(in);
    return;
  }
  int out = ::open(old_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (out < 0) {
    ::close(in);
    return;
  }
  bool copied = true;
  char block[kTrimCopyBlock];
  while (true) {
    ssize_t n = ::read(in, block, sizeof(block));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) copied = false;
    if (n <= 0) break;
    if (!nbase::WriteAllToFd(out, std::string_view(block, static_cast<size_t>(n)))) {
      copied = false;
      break;
    }
  }
  ::close(in);
  copied = (::close(out) == 0) && copied;
  // The rename replaces the log in one step; on any failure the log stays whole.
  if (!copied || ::rename(old_path.c_str(), path.c_str()) != 0) ::unlink(old_path.c_str());
}

void InitAppLog(const std::string& account_id, int level) {
  LogFile::GetInstance()->HideAccount(account_id);
  LogFile::GetInstance()->Configure(AppLogPath(account_id), level);
}
