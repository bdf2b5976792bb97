// nim_cef::CefManager: the browser-engine manager. The program makes no browser; the
// manager only puts the "cef" folder next to the program on the search path and ends the UI
// loop when the program quits.
#pragma once

#include <string>

#include "platform/base/callback.h"

namespace nim_cef {

class CefManager : public nbase::SupportWeakCallback {
 public:
  static CefManager* GetInstance();

  // Appends ":" + <program folder>cef to PATH. When that folder is missing (or is a file),
  // shows "请解压Cef.rar压缩包" / "提示" and ends the process with code 0.
  void AddCefDllToPath();
  // The check and the PATH change without the box and the exit: false when the folder is
  // missing. `program_dir` ends with "/".
  static bool AddCefFolderToPath(const std::wstring& program_dir);

  // Posts to the UI thread a closure that ends the UI loop with `exit_code`; the one way the
  // loop ends.
  void PostQuitMessage(int exit_code);

 private:
  CefManager() = default;
};

}  // namespace nim_cef
