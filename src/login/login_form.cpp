/*
 * Drives the login window from input to result. InitWindow looks up the controls, attaches three
 * bubbled handlers to the root, fills in what a restart or an earlier login left behind and
 * registers the closures through which results come back. A click or Return leads to StartLogin,
 * which picks the input check by mode_ and passes on only input without a problem. Login results
 * and a finished cancel go through ResetLoginUi, which makes the window ready for another try. The
 * countdown seconds and the API host index outlive the form, while the countdown timers are bound
 * to it.
 */
#include "login/login_form.h"

#include "app/app_constants.h"
#include "app/app_icon.h"
#include "app/config/settings.h"
#include "app/log/log.h"
#include "app/run_time_args.h"
#include "app/text_util.h"
#include "app/threads.h"
#include "login/login_callback.h"
#include "login/login_constants.h"
#include "login/login_manager.h"
#include "login/login_ui_callbacks.h"
#include "login/main_form.h"
#include "platform/base/string_util.h"
#include "ui/msgbox/msgbox.h"

using login::InputProblem;
using login::LoginMode;

namespace {

// The window's controls by skin name.
constexpr wchar_t kUserIcon[] = L"usericon";
constexpr wchar_t kPasswordIcon[] = L"passwordicon";
constexpr wchar_t kRemember[] = L"remember";
constexpr wchar_t kLoginIngTip[] = L"login_ing_tip";
constexpr wchar_t kLoginErrorTip[] = L"login_error_tip";
constexpr wchar_t kBtnLogin[] = L"btn_login";
constexpr wchar_t kBtnCancel[] = L"btn_cancel";
constexpr wchar_t kPwdLoginBox[] = L"PwdLoginBox";
constexpr wchar_t kPwdUsername[] = L"pwdLogin_username";
constexpr wchar_t kPassword[] = L"password";
constexpr wchar_t kPwdSimBox[] = L"pwdLoginSimBox";
constexpr wchar_t kPwdSimcode[] = L"pwdLogin_simcode";
constexpr wchar_t kPwdSendCode[] = L"pwdLogin_btn_send_sim_code";
constexpr wchar_t kSimLoginBox[] = L"SimCodeLoginBox";
constexpr wchar_t kSimUsername[] = L"simCodeLogin_username";
constexpr wchar_t kSimSimcode[] = L"simCodeLogin_simcode";
constexpr wchar_t kSimSendCode[] = L"simCodeLogin_btn_send_sim_code";
constexpr wchar_t kVersion[] = L"version";
constexpr wchar_t kComboApi[] = L"combo_api";
constexpr wchar_t kOpPwdLogin[] = L"op_pwd_login";
constexpr wchar_t kOpSimcodeLogin[] = L"op_simcode_login";
// Named only as senders of text changes; the skin has neither.
constexpr wchar_t kUsername[] = L"username";
constexpr wchar_t kNickname[] = L"nickname";
constexpr wchar_t kNickNameIcon[] = L"nick_name_icon";

constexpr int kAccountMaxChars = 32;
constexpr int kPasswordMaxChars = 128;
constexpr int kCodeMaxChars = 4;
// The API host index before the user chooses one.
constexpr int kDefaultApiHostIndex = 2;

constexpr wchar_t kSendCodeText[] = L"发送验证码";
constexpr wchar_t kCountdownFormat[] = L"%d s";
constexpr wchar_t kPasswordCharsText[] = L"密码不能含有中文字符";
constexpr wchar_t kNoSmsCodeText[] = L"短信验证码为空";

// Process-wide: the two countdowns (by mode) and the chosen API host; UI thread only.
int g_countdown[2] = {0, 0};
int g_api_host_index = kDefaultApiHostIndex;

// Gives null both for a name the skin lacks and for a control of another class, which is why the
// members filled from it are tested before use.
template <typename T>
T* Find(const LoginForm* form, const wchar_t* name) {
  return dynamic_cast<T*>(form->FindControl(name));
}

// Accepts null, so callers can pass looked-up controls without a test of their own; the same goes
// for SetVisible.
void SetEnabled(ui::Control* control, bool enabled) {
  if (control) control->SetEnabled(enabled);
}

void SetVisible(ui::Control* control, bool visible) {
  if (control) control->SetVisible(visible);
}

}  // namespace

