/*
 * Ties a window's life to its registry entry: Create registers before the toolkit makes the
 * window, and OnDestroy removes the entry. HandleMessage adds the shared rules for closing, Escape
 * and lost focus, then passes the message on to the toolkit.
 */
#include "ui/window/window_ex.h"

#include "ui/window/windows_manager.h"

namespace nim_comp {

WindowEx::WindowEx() = default;
WindowEx::~WindowEx() = default;

ui::WindowHandle WindowEx::Create(ui::WindowHandle parent, const std::wstring& window_name,
                                  ui::UINT style, ui::UINT ex_style, bool layered, const ui::UiRect& rc) {
  if (!RegisterSelf()) {
    // Runs the toolkit's end-of-life step by hand, as no window exists to trigger it; no member
    // may be touched afterwards.
    OnFinalMessage(0);
    return 0;
  }
  return ui::WindowImplBase::Create(parent, window_name, style, ex_style, layered, rc);
}

ui::LRESULT WindowEx::HandleMessage(ui::UINT uMsg, ui::WPARAM wParam, ui::LPARAM lParam) {
  if (uMsg == ui::WM_CLOSE && !IsWindowEnabled()) {
    // A modal box owns the window: closing it only brings it to the front.
    SetForeground();
    return 0;
  }
  if (uMsg == ui::WM_KILLFOCUS) {
    ResetHover();
  } else if (uMsg == ui::WM_KEYDOWN && wParam == ui::VK_ESCAPE) {
    bool handled = false;
    OnEsc(handled);
    if (!handled) Close(1);
  }
  return ui::WindowImplBase::HandleMessage(uMsg, wParam, lParam);
}

ui::LRESULT WindowEx::OnDestroy(ui::UINT, ui::WPARAM, ui::LPARAM, bool& bHandled) {
  // Done here and not in the destructor, where the derived GetWindowId override would no longer be
  // reachable.
  UnregisterSelf();
  bHandled = false;
  return 0;
}

void WindowEx::OnEsc(bool& handled) { handled = false; }

void WindowEx::ActivateWindow() {
  if (!ui::IsWindow(GetHWND())) return;
  if (IsMinimized()) {
    ShowWindowCmd(ui::SW_RESTORE);
    return;
  }
  if (!IsWindowVisible()) ShowWindowCmd(ui::SW_SHOW);
  SetForeground();
}

void WindowEx::SetCaptionText(const std::wstring& text) { SetWindowText(text); }

ui::UiPoint WindowEx::GetBottomRightPos() const {
  const ui::UiRect work = ui::GetWorkArea(GetHWND());
  const ui::UiRect rc = GetWindowRect();
  // With a work area ending at 1920 x 1040 and a 300 x 200 window this gives (1620, 840); the
  // window itself is not moved.
  return ui::UiPoint{work.right - rc.GetWidth(), work.bottom - rc.GetHeight()};
}

bool WindowEx::RegisterSelf() {
  return WindowsManager::GetInstance()->RegisterWindow(this, GetWindowClassName(), GetWindowId());
}

void WindowEx::UnregisterSelf() {
  WindowsManager::GetInstance()->UnregisterWindow(this, GetWindowClassName(), GetWindowId());
}

}  // namespace nim_comp
