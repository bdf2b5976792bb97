#include "app/app_dirs.h"

#include "app/app_constants.h"
#include "platform/base/string_util.h"
#include "platform/os/folders.h"

bool IsSafePathComponent(const std::string& name) {
  return !name.empty() && name != "." && name != ".." &&
         name.find_first_of(std::string("/\0", 2)) == std::string::npos;
}

std::wstring GetModuleDir() { return nbase::UTF8ToWide(nos::GetProgramDir()); }

// The IM SDK's tool call "nim_tool_get_local_appdata_dir" reports the same folder.
std::wstring GetLocalAppDataDir() { return nbase::UTF8ToWide(nos::GetLocalAppDataDir()); }

std::wstring GetAppDataDir() {
  std::wstring local = GetLocalAppDataDir();
  if (local.empty()) return {};
  return local + app_names::kAppDataFolder;
}

// The IM SDK's tool call "nim_tool_get_user_appdata_dir" reports the same folder.
std::wstring GetUserAppDataDir(const std::string& account) {
  if (!IsSafePathComponent(account)) return {};
  std::wstring base = GetAppDataDir();
  if (base.empty()) return {};
  return base + nbase::UTF8ToWide(account) + L"/";
}
