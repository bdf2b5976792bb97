/*
 * Looks in the window registry first, so an open lobby is raised and the create, centre and show
 * steps run only when the lookup finds none.
 */
#include "lobby/show_main_form.h"

#include "lobby/main_form.h"
#include "ui/window/windows_manager.h"

void OpenMainForm(const std::wstring& window_id) {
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
