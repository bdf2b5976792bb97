#include "platform/audiohook/player_match.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

namespace audiohook {

namespace {

// A chain of parents is never this deep; a bound against a loop of reused ids.
constexpr int kMaxAncestors = 64;

std::optional<FileId> FileOf(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
  return FileId{info.st_dev, info.st_ino};
}

}  // namespace

std::optional<FileId> ExecutableFileId(const std::string& path) {
  if (path.empty() || ::access(path.c_str(), X_OK) != 0) return std::nullopt;
  return FileOf(path);
}

pid_t ParentOf(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  // "pid (comm) state ppid ...": the command may hold blanks and parentheses.
  const std::size_t close = text.rfind(')');
  if (close == std::string::npos) return 0;
  std::istringstream rest(text.substr(close + 1));
  std::string state;
  long parent = 0;
  rest >> state >> parent;
  return parent > 0 ? static_cast<pid_t>(parent) : 0;
}

bool PlayerMatch::IsPlayerProcess(pid_t pid) const {
  if (pid <= 0) return false;
  if (FileOf("/proc/" + std::to_string(pid) + "/exe") == player_) return true;
  if (started_ <= 0) return false;
  for (int depth = 0; depth < kMaxAncestors && pid > 1; ++depth) {
    if (pid == started_) return true;
    pid = ParentOf(pid);
  }
  return false;
}

}  // namespace audiohook
