/*
 * Keeps one process-wide ClientSettings behind a mutex, read and replaced as whole copies, and
 * brings the app data directory into a uniform form.
 */
#include "platform/nim/sdk/client/client_settings.h"

#include <algorithm>
#include <mutex>

namespace nim_sdk {

namespace {
std::mutex settings_mutex;
ClientSettings& Settings() {
  static ClientSettings settings;
  return settings;
}
}  // namespace

ClientSettings GetClientSettings() {
  std::lock_guard<std::mutex> lock(settings_mutex);
  return Settings();
}

void SetClientSettings(const ClientSettings& settings) {
  std::lock_guard<std::mutex> lock(settings_mutex);
  Settings() = settings;
}

// Backslashes are turned first so that leading ones are stripped too: \Foo\Bar becomes Foo/Bar/.
// Empty input or slashes alone give the default.
std::string NormaliseAppDataDir(const std::string& dir) {
  std::string result = dir;
  std::replace(result.begin(), result.end(), '\\', '/');
  while (!result.empty() && result.front() == '/') result.erase(result.begin());
  if (result.empty()) return kDefaultAppDataDir;
  if (result.back() != '/') result += '/';
  return result;
}

}  // namespace nim_sdk
