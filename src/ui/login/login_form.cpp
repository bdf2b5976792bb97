#include "ui/login/login_form.h"

#include "app/app_constants.h"
#include "app/app_icon.h"
#include "app/log/log.h"
#include "app/threads.h"
#include "platform/ui/controls/label.h"
#include "ui/window/quit_app.h"

void LoginForm::InitWindow() {
  QLOG_APP(L"LoginForm::InitWindow");
  SetIcon(AppIconImage(app_names::kAppIconId));
  SetWindowText(kCaption);
  if (auto* version = dynamic_cast<ui::Label*>(FindControl(L"version"))) version->SetText(app_names::kAppVersion);
}

ui::LRESULT LoginForm::OnClose(ui::UINT uMsg, ui::WPARAM wParam, ui::LPARAM lParam, bool& bHandled) {
  QLOG_APP(L"LoginForm::OnClose");
  // Nobody is logged in yet: the logout road comes down to closing the windows and the loop,
  // once this window has finished closing.
  PostTask(kThreadUI, [] { QuitApp(); });
  return nim_comp::WindowEx::OnClose(uMsg, wParam, lParam, bHandled);
}
