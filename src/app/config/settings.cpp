/*
 * Stores text settings in two ini files, one global and one per account. The public functions
 * choose the folder; WriteConfig and ReadConfig turn it into a file path and go to the file each
 * time. The account's folder is shared state behind a mutex, and while it is empty, user writes
 * are dropped and user reads give an empty text.
 */
#include "app/config/settings.h"

#include <mutex>

#include "app/app_constants.h"
#include "app/app_dirs.h"
#include "app/config/path_text.h"
#include "app/log/log.h"
#include "platform/base/path_util.h"
#include "platform/base/string_util.h"
#include "platform/os/ini_file.h"

namespace {

std::mutex& UserDirMutex() {
  static std::mutex mutex;
  return mutex;
}

std::wstring& UserDir() {
  static std::wstring dir;
  return dir;
}

std::string ConfigPath(const std::wstring& dir) {
  if (dir.empty()) return {};
  return nbase::WideToUTF8(AddTrailingBackslash(dir) + app_names::kConfigFileName);
}

void WriteConfig(const std::wstring& dir, const std::wstring& key, const std::wstring& value) {
  std::string path = ConfigPath(dir);
  // The folder is checked here, not made, so a write before it exists returns without a log line.
  if (path.empty() || !nbase::FilePathIsExist(dir, true)) return;
  if (!nos::WriteIniString(path, app_names::kConfigSection, nbase::WideToUTF8(key),
                           nbase::WideToUTF8(value))) {
    QLOG_ERR(L"write setting {0} to {1} failed") << key << path;
  }
}

std::wstring ReadConfig(const std::wstring& dir, const std::wstring& key) {
  std::string path = ConfigPath(dir);
  if (path.empty()) return {};
  return nbase::UTF8ToWide(
      nos::ReadIniString(path, app_names::kConfigSection, nbase::WideToUTF8(key)));
}

}  // namespace

std::wstring GetGlobalConfigDir() { return GetAppDataDir(); }

void SetUserConfigDir(const std::wstring& dir) {
  std::lock_guard<std::mutex> guard(UserDirMutex());
  UserDir() = dir;
}

std::wstring GetUserConfigDir() {
  // The copy is made under the lock, so a later SetUserConfigDir cannot change the text a caller
  // already holds.
  std::lock_guard<std::mutex> guard(UserDirMutex());
  return UserDir();
}

int WriteUserConfig(const std::wstring& key, const std::wstring& value) {
  WriteConfig(GetUserConfigDir(), key, value);
  return 0;
}

int WriteGlobalConfig(const std::wstring& key, const std::wstring& value) {
  WriteConfig(GetGlobalConfigDir(), key, value);
  return 0;
}

std::wstring ReadUserConfig(const std::wstring& key) { return ReadConfig(GetUserConfigDir(), key); }

std::wstring ReadGlobalConfig(const std::wstring& key) {
  return ReadConfig(GetGlobalConfigDir(), key);
}
