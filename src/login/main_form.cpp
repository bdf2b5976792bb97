#include "login/main_form.h"

#include "login/login_callback.h"
#include "login/login_constants.h"
#include "ui/window/windows_manager.h"

void MainForm::OnFinalMessage(ui::WindowHandle hWnd) {
  nim_comp::WindowEx::OnFinalMessage(hWnd);  // deletes the window object
  LoginCallback::DoLogout(false, login::kLogoutQuit);
}

void ShowMainForm(const std::wstring& window_id) {
  if (nim_comp::WindowEx* lobby =
          nim_comp::WindowsManager::GetInstance()->GetWindow(MainForm::kClassName, window_id)) {
    lobby->ActivateWindow();
    return;
  }
  auto* lobby = new MainForm();
  // A failed create has deleted the object.
  if (!lobby->Create(0, MainForm::kClassName, ui::UI_WNDSTYLE_DIALOG, 0, true, {})) return;
  lobby->CenterWindow();
  lobby->ShowWindowCmd(ui::SW_SHOWNORMAL);
}
