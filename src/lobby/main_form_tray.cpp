// The lobby's tray icon and menu, its window buttons and the end of the window, which logs the
// user out.
#include "app/app_constants.h"
#include "app/app_icon.h"
#include "app/log/log.h"
#include "app/run_time_args.h"
#include "im/social/fans_list_manager.h"
#include "im/social/friend_list_manager.h"
#include "lobby/lobby_constants.h"
#include "lobby/main_form.h"
#include "login/login_callback.h"
#include "platform/ui/controls/menu.h"
#include "platform/ui/core/global_manager.h"
#include "ruzerazo/session/ruzerazo_manager.h"

namespace names = lobby_names;

void MainForm::InitTrayIcon() {
  TrayIcon* tray = TrayIcon::GetInstance();
  tray->Init(this);
  const std::wstring icon =
      ui::GlobalManager::GetResFullPath(L"", AppIconImage(app_names::kAppIconId));
  tray->SetTrayIcon(icon, names::kTrayTooltip);
  UpdateTrayFallback();
}

void MainForm::UpdateTrayFallback() {
  if (btn_menu_) btn_menu_->SetVisible(!TrayIcon::GetInstance()->IsTrayAvailable());
}

void MainForm::OnTrayLeftClick() {
  ActivateWindow();
  SetForeground();
}

void MainForm::OnTrayRightClick() { ShowTrayMenu(ui::GetCursorPos()); }

void MainForm::ShowTrayMenu(const ui::UiPoint& point) {
  auto* menu = new ui::CMenuWnd(GetHWND());
  if (!menu->Init(names::kTrayMenuSkin, point)) return;
  for (const wchar_t* item : {names::kMenuQuit, names::kMenuLogoff}) {
    if (ui::MenuElement* element = menu->FindMenuItem(item)) {
      element->AttachSelect(ToWeakCallback([this](ui::EventArgs* e) { return OnTrayMenuClicked(e); }));
    }
  }
  menu->Show();
}

bool MainForm::OnTrayMenuClicked(ui::EventArgs* args) {
  const std::wstring name = args->pSender ? args->pSender->GetName() : L"";
  if (name == names::kMenuQuit) {
    Close(names::kCloseCodeTrayMenu);
  } else if (name == names::kMenuLogoff) {
    RunTimeArgs()[names::kArgRestart] = names::kArgTrue;
    Close(names::kCloseCodeTrayMenu);
  }
  return true;
}

void MainForm::OnCloseButton() {
  Minimize();
  // Without a notification area a hidden lobby could not be brought back: it stays minimised,
  // and its header offers the tray's menu.
  UpdateTrayFallback();
  if (!TrayIcon::GetInstance()->IsTrayAvailable()) return;
  if (ui::IsWindow(GetHWND())) ShowWindow(false, false);
}

void MainForm::OnFinalMessage(ui::WindowHandle hWnd) {
  QLOG_APP(names::kLogFinalMessage);
  TrayIcon* tray = TrayIcon::GetInstance();
  tray->RemoveTrayIcon();
  tray->Init(nullptr);
  // The social lists' controls go with the window: nothing may fill them after it.
  FriendListManager::GetInstance()->AttachListBox(nullptr);
  FansListManager::GetInstance()->AttachListBox(nullptr);
  // The logout closes an open room window, whose leave would hide the current-room box: its
  // controls are gone with this window.
  RuzeRazoManager::GetInstance()->ClearCurrentRoomBox(this);
  LoginCallback::DoLogout(names::kLogoutOver, names::kLogoutType);
  nim_comp::WindowEx::OnFinalMessage(hWnd);
}
