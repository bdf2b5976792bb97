/*
 * Derives the folders from the environment, the password database and /proc. The data folder
 * builds on the home folder. The runtime folder falls back to the temporary folder and then to the
 * home, and accepts either fallback only after the privacy check.
 */
#include "platform/os/folders.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

#include "platform/base/path_util.h"

namespace nos {

namespace {

std::string AbsoluteEnv(const char* name) {
  const char* value = std::getenv(name);
  // A relative value counts as unset; it would otherwise change meaning with the current folder.
  if (value == nullptr || value[0] != '/') return {};
  return value;
}

}  // namespace

std::string GetExecutablePath() {
  std::vector<char> buffer(4096);
  ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
  if (n <= 0) return {};
  // readlink writes no terminating zero, so the returned length sets the string's end.
  return std::string(buffer.data(), static_cast<size_t>(n));
}

std::string GetProgramDir() { return nbase::FilePathApartDirectory(GetExecutablePath()); }

std::string GetHomeDir() {
  std::string home = AbsoluteEnv("HOME");
  if (!home.empty()) return nbase::AppendSeparator(home);
  struct passwd entry {};
  struct passwd* result = nullptr;
  std::vector<char> buffer(16384);
  // A user without an entry yields 0 and a null result, so both are tested.
  if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &result) == 0 && result &&
      result->pw_dir && result->pw_dir[0] == '/') {
    return nbase::AppendSeparator(std::string(result->pw_dir));
  }
  return {};
}

std::string GetLocalAppDataDir() {
  std::string data_home = AbsoluteEnv("XDG_DATA_HOME");
  if (!data_home.empty()) return nbase::AppendSeparator(data_home);
  std::string home = GetHomeDir();
  if (home.empty()) return {};
  return home + ".local/share/";
}

// Anyone else able to create or enter it could hold our lock files and keep the program from
// starting.
bool IsPrivateFolder(const std::string& path) {
  struct stat info {};
  // lstat judges a link itself, not its target. Mode 0700 & 077 is 0 and passes; 0750 & 077 is 050
  // and fails.
  return ::lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::getuid() &&
         (info.st_mode & 077) == 0;
}

std::string GetRuntimeDir() {
  std::string runtime = AbsoluteEnv("XDG_RUNTIME_DIR");
  if (!runtime.empty()) return nbase::AppendSeparator(runtime);
  std::string temp = AbsoluteEnv("TMPDIR");
  std::string fallback =
      (temp.empty() ? std::string("/tmp/") : nbase::AppendSeparator(temp)) + "talvo-" +
      std::to_string(::getuid());
  ::mkdir(fallback.c_str(), 0700);
  // mkdir fails when the folder is left from an earlier run, so its result is ignored and this
  // check decides.
  if (IsPrivateFolder(fallback)) return fallback + "/";
  // The shared temporary folder's entry is someone else's: use one in the user's home.
  std::string home = GetHomeDir();
  if (home.empty()) return {};
  ::mkdir((home + ".cache").c_str(), 0700);
  std::string own = home + ".cache/talvo-runtime";
  ::mkdir(own.c_str(), 0700);
  return IsPrivateFolder(own) ? own + "/" : std::string();
}

}  // namespace nos
