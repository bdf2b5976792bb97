// LoginForm: the first window. Two login modes on two panels (mobile number with password, to
// which the server may add an SMS code; mobile number with an SMS code alone), the input
// checks, the progress and every error text, the resend countdowns of the two send buttons,
// the remembered login and why the previous run ended.
//
// The requests and their replies (login_form_requests.cpp) run on the HTTP transport's
// thread only as far as reading the reply; everything that touches the window or the login
// state is posted to the UI thread, bound weakly to the window.
#pragma once

#include <array>
#include <string>

#include <json/value.h>

#include "login/login_input.h"
#include "platform/base/callback.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/controls/combo.h"
#include "platform/ui/controls/label.h"
#include "platform/ui/controls/option.h"
#include "platform/ui/controls/rich_edit.h"
#include "ui/window/window_ex.h"

class LoginForm : public nim_comp::WindowEx {
 public:
  static constexpr wchar_t kClassName[] = L"LoginForm";
  static constexpr wchar_t kCaption[] = L"登录";
  // The resend countdown's length in seconds, and its tick.
  static constexpr int kCountdownSeconds = 60;
  static constexpr int64_t kCountdownTickUs = 1'000'000;

  LoginForm();
  ~LoginForm() override;

  std::wstring GetWindowClassName() const override { return kClassName; }
  ui::UINT GetClassStyle() const override { return ui::CS_DBLCLKS | ui::CS_HREDRAW | ui::CS_VREDRAW; }
  std::wstring GetSkinFolder() override { return L"login"; }
  std::wstring GetSkinFile() override { return L"login.xml"; }
  std::wstring GetWindowId() const override { return kClassName; }
  void InitWindow() override;
  // Closing by the user takes the logout road (which ends the program unless logged in).
  ui::LRESULT OnClose(ui::UINT uMsg, ui::WPARAM wParam, ui::LPARAM lParam, bool& bHandled) override;

  // Every event of the root box: text changes, Tab and Return.
  virtual bool OnTextChanged(ui::EventArgs* msg);
  virtual bool OnClicked(ui::EventArgs* msg);
  bool OnSelected(ui::EventArgs* msg);

  // The input checks of the current mode; valid input goes to the requests.
  void StartLogin();
  // Back to the idle look.
  void ResetLoginUi();
  void ShowLoginError(const std::wstring& text);
  // The IM login's result (LoginUiCallbacks).
  void OnLoginResult(int code);
  // The 60 s countdown of `mode`'s send button, once the server has sent a code.
  void StartCodeCountdown(login::LoginMode mode);
  void RegisterLoginCallbacks();

  // ---- Requests (login_form_requests.cpp) ----------------------------------------------------
  void RequestPasswordLogin(const std::string& account, const std::string& password,
                            const std::string& code);
  void CheckAuthCode(const std::string& account, const std::string& code);
  // Asks the server to send an SMS code to the number of `mode`'s panel.
  void SendVerifyCode(login::LoginMode mode);

 private:
  // Reply handlers, on the transport's thread.
  void OnLoginReply(const std::string& account, const std::string& password, bool ok,
                    int response_code, const std::string& reply);
  void OnSendSimCodeReply(bool ok, int response_code, const std::string& reply);
  void OnSimCodeForLoginReply(bool ok, int response_code, const std::string& reply);
  void OnGetAuthCodeReply(const std::string& account, bool ok, int response_code,
                          const std::string& reply);
  void OnAuthCodeLoginReply(const std::string& account, bool ok, int response_code,
                            const std::string& reply);
  void OnGetUserSimpleProfileReply(bool ok, int response_code, const std::string& reply);
  void OnGetAccountReply(bool ok, int response_code, const std::string& reply);

  // Continuations, on the UI thread.
  void OnLoginFailed(const std::string& msg, const std::string& code);
  void OnRequestFailed(const std::string& msg);
  void OnSimCodeSent(const Json::Value& result);
  void OnLoginVerified(const std::string& account, const std::string& password,
                       const Json::Value& result);
  void ResetSendButton(login::LoginMode mode);
  // Runs `task` on the UI thread while this window lives (callable from any thread).
  void PostToUi(nbase::StdClosure task);

  void SetRequestingLook(ui::RichEdit* account_edit, ui::RichEdit* second_edit);
  void CountdownTick(login::LoginMode mode);
  ui::Button* SendButton(login::LoginMode mode) const;

  ui::Control* usericon_ = nullptr;
  ui::Control* passwordicon_ = nullptr;
  ui::CheckBox* remember_ = nullptr;
  ui::Label* login_ing_tip_ = nullptr;
  ui::Label* login_error_tip_ = nullptr;
  ui::Button* btn_login_ = nullptr;
  ui::Button* btn_cancel_ = nullptr;
  ui::Control* pwd_login_box_ = nullptr;
  ui::RichEdit* pwd_username_ = nullptr;
  ui::RichEdit* password_ = nullptr;
  ui::Control* pwd_sim_box_ = nullptr;
  ui::RichEdit* pwd_simcode_ = nullptr;
  ui::Button* pwd_send_code_ = nullptr;
  ui::Control* sim_login_box_ = nullptr;
  ui::RichEdit* sim_username_ = nullptr;
  ui::RichEdit* sim_simcode_ = nullptr;
  ui::Button* sim_send_code_ = nullptr;
  ui::Label* version_ = nullptr;
  ui::Combo* combo_api_ = nullptr;

  login::LoginMode mode_ = login::kModePassword;
  // One per send button (by mode): cancelling stops that button's countdown.
  std::array<nbase::WeakCallbackFlag, 2> countdown_flags_;
};

// Starts the IM login with the session token as account and the fixed IM password.
void StartImLogin(const std::string& account, const std::string& password);