LoginForm::LoginForm() = default;
LoginForm::~LoginForm() = default;

void LoginForm::InitWindow() {
  QLOG_APP(L"LoginForm::InitWindow");
  SetIcon(AppIconImage(app_names::kAppIconId));
  SetWindowText(kCaption);

  ui::Box* root = GetRoot();
  // This handler is attached for every event type, so it also sees the clicks and selections meant
  // for the two handlers below; its switch on the type lets them pass.
  root->AttachBubbledEvent(ui::kEventAll, ToWeakCallback([this](ui::EventArgs* msg) { return OnTextChanged(msg); }));
  root->AttachBubbledEvent(ui::kEventClick, ToWeakCallback([this](ui::EventArgs* msg) { return OnClicked(msg); }));
  root->AttachBubbledEvent(ui::kEventSelect, ToWeakCallback([this](ui::EventArgs* msg) { return OnSelected(msg); }));

  usericon_ = FindControl(kUserIcon);
  passwordicon_ = FindControl(kPasswordIcon);
  remember_ = Find<ui::CheckBox>(this, kRemember);
  login_ing_tip_ = Find<ui::Label>(this, kLoginIngTip);
  login_error_tip_ = Find<ui::Label>(this, kLoginErrorTip);
  btn_login_ = Find<ui::Button>(this, kBtnLogin);
  btn_cancel_ = Find<ui::Button>(this, kBtnCancel);
  pwd_login_box_ = FindControl(kPwdLoginBox);
  pwd_username_ = Find<ui::RichEdit>(this, kPwdUsername);
  password_ = Find<ui::RichEdit>(this, kPassword);
  pwd_sim_box_ = FindControl(kPwdSimBox);
  pwd_simcode_ = Find<ui::RichEdit>(this, kPwdSimcode);
  pwd_send_code_ = Find<ui::Button>(this, kPwdSendCode);
  sim_login_box_ = FindControl(kSimLoginBox);
  sim_username_ = Find<ui::RichEdit>(this, kSimUsername);
  sim_simcode_ = Find<ui::RichEdit>(this, kSimSimcode);
  sim_send_code_ = Find<ui::Button>(this, kSimSendCode);
  version_ = Find<ui::Label>(this, kVersion);
  combo_api_ = Find<ui::Combo>(this, kComboApi);

  const LoginData remembered = LoginManager::GetInstance()->GetLoginData();
  if (remember_ && remembered.remember == 1) remember_->Selected(true, false);

  for (ui::RichEdit* edit : {pwd_username_, password_}) {
    if (edit) edit->SetSelAllOnFocus(true);
  }
  const std::pair<ui::RichEdit*, int> limits[] = {{pwd_username_, kAccountMaxChars},
                                                  {password_, kPasswordMaxChars},
                                                  {pwd_simcode_, kCodeMaxChars},
                                                  {sim_username_, kAccountMaxChars},
                                                  {sim_simcode_, kCodeMaxChars}};
  // A limit is skipped when its edit was not found, so one absent control does not stop the others
  // from being set up.
  for (const auto& [edit, limit] : limits) {
    if (edit) edit->SetLimitText(limit);
  }

  g_api_host_index = kDefaultApiHostIndex;
  // Shown without a select event: one would restart the program at every start.
  if (combo_api_) combo_api_->SelectItem(g_api_host_index, false);
  if (version_) version_->SetText(app_names::kAppVersion);

  // The account handed over by a restart is filled in first; a remembered login further down
  // replaces it in both edits.
  const std::wstring account = GetRunTimeArg(app_names::kArgAccount);
  for (ui::RichEdit* edit : {pwd_username_, sim_username_}) {
    if (edit) edit->SetText(account);
  }

  const std::wstring exit_why = GetRunTimeArg(app_names::kArgExitWhy);
  // A restart leaves its reason here as digits, for example "2" after a kick-out. The argument is
  // erased once shown, so a login window opened later in the same run does not repeat the message.
  if (!exit_why.empty()) {
    ShowLoginError(login::ExitWhyText(ParseLeadingInt(nbase::WideToUTF8(exit_why))));
    EraseExitWhyArg();
  }

  RegisterLoginCallbacks();

  // Both parts must be stored for the remembered account to replace the one filled in above. The
  // password itself is put into its edit only when `remember` is 1; otherwise the user gets the
  // account alone.
  if (!remembered.uid.empty() && !remembered.password.empty()) {
    const std::wstring uid = nbase::UTF8ToWide(remembered.uid);
    for (ui::RichEdit* edit : {pwd_username_, sim_username_}) {
      if (edit) edit->SetText(uid);
    }
    if (remembered.remember == 1) {
      if (password_) password_->SetText(nbase::UTF8ToWide(remembered.password));
      if (btn_login_) btn_login_->SetFocus();
    }
  }
}

