/*
 * Lets the user type a room password and reports a match. InitWindow attaches the click and
 * text-change handlers and finds the controls; a change in the password edit enables or disables
 * the confirm button, and Confirm compares the text with expected_password_. A mismatch shows a
 * hint and leaves the window open, a match closes it and posts the callback. The expected password
 * has to be set before the user confirms.
 */
#include "ruzerazo/dialogs/ruzerazo_pwd_form.h"

#include "app/threads.h"
#include "ruzerazo/dialogs/dialog_names.h"
#include "ruzerazo/dialogs/password_check.h"

namespace names = dialog_names;

RuzeRazoPwdForm::RuzeRazoPwdForm(ResultCallback callback) : result_callback_(std::move(callback)) {}

std::wstring RuzeRazoPwdForm::GetWindowClassName() const { return kClassName; }
std::wstring RuzeRazoPwdForm::GetWindowId() const { return kClassName; }
std::wstring RuzeRazoPwdForm::GetSkinFolder() { return names::kSkinFolder; }
std::wstring RuzeRazoPwdForm::GetSkinFile() { return names::kPwdFormSkin; }
ui::UINT RuzeRazoPwdForm::GetClassStyle() const { return ui::CS_HREDRAW | ui::CS_VREDRAW | ui::CS_DBLCLKS; }

void RuzeRazoPwdForm::InitWindow() {
  GetRoot()->AttachBubbledEvent(ui::kEventClick,
                                ToWeakCallback([this](ui::EventArgs* e) { return OnClick(e); }));
  GetRoot()->AttachBubbledEvent(ui::kEventTextChange,
                                ToWeakCallback([this](ui::EventArgs* e) { return OnTextChanged(e); }));
  password_edit_ = dynamic_cast<ui::RichEdit*>(FindControl(names::kPasswordEdit));
  confirm_button_ = dynamic_cast<ui::Button*>(FindControl(names::kConfirmButton));
  hint_label_ = dynamic_cast<ui::Label*>(FindControl(names::kHintLabel));
  // The limit is the same constant PasswordLongEnough uses as its minimum, so typing enables the
  // confirm button at exactly that length.
  if (password_edit_) password_edit_->SetLimitText(names::kPasswordLength);
  if (confirm_button_) confirm_button_->SetText(names::kConfirmText);
}

void RuzeRazoPwdForm::OnEsc(bool& handled) {
  handled = true;
  Close(names::kCloseCodeDialog);
}

bool RuzeRazoPwdForm::OnClick(ui::EventArgs* args) {
  const std::wstring name = args && args->pSender ? args->pSender->GetName() : L"";
  if (name == names::kConfirmButton) {
    Confirm();
  } else if (name == names::kCancelButton) {
    Close(names::kCloseCodeDialog);
  }
  // "closebtn" is the toolkit's own close.
  return true;
}

bool RuzeRazoPwdForm::OnTextChanged(ui::EventArgs* args) {
  // Changes may bubble up from other controls too. The null test is separate because a null sender
  // would equal a null password_edit_.
  if (!args || args->pSender != password_edit_ || !password_edit_) return true;
  const bool enough = PasswordLongEnough(password_edit_->GetTextLength());
  if (confirm_button_) confirm_button_->SetEnabled(enough);
  if (enough) {
    if (hint_label_) hint_label_->SetVisible(false);
  } else {
    ShowHint(names::kHintFourDigits);
  }
  return true;
}

void RuzeRazoPwdForm::Confirm() {
  if (!password_edit_) return;
  if (!PasswordMatches(password_edit_->GetUTF8Text(), expected_password_)) {
    ShowHint(names::kHintWrongPassword);
    return;
  }
  Close(names::kCloseCodeDialog);
  if (result_callback_) {
    // The task owns a copy of the callback and no pointer to the window, so it still runs once the
    // closed window is destroyed; a weakly bound task would be dropped.
    PostTask(kThreadUI, [callback = result_callback_] { callback(kCheckPassed); });
  }
}

void RuzeRazoPwdForm::ShowHint(const std::wstring& text) {
  if (!hint_label_) return;
  hint_label_->SetText(text);
  hint_label_->SetStateTextColor(ui::kControlStateNormal, names::kHintColor);
  hint_label_->SetVisible(true);
}
