/*
 * Works out where the SDK keeps its files: a base folder taken from the environment or the user's
 * passwd entry, and below it one folder for each account, created on demand.
 */
#include "platform/nim/sdk/tools/app_data_dirs.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "platform/nim/sdk/client/client_settings.h"

namespace nim_sdk {

namespace {

std::string HomeDir() {
  const char* home = std::getenv("HOME");
  if (home && *home) return home;
  const passwd* entry = getpwuid(getuid());
  return entry && entry->pw_dir ? entry->pw_dir : "/tmp";
}

std::string WithSlash(std::string dir) {
  if (dir.empty() || dir.back() != '/') dir += '/';
  return dir;
}

}  // namespace

std::string LocalAppDataDir() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (xdg && xdg[0] == '/') return WithSlash(xdg);
  return WithSlash(HomeDir() + "/.local/share");
}

bool IsSafeFolderName(const std::string& name) {
  // The length 2 makes the NUL one of the characters searched for; built from the literal alone,
  // the string would end after the slash.
  return !name.empty() && name != "." && name != ".." &&
         name.find_first_of(std::string("/\0", 2)) == std::string::npos;
}

std::string UserAppDataDir(const std::string& account) {
  if (!IsSafeFolderName(account)) return "";
  // No separator is added before the account, so the setting has to bring its own.
  std::string dir = LocalAppDataDir() + GetClientSettings().app_data_dir + account;
  dir = WithSlash(dir);
  // A folder that cannot be created is not reported; the path is returned all the same.
  std::error_code ignored;
  std::filesystem::create_directories(dir, ignored);
  return dir;
}

}  // namespace nim_sdk