ui::LRESULT LoginForm::OnClose(ui::UINT uMsg, ui::WPARAM wParam, ui::LPARAM lParam, bool& bHandled) {
  QLOG_APP(L"LoginForm::OnClose");
  LoginUiCallbacks::GetInstance();
  // The road destroys every window: it runs once this one has finished closing.
  PostTask(kThreadUI, [] { LoginCallback::DoLogout(false, login::kLogoutQuit); });
  return nim_comp::WindowEx::OnClose(uMsg, wParam, lParam, bHandled);
}

bool LoginForm::OnSelected(ui::EventArgs* msg) {
  const std::wstring& name = msg->pSender->GetName();
  if (name == kOpPwdLogin) {
    // StartLogin reads mode_ to decide which box's edits to check, so the mode and the visible box
    // have to change together. The remember box is shown in password mode only.
    mode_ = login::kModePassword;
    SetVisible(sim_login_box_, false);
    SetVisible(pwd_login_box_, true);
    SetVisible(remember_, true);
  } else if (name == kOpSimcodeLogin) {
    mode_ = login::kModeSmsCode;
    SetVisible(pwd_login_box_, false);
    SetVisible(sim_login_box_, true);
    SetVisible(remember_, false);
  } else if (name == kComboApi && combo_api_) {
    // A negative index means that nothing is selected and keeps the earlier choice: with -1 and no
    // previous selection, "2" is written to the configuration.
    if (combo_api_->GetCurSel() >= 0) g_api_host_index = combo_api_->GetCurSel();
    WriteGlobalConfig(app_names::kApiHostType, std::to_wstring(g_api_host_index));
    // The new host is taken up by a restart, so the flag has to be set before the window closes;
    // without it the close would be an ordinary exit.
    RunTimeArgs()[app_names::kArgRestart] = L"true";
    Close(1);
  }
  return true;
}

bool LoginForm::OnClicked(ui::EventArgs* msg) {
  const std::wstring& name = msg->pSender->GetName();
  if (name == kBtnLogin) {
    StartLogin();
  } else if (name == kBtnCancel) {
    // Disabled until ResetLoginUi enables it again, so a second click cannot ask for the same
    // cancel while the running login has yet to report.
    SetEnabled(btn_cancel_, false);
    LoginCallback::CancelLogin();
  } else if (name == kPwdSendCode) {
    // The old code is cleared first, so it cannot be submitted by mistake once a new one has been
    // requested.
    if (pwd_simcode_) pwd_simcode_->SetText(L"");
    SendVerifyCode(login::kModePassword);
  } else if (name == kSimSendCode) {
    if (sim_simcode_) sim_simcode_->SetText(L"");
    SendVerifyCode(login::kModeSmsCode);
  }
  return true;
}

