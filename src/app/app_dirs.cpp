#include "app/app_dirs.h"

#include "app/app_constants.h"
#include "app/config/path_text.h"
#include "platform/base/string_util.h"
#include "platform/os/folders.h"

bool IsSafePathComponent(const std::string& name) {
  return !name.empty() && name != "." && name != ".." &&
         name.find_first_of(std::string("/\0", 2)) == std::string::npos;
}

std::wstring GetModuleDir() { return nbase::UTF8ToWide(nos::GetProgramDir()); }

// The system knows the folder: asking the IM SDK's tool call for it would load the SDK and
// its HTTP stack before the crash filter is even in place.
std::wstring GetLocalAppDataDir() { return nbase::UTF8ToWide(nos::GetLocalAppDataDir()); }

std::wstring GetAppDataDir() {
  std::wstring local = GetLocalAppDataDir();
  if (local.empty()) return {};
  return AddTrailingBackslash(local) + app_names::kAppDataFolder;
}

// The same folder as the IM SDK's tool call "nim_tool_get_user_appdata_dir" once the SDK was
// started with the folder name "ZiDedaVevu/", built here so that code running without a
// started SDK (the download cache's tests) gets it too.
std::wstring GetUserAppDataDir(const std::string& account) {
  if (!IsSafePathComponent(account)) return {};
  std::wstring base = GetAppDataDir();
  if (base.empty()) return {};
  return AddTrailingBackslash(base + nbase::UTF8ToWide(account));
}
