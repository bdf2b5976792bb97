/*
 * Asks how to quit and posts the answer to the caller together with the chosen way. InitWindow
 * finds the options and preselects one from the global config, after which the options' events
 * update choice_. The buttons and Escape end in EndQuitBox, which fixes the answer and its choice
 * before closing. OnDestroy then delivers both.
 */
#include "ui/quit_box/quit_box.h"

#include "app/app_constants.h"
#include "app/config/settings.h"
#include "app/threads.h"
#include "platform/ui/controls/option.h"

namespace {
// These words are written to the config and compared again in RestoreQuitType, so changing one
// orphans the choices already stored.
constexpr wchar_t kMiniSize[] = L"mini_size";
constexpr wchar_t kExit[] = L"exit";
constexpr wchar_t kLeave[] = L"leave";
}  // namespace

const wchar_t* QuitTypeText(QuitType type) {
  switch (type) {
    case kQuitMinimize: return kMiniSize;
    case kQuitExit: return kExit;
    case kQuitLeave: return kLeave;
  }
  return kLeave;
}

void QuitBox::ShowQuitBox(QuitBoxCallback callback, ui::WindowHandle owner, bool show_exit) {
  auto* box = new QuitBox(show_exit);
  if (!box->Create(owner, L"", ui::UI_WNDSTYLE_DIALOG, 0, true, {})) return;  // gone itself
  box->ShowModal(owner, std::move(callback));
}

QuitBox::QuitBox(bool show_exit) : show_exit_(show_exit) {}

ui::LRESULT QuitBox::HandleMessage(ui::UINT uMsg, ui::WPARAM wParam, ui::LPARAM lParam) {
  // Escape is taken before the base class sees it; OnEsc reports it as handled, so the message
  // ends here.
  if (uMsg == ui::WM_KEYDOWN && wParam == ui::VK_ESCAPE) {
    bool handled = false;
    OnEsc(handled);
    if (handled) return 0;
  }
  return nim_comp::ModalBox::HandleMessage(uMsg, wParam, lParam);
}

ui::LRESULT QuitBox::OnDestroy(ui::UINT uMsg, ui::WPARAM wParam, ui::LPARAM lParam, bool& bHandled) {
  // The answer leaves once the box is gone; a box that goes without one was cancelled.
  if (callback_) {
    // With an answer the choice is the one fixed at that moment, otherwise the one currently
    // selected. Both are copied, since the box may be gone when the closure runs.
    PostTask(kThreadUI, [callback = std::move(callback_), ret = answer_.value_or(kQuitBoxNo),
                         choice = answer_ ? answer_choice_ : choice_] { callback(ret, choice); });
    callback_ = nullptr;
  }
  return nim_comp::ModalBox::OnDestroy(uMsg, wParam, lParam, bHandled);
}

void QuitBox::InitWindow() {
  ui::Box* root = GetRoot();
  root->AttachBubbledEvent(ui::kEventClick,
                           ToWeakCallback([this](ui::EventArgs* msg) { return OnClicked(msg); }));
  auto on_selected = ToWeakCallback([this](ui::EventArgs* msg) { return OnSelected(msg); });
  root->AttachBubbledEvent(ui::kEventSelect, on_selected);
  root->AttachBubbledEvent(ui::kEventUnSelect, on_selected);
  minimize_ = dynamic_cast<ui::Option*>(FindControl(L"minimize"));
  leave_ = dynamic_cast<ui::Option*>(FindControl(L"leave"));
  exit_ = dynamic_cast<ui::Option*>(FindControl(L"exit"));
  if (!show_exit_ && exit_) exit_->SetVisible(false);
  // Must follow the lookups and the hiding above, as it selects through these pointers.
  RestoreQuitType();
}

void QuitBox::ShowModal(ui::WindowHandle owner, QuitBoxCallback callback) {
  callback_ = std::move(callback);
  BeginModal(owner);
}

// An empty or unknown stored word means exit when that option is shown, otherwise leave. For
// example, a stored "exit" with show_exit_ false selects leave and overwrites the config at once,
// even if the user then cancels.
void QuitBox::RestoreQuitType() {
  const std::wstring stored = ReadGlobalConfig(app_names::kQuitType);
  ui::Option* selected = nullptr;
  if (stored == kMiniSize) {
    selected = minimize_;
    choice_ = kQuitMinimize;
  } else if (stored != kLeave && show_exit_) {
    selected = exit_;
    choice_ = kQuitExit;
  } else {
    selected = leave_;
    choice_ = kQuitLeave;
    if (!show_exit_) WriteGlobalConfig(app_names::kQuitType, kLeave);
  }
  // choice_ is already set above, so it is right even when the option's control is missing.
  if (selected) selected->Selected(true, false);
}

bool QuitBox::OnSelected(ui::EventArgs* msg) {
  const std::wstring& name = msg->pSender->GetName();
  if (name == L"minimize") choice_ = kQuitMinimize;
  else if (name == L"exit") choice_ = kQuitExit;
  else if (name == L"leave") choice_ = kQuitLeave;
  return true;
}

bool QuitBox::OnClicked(ui::EventArgs* msg) {
  const std::wstring& name = msg->pSender->GetName();
  if (name == L"btn_yes") {
    // Stored on yes only, so cancelling does not save a changed selection.
    WriteGlobalConfig(app_names::kQuitType, QuitTypeText(choice_));
    EndQuitBox(kQuitBoxYes);
  } else if (name == L"btn_no" || name == L"closebtn") {
    EndQuitBox(kQuitBoxNo);
  }
  return true;
}

void QuitBox::OnEsc(bool& handled) {
  handled = true;
  EndQuitBox(kQuitBoxNo);
}

void QuitBox::EndQuitBox(QuitBoxRet ret) {
  // Only the first answer counts, and a selection event arriving while the box closes can no
  // longer alter the delivered choice.
  if (!answer_) {
    answer_ = ret;
    answer_choice_ = choice_;  // as it was at the answer
  }
  Close(0);
}
