/*
 * Hands out one shared instance, built on the first call, and passes logins straight to
 * LoginCallback, whether or not the callbacks are set.
 */
#include "login/login_ui_callbacks.h"

#include "login/login_callback.h"

LoginUiCallbacks* LoginUiCallbacks::GetInstance() {
  static LoginUiCallbacks instance;
  return &instance;
}

void LoginUiCallbacks::DoLogin(const std::string& account, const std::string& password) {
  LoginCallback::DoLogin(account, password);
}

bool LoginUiCallbacks::IsComplete() const {
  return on_login_result && on_cancel_login && on_hide_window && on_destroy_window &&
         on_show_main_window;
}
