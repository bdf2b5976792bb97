/*
 * Builds a notice window, fills it and lets it run on its own: ShowToast creates it, sets text and
 * timer, then centres and shows it. The timer, the close button, Escape and a double click all end
 * in Close(1). The close button is visible only while the pointer is over the toast, which
 * HandleMessage tracks.
 */
#include "ui/toast/toast.h"

#include "app/threads.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/controls/rich_edit.h"
#include "ui/controls/fit_text_height.h"

namespace nim_comp {

void Toast::ShowToast(const std::wstring& content, int duration, ui::WindowHandle owner) {
  auto* toast = new Toast;
  if (!toast->Create(owner, L"", ui::UI_WNDSTYLE_DIALOG, 0, true, {})) return;  // gone itself
  toast->SetContent(content);
  toast->SetDuration(duration);
  toast->CenterWindow();
  if (ui::IsWindow(toast->GetHWND())) toast->ShowWindowCmd(ui::SW_SHOWNORMAL);
  toast->SetTopMost(true);
}

ui::LRESULT Toast::HandleMessage(ui::UINT uMsg, ui::WPARAM wParam, ui::LPARAM lParam) {
  if ((uMsg == ui::WM_MOUSEMOVE || uMsg == ui::WM_NCMOUSEMOVE) && lParam != -1) {
    if (close_btn_ && !close_btn_->IsOwnVisible()) close_btn_->SetVisible(true);
  } else if (uMsg == ui::WM_MOUSELEAVE || uMsg == ui::WM_NCMOUSELEAVE) {
    // Leaving onto a child widget is not leaving the toast.
    ui::UiRect inner = GetClientRect();
    // One pixel is taken off each side so that a pointer resting on the outermost edge, such as x
    // = 0, already counts as outside.
    inner.left += 1;
    inner.top += 1;
    inner.right -= 1;
    inner.bottom -= 1;
    if (!inner.IsPointIn(GetCursorPosInClient()) && close_btn_) close_btn_->SetVisible(false);
  } else if ((uMsg == ui::WM_KEYDOWN && wParam == ui::VK_ESCAPE) ||
             uMsg == ui::WM_LBUTTONDBLCLK || uMsg == ui::WM_NCLBUTTONDBLCLK) {
    Close(1);
  }
  return ui::WindowImplBase::HandleMessage(uMsg, wParam, lParam);
}

void Toast::InitWindow() {
  GetRoot()->AttachBubbledEvent(ui::kEventClick,
                                ToWeakCallback([this](ui::EventArgs* msg) { return OnClicked(msg); }));
  // A control that the skin lacks, or has as another type, becomes null here, hence the null
  // checks elsewhere.
  content_ = dynamic_cast<ui::RichEdit*>(FindControl(L"content"));
  close_btn_ = dynamic_cast<ui::Button*>(FindControl(L"close_btn"));
}

void Toast::SetContent(const std::wstring& content) {
  if (!content_) return;
  content_->SetText(content);
  FitRichEditHeight(content_);
}

void Toast::SetDuration(int duration) {
  if (duration <= 0) return;
  // Widened before multiplying: 3,000,000 ms gives 3,000,000,000, too much for a 32-bit int. A
  // second call does not cancel the first timer, so the earliest one closes the toast.
  PostDelayedTask(kThreadUI, ToWeakCallback([this] { Close(1); }),
                  static_cast<int64_t>(duration) * 1000);
}

bool Toast::OnClicked(ui::EventArgs* msg) {
  if (msg->pSender->GetName() == L"close_btn") Close(1);
  return true;
}

}  // namespace nim_comp
