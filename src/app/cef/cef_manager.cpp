#include "app/cef/cef_manager.h"

#include <cstdlib>

#include "app/app_constants.h"
#include "app/app_dirs.h"
#include "app/config/path_text.h"
#include "app/threads.h"
#include "platform/base/path_util.h"
#include "platform/base/string_util.h"
#include "platform/ui/plain_message_box.h"

namespace nim_cef {

CefManager* CefManager::GetInstance() {
  static CefManager instance;
  return &instance;
}

bool CefManager::AddCefFolderToPath(const std::wstring& program_dir) {
  // A search-path entry names its folder without a trailing separator.
  const std::string folder = nbase::WideToUTF8(
      RemoveTrailingBackslash(AddTrailingBackslash(program_dir) + app_names::kCefFolder));
  if (!nbase::FilePathIsExist(folder, true)) return false;
  // The search path of this system separates its folders with ":".
  const char* old_path = std::getenv("PATH");
  std::string path = old_path ? old_path : "";
  path += ":" + folder;
  setenv("PATH", path.c_str(), 1);
  return true;
}

void CefManager::AddCefDllToPath() {
  if (AddCefFolderToPath(GetModuleDir())) return;
  ui::ShowPlainMessageBox(app_names::kCefMissingText, app_names::kPromptTitle);
  std::exit(0);
}

void CefManager::PostQuitMessage(int exit_code) {
  (void)exit_code;  // the process's exit code does not follow the loop's
  ::PostTask(kThreadUI, [] {
    if (nbase::MessageLoop* loop = nbase::MessageLoop::current()) loop->Quit();
  });
}

}  // namespace nim_cef