bool LoginForm::OnTextChanged(ui::EventArgs* msg) {
  if (!msg->pSender) return true;
  const std::wstring& name = msg->pSender->GetName();
  switch (msg->Type) {
    case ui::kEventTextChange:
      if (name == kPassword && password_) {
        const std::wstring text = password_->GetText();
        const std::wstring kept = login::KeepPrintableAscii(text);
        if (kept != text) {
          // The text is replaced before the error is shown. If this change is reported back here
          // at once, the filtered text takes the other branch, which hides the error label and
          // enables the icon; in the reverse order the message would be lost.
          password_->SetText(kept);
          ShowLoginError(kPasswordCharsText);
          SetEnabled(passwordicon_, false);
        } else {
          SetVisible(login_error_tip_, false);
          SetEnabled(passwordicon_, true);
        }
      } else if (name == kUsername) {
        ResetLoginUi();
        if (password_) password_->SetText(L"");
      } else if (name == kNickname) {
        SetVisible(login_error_tip_, false);
        SetEnabled(FindControl(kNickNameIcon), true);
      }
      break;
    case ui::kEventTab:
      // Tab is handled by focus, not by sender: it moves between the account and password edits in
      // both directions and selects the whole text, so typing replaces it. With the focus
      // elsewhere nothing happens here.
      if (pwd_username_ && pwd_username_->IsFocused() && password_) {
        password_->SetSelAll();
        password_->SetFocus();
      } else if (password_ && password_->IsFocused() && pwd_username_) {
        pwd_username_->SetSelAll();
        pwd_username_->SetFocus();
      }
      break;
    case ui::kEventReturn:
      // Return submits from the password and the two code edits only; in an account edit it has no
      // effect here.
      if (name == kPassword || name == kPwdSimcode || name == kSimSimcode) {
        if (btn_login_) btn_login_->SetFocus();
        StartLogin();
      }
      break;
    default:
      break;
  }
  return true;
}

void LoginForm::StartLogin() {
  // Return in a code edit while a request runs must not send a second one.
  if (btn_login_ && !btn_login_->IsVisible()) return;
  login::LoginInput input;
  if (mode_ == login::kModeSmsCode) {
    input = login::CheckSmsCodeInput(sim_username_ ? sim_username_->GetText() : L"",
                                     sim_simcode_ ? sim_simcode_->GetText() : L"");
  } else {
    // The last argument tells the check whether the code edit is on show, so that a code can be
    // demanded only when the user is able to enter one.
    input = login::CheckPasswordInput(pwd_username_ ? pwd_username_->GetText() : L"",
                                      password_ ? password_->GetText() : L"",
                                      pwd_simcode_ ? pwd_simcode_->GetText() : L"",
                                      pwd_simcode_ && pwd_simcode_->IsVisible());
  }
  // A disabled icon serves as the error mark beside its field. Each problem returns before a
  // request is sent, and the login button stays visible, so the user can correct the input and try
  // again.
  switch (input.problem) {
    case InputProblem::kNoAccount:
      SetEnabled(usericon_, false);
      ShowLoginError(login::InputProblemText(input.problem));
      return;
    case InputProblem::kNoPassword:
      SetEnabled(passwordicon_, false);
      ShowLoginError(login::InputProblemText(input.problem));
      return;
    case InputProblem::kNoCode:
      if (sim_simcode_) sim_simcode_->SetFocus();
      ShowLoginError(login::InputProblemText(input.problem));
      return;
    case InputProblem::kNoSmsCodeBox:
      // The account and password passed their checks by now, so marks left by an earlier attempt
      // are taken off before the box asks for the code.
      SetEnabled(usericon_, true);
      SetEnabled(passwordicon_, true);
      if (pwd_simcode_) pwd_simcode_->SetFocus();
      ShowMsgBox(GetHWND(), kNoSmsCodeText, app_names::kPromptTitle, login::kOkButton,
                 login::kCancelButton, nullptr);
      return;
    case InputProblem::kNone:
      break;
  }
  // The same mode chose the check above, so the request uses the fields which that check has
  // filled: account and code here, account, password and code in the other branch.
  if (mode_ == login::kModeSmsCode) {
    CheckAuthCode(input.account, input.code);
  } else {
    SetEnabled(usericon_, true);
    SetEnabled(passwordicon_, true);
    RequestPasswordLogin(input.account, input.password, input.code);
  }
}

// Brings the window back to the state in which input is accepted. Showing the login button matters
// beyond its looks, because StartLogin refuses to run while it is hidden. The typed texts are left
// alone.
void LoginForm::ResetLoginUi() {
  // The element type is spelled out because the members are pointers to different control classes,
  // from which a braced list could not deduce one common type.
  for (ui::Control* control : std::initializer_list<ui::Control*>{
           usericon_, passwordicon_, pwd_username_, password_, pwd_simcode_, sim_username_, sim_simcode_}) {
    SetEnabled(control, true);
  }
  SetVisible(login_ing_tip_, false);
  SetVisible(login_error_tip_, false);
  SetVisible(btn_login_, true);
  SetVisible(btn_cancel_, false);
  SetEnabled(btn_cancel_, true);
  // Both countdowns end here even with seconds left. Without the cancel, the next tick would write
  // the remaining seconds back over the text that ResetSendButton restores.
  for (nbase::WeakCallbackFlag& flag : countdown_flags_) flag.Cancel();
  ResetSendButton(login::kModePassword);
  ResetSendButton(login::kModeSmsCode);
}

