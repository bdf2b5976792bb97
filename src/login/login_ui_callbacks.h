// LoginUiCallbacks: the five callbacks through which the IM login layer reaches the login
// window without holding a pointer to it. The window fills them, each bound weakly to itself,
// and they stay after it is gone (doing nothing); the layer takes the window for closed only
// when one is empty. UI thread only.
#pragma once

#include <functional>
#include <string>

class LoginUiCallbacks {
 public:
  static LoginUiCallbacks* GetInstance();

  // Starts the IM login (LoginCallback::DoLogin).
  void DoLogin(const std::string& account, const std::string& password);
  // True when all five are set.
  bool IsComplete() const;

  std::function<void(int code)> on_login_result;
  std::function<void()> on_cancel_login;
  std::function<void()> on_hide_window;
  std::function<void()> on_destroy_window;
  std::function<void()> on_show_main_window;

 private:
  LoginUiCallbacks() = default;
};
