/*
 * Shows a box with up to two buttons and carries the answer back to the caller. ShowMsgBox creates
 * the window, fills it in and makes it modal. A click reaches OnClicked through the root,
 * EndMsgBox records the answer and closes, and OnDestroy posts the callback. The setters skip
 * controls that InitWindow has not found.
 */
#include "ui/msgbox/msgbox.h"

#include "app/threads.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/controls/label.h"
#include "platform/ui/controls/rich_edit.h"
#include "ui/controls/fit_text_height.h"

void ShowMsgBox(ui::WindowHandle owner, const std::wstring& content, const std::wstring& title,
                const std::wstring& yes, const std::wstring& no, MsgboxCallback callback) {
  auto* box = new MsgBox;
  // After a failed Create the pointer must be neither used nor deleted, and the callback is not
  // called.
  if (!box->Create(owner, L"", ui::UI_WNDSTYLE_DIALOG, 0, true, {})) return;  // gone itself
  box->SetTitle(title);
  box->SetContent(content);
  box->SetButton(yes, no);
  box->ShowModal(owner, std::move(callback));
  box->SetTopMost(true);
}

void MsgBox::InitWindow() {
  GetRoot()->AttachBubbledEvent(ui::kEventClick,
                                ToWeakCallback([this](ui::EventArgs* msg) { return OnClicked(msg); }));
  title_ = dynamic_cast<ui::Label*>(FindControl(L"title"));
  content_ = dynamic_cast<ui::RichEdit*>(FindControl(L"content"));
  btn_yes_ = dynamic_cast<ui::Button*>(FindControl(L"btn_yes"));
  btn_no_ = dynamic_cast<ui::Button*>(FindControl(L"btn_no"));
}

void MsgBox::SetTitle(const std::wstring& title) {
  if (title_) title_->SetText(title);
  SetWindowText(title);
}

void MsgBox::SetContent(const std::wstring& content) {
  if (!content_) return;
  content_->SetText(content);
  // Fitted after the text is set, as the height depends on it.
  nim_comp::FitRichEditHeight(content_);
}

void MsgBox::SetButton(const std::wstring& yes, const std::wstring& no) {
  if (btn_yes_) {
    btn_yes_->SetVisible(!yes.empty());
    if (!yes.empty()) {
      btn_yes_->SetText(yes);
      btn_yes_->SetFocus();
    }
  }
  if (btn_no_) {
    btn_no_->SetVisible(!no.empty());
    if (!no.empty()) {
      btn_no_->SetText(no);
      // Yes has the first claim on the focus; this button gets it only when yes is hidden.
      if (yes.empty()) btn_no_->SetFocus();
    }
  }
}

void MsgBox::ShowModal(ui::WindowHandle owner, MsgboxCallback callback) {
  callback_ = std::move(callback);
  BeginModal(owner);
}

bool MsgBox::OnClicked(ui::EventArgs* msg) {
  const std::wstring& name = msg->pSender->GetName();
  if (name == L"btn_yes") {
    EndMsgBox(MB_YES);
  } else if (name == L"btn_no" || name == L"closebtn") {
    EndMsgBox(MB_NO);
  }
  return true;
}

void MsgBox::EndMsgBox(MsgBoxRet ret) {
  // The first answer stands: after a yes, a later call with MB_NO changes nothing.
  if (!answer_) answer_ = ret;
  Close(0);
}

ui::LRESULT MsgBox::OnDestroy(ui::UINT uMsg, ui::WPARAM wParam, ui::LPARAM lParam, bool& bHandled) {
  // The answer leaves once the box is gone; a box that goes without one answered "no".
  if (callback_) {
    // The closure takes the callback and the answer with it, because the box may no longer exist
    // when it runs.
    PostTask(kThreadUI, [callback = std::move(callback_), ret = answer_.value_or(MB_NO)] { callback(ret); });
    // A moved-from function may still hold something, so it is emptied to keep the answer from
    // being posted twice.
    callback_ = nullptr;
  }
  return nim_comp::ModalBox::OnDestroy(uMsg, wParam, lParam, bHandled);
}