void LoginForm::ResetSendButton(LoginMode mode) {
  if (ui::Button* button = SendButton(mode)) {
    button->SetText(kSendCodeText);
    button->SetEnabled(true);
  }
}

void LoginForm::ShowLoginError(const std::wstring& text) {
  // The progress tip goes away even when there is no error label to show the text in.
  SetVisible(login_ing_tip_, false);
  if (!login_error_tip_) return;
  login_error_tip_->SetText(text);
  login_error_tip_->SetVisible(true);
}

void LoginForm::OnLoginResult(int code) {
  QLOG_APP(L"OnLoginResult.");
  // The reset comes first because it hides the error label and enables the icons; run later, it
  // would wipe out the marks and the message set below.
  ResetLoginUi();
  // A success leaves the window at once; there is nothing to say.
  if (code == login::kResSuccess) return;
  // Code 302 marks the account and the password alike, and the text for the code is shown in
  // addition.
  if (code == login::kResWrongPassword) {
    SetEnabled(usericon_, false);
    SetEnabled(passwordicon_, false);
  }
  ShowLoginError(login::LoginResultText(code));
}

ui::Button* LoginForm::SendButton(LoginMode mode) const {
  return mode == login::kModeSmsCode ? sim_send_code_ : pwd_send_code_;
}

void LoginForm::StartCodeCountdown(LoginMode mode) {
  // The mode is used directly as an index into arrays of two, so its value must be 0 or 1.
  g_countdown[mode] = kCountdownSeconds;
  nbase::WeakCallbackFlag& flag = countdown_flags_[mode];
  // Ends a series still running for this mode; otherwise two timers would lower the same number
  // and the countdown would run too fast.
  flag.Cancel();
  // The task is bound twice: to the flag, so that a restart or ResetLoginUi can stop this mode's
  // series alone, and to the form, so that no tick reaches a destroyed window. The -1 repeats it
  // without a fixed count.
  PostRepeatedTask(kThreadUI, flag.ToWeakCallback(ToWeakCallback([this, mode] { CountdownTick(mode); })),
                   kCountdownTickUs, -1);
}

void LoginForm::CountdownTick(LoginMode mode) {
  ui::Button* button = SendButton(mode);
  if (!button) return;
  // The number is shown before it is lowered, so a start value of 3 gives "3 s", "2 s" and "1 s",
  // and the fourth tick finds 0 and makes the button usable again.
  if (g_countdown[mode] < 1) {
    button->SetText(kSendCodeText);
    button->SetEnabled(true);
    return;
  }
  button->SetText(nbase::StringPrintf(kCountdownFormat, g_countdown[mode]));
  --g_countdown[mode];
}

// UIOnLoginCallback and UIOnLogout call these closures. They are bound weakly to the form, so one
// that is called after the form is gone does not touch it.
void LoginForm::RegisterLoginCallbacks() {
  LoginUiCallbacks* callbacks = LoginUiCallbacks::GetInstance();
  callbacks->on_login_result = ToWeakCallback([this](int code) { OnLoginResult(code); });
  callbacks->on_cancel_login = ToWeakCallback([this] { ResetLoginUi(); });
  callbacks->on_hide_window = ToWeakCallback([this] {
    // The handle is tested first because the window may already be destroyed while the form object
    // still exists.
    if (ui::IsWindow(GetHWND())) ShowWindow(false, false);
  });
  // Destroys the window directly instead of calling Close, since OnClose posts a DoLogout that
  // would end the program right after a successful login.
  callbacks->on_destroy_window = ToWeakCallback([this] { DestroyWindow(); });
  // Uses nothing of the form but is bound to it all the same, so it has to be called before
  // on_destroy_window.
  callbacks->on_show_main_window = ToWeakCallback([] { ShowMainForm(kMainFormClassName); });
}
