/*
 * Takes the windows down before posting the quit message with code 0.
 */
#include "ui/window/quit_app.h"

#include "app/cef/cef_manager.h"
#include "ui/window/windows_manager.h"

void QuitApp() {
  nim_comp::WindowsManager::GetInstance()->DestroyAllWindows();
  nim_cef::CefManager::GetInstance()->PostQuitMessage(0);
}
