// Opening and driving the login window in the tests.
#pragma once

#include <string>

#include "login/login_form.h"
#include "platform/ui/controls/rich_edit.h"
#include "platform/ui/testing/ui_test_input.h"
#include "ui/login/login_ui_test_support.h"
#include "ui/window/windows_manager.h"

namespace login_ui_test {

// The login window as the start-up shows it.
inline LoginForm* OpenLogin() {
  LoginForm* form = nim_comp::WindowsManager::ShowOrActivate<LoginForm>(LoginForm::kClassName);
  if (form) form->ArrangeNow();
  return form;
}

inline LoginForm* FindLogin() {
  return dynamic_cast<LoginForm*>(
      nim_comp::WindowsManager::GetInstance()->GetWindow(LoginForm::kClassName, LoginForm::kClassName));
}

inline ui::RichEdit* Edit(LoginForm* form, const wchar_t* name) {
  return dynamic_cast<ui::RichEdit*>(form->FindControl(name));
}

inline void SetText(LoginForm* form, const wchar_t* name, const std::wstring& text) {
  if (ui::RichEdit* edit = Edit(form, name)) edit->SetText(text);
}

// Clicks as a user does, then lets the window react.
inline void Click(ui::Window* window, const wchar_t* name) {
  window->ArrangeNow();
  ui::testing::ClickControl(window->FindControl(name));
  Flush();
}

// Fills the password panel and presses "btn_login".
inline void PasswordLogin(LoginForm* form, const std::wstring& mobile, const std::wstring& password) {
  SetText(form, L"pwdLogin_username", mobile);
  SetText(form, L"password", password);
  Click(form, L"btn_login");
}

// The window is back to idle: edits usable, "btn_login" shown, nothing in progress.
inline bool IsIdle(LoginForm* form) {
  return IsVisible(form, L"btn_login") && !IsVisible(form, L"btn_cancel") &&
         !IsVisible(form, L"login_ing_tip") && IsEnabled(form, L"pwdLogin_username") &&
         IsEnabled(form, L"password") && IsEnabled(form, L"simCodeLogin_username") &&
         IsEnabled(form, L"simCodeLogin_simcode");
}

inline bool ErrorShows(LoginForm* form, const std::wstring& text) {
  return IsVisible(form, L"login_error_tip") && TextOf(form, L"login_error_tip") == text;
}

}  // namespace login_ui_test
