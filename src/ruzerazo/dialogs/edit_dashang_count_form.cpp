/*
 * Asks for a gift count in a small window and passes it on as text. ShowForm opens the window or
 * brings the open one forward, OnTextChanged trims the edit while the user types, and Confirm
 * parses what is left. The trimming limits only the length and a lone zero, so Confirm still has
 * to reject letters, signs and zeros.
 */
#include "ruzerazo/dialogs/edit_dashang_count_form.h"

#include <sstream>

#include "api/toast.h"
#include "app/text_util.h"
#include "platform/base/string_util.h"
#include "ruzerazo/dialogs/dialog_names.h"
#include "ui/window/windows_manager.h"

namespace {

namespace names = dialog_names;

// Caption, system menu, sizing frame, minimise box.
constexpr ui::UINT kCountFormStyle = 0x00CE0000;
constexpr int kCountWidth = 5;  // five digits: 99999 at most
constexpr wchar_t kNotACount[] = L"请输入正确的打赏个数！";
constexpr wchar_t kNoCount[] = L"请输入打赏个数！";

}  // namespace

void EditDashangCountForm::ShowForm(ui::WindowHandle parent, CountCallback callback) {
  // Both keys are kClassName because GetWindowClassName and GetWindowId both return it; the lookup
  // for an open window relies on that.
  auto* open = dynamic_cast<EditDashangCountForm*>(
      nim_comp::WindowsManager::GetInstance()->GetWindow(kClassName, kClassName));
  if (open) {
    if (ui::IsWindow(open->GetHWND())) open->ShowWindowCmd(ui::SW_SHOWNORMAL);
    ui::SetForegroundWindow(open->GetHWND());
    return;
  }
  auto* form = new EditDashangCountForm;
  if (!form->Create(parent, kClassName, kCountFormStyle, 0, true, {})) return;
  form->CenterWindow();
  if (ui::IsWindow(form->GetHWND())) form->ShowWindowCmd(ui::SW_SHOWNORMAL);
  // Stored only after the window was created; nothing in InitWindow needs it, and Confirm tests
  // for an empty callback.
  form->count_callback_ = std::move(callback);
}

std::wstring EditDashangCountForm::GetSkinFolder() { return names::kSkinFolder; }
std::wstring EditDashangCountForm::GetSkinFile() { return names::kCountFormSkin; }

void EditDashangCountForm::InitWindow() {
  GetRoot()->AttachBubbledEvent(ui::kEventClick, ToWeakCallback([this](ui::EventArgs* e) { return OnClick(e); }));
  GetRoot()->AttachBubbledEvent(ui::kEventTextChange,
                                ToWeakCallback([this](ui::EventArgs* e) { return OnTextChanged(e); }));
  edit_ = dynamic_cast<ui::RichEdit*>(FindControl(names::kCountEdit));
}

bool EditDashangCountForm::OnTextChanged(ui::EventArgs* args) {
  if (!edit_ || !args || args->pSender != edit_) return true;
  const std::wstring text = edit_->GetText();
  // Erases a lone 0, so a typed count cannot start with it. A pasted "05" is kept, and Confirm
  // reads it as 5.
  const std::wstring kept = text == L"0" ? L"" : TruncateToWidth(text, kCountWidth);
  // Written back only when something changed. If that raises another text change, the second pass
  // finds the text already trimmed and stops.
  if (kept != text) edit_->SetText(kept);
  return true;
}

bool EditDashangCountForm::OnClick(ui::EventArgs* args) {
  if (args && args->pSender && args->pSender->GetName() == names::kCountConfirm) Confirm();
  return true;
}

void EditDashangCountForm::Confirm() {
  const std::string text = edit_ ? nbase::WideToUTF8(edit_->GetText()) : std::string();
  std::istringstream in(text);
  int count = 0;
  char more = 0;
  // Reading a character after the number finds leftovers: "7a" and "1.5" are refused, while "7 "
  // passes because whitespace is skipped. Empty text goes on to the next check, which has its own
  // message.
  if (!text.empty() && (!(in >> count) || (in >> more))) {
    PostToast(kNotACount);
    return;
  }
  // Also catches numbers that parse but are not above zero, such as "-3" or "00".
  if (text.empty() || count <= 0) {
    PostToast(kNoCount);
    return;
  }
  // The number read goes on, not the text: " 7" or "+7" would reach the service as another
  // count than the one confirmed here.
  if (count_callback_) count_callback_(std::to_string(count));
  Close(names::kCloseCodeDialog);
}
