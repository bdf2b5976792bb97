/*
 * Turns a skin file into a live window and gives derived windows first say over its messages.
 * OnCreate builds the control tree, attaches it, registers the message filter and the click
 * handler, and ends with InitWindow. Messages then enter through HandleMessage, which tries the
 * matching hook and falls back to Window. Button clicks bubble to the root and are told apart by
 * control name.
 */
#include "platform/ui/window/window_impl_base.h"

#include "platform/ui/core/global_manager.h"
#include "platform/ui/skin/skin_builder.h"

namespace ui {

bool WindowImplBase::OnCreate() {
  skin::SkinBuilder builder([this](const std::wstring& tag) { return CreateControl(tag); });
  std::wstring folder = GetSkinFolder();
  std::wstring file = folder.empty() ? GetSkinFile() : folder + L"/" + GetSkinFile();
  Box* root = builder.BuildWindow(file, this);
  // Nothing has been registered yet at this point, so a failed build leaves no filter or handler
  // to undo.
  if (!root) return false;
  AttachRoot(root);
  AddMessageFilter(this);
  root->AttachBubbledEvent(kEventClick, ToWeakCallback([this](EventArgs* msg) { return OnButtonClick(msg); }));
  // Runs last so that an override finds the control tree already attached.
  InitWindow();
  return true;
}

// Hears clicks through the root, so the sender's name decides; other names have no effect. An
// override must call this one to keep the four window buttons working.
bool WindowImplBase::OnButtonClick(EventArgs* msg) {
  if (!msg || !msg->pSender) return true;
  const std::wstring& name = msg->pSender->GetName();
  if (name == L"closebtn") Close(0);
  else if (name == L"minbtn") Minimize();
  else if (name == L"maxbtn") Maximize();
  else if (name == L"restorebtn") Restore();
  return true;
}

void WindowImplBase::OnFinalMessage(WindowHandle hWnd) {
  (void)hWnd;
  // No member may be touched after this line.
  delete this;
}

LRESULT WindowImplBase::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) {
  bool handled = false;
  LRESULT result = 0;
  switch (uMsg) {
    case WM_CLOSE: result = OnClose(uMsg, wParam, lParam, handled); break;
    case WM_DESTROY: result = OnDestroy(uMsg, wParam, lParam, handled); break;
    case WM_SIZE: result = OnSize(uMsg, wParam, lParam, handled); break;
    case WM_KEYDOWN: result = OnKeyDown(uMsg, wParam, lParam, handled); break;
    case WM_SETFOCUS: result = OnSetFocus(uMsg, wParam, lParam, handled); break;
    case WM_KILLFOCUS: result = OnKillFocus(uMsg, wParam, lParam, handled); break;
    case WM_MOUSEMOVE: result = OnMouseMove(uMsg, wParam, lParam, handled); break;
    case WM_LBUTTONDOWN: result = OnLButtonDown(uMsg, wParam, lParam, handled); break;
    case WM_LBUTTONUP: result = OnLButtonUp(uMsg, wParam, lParam, handled); break;
    default: break;
  }
  // The hook's result counts only if it set `handled`; otherwise it is dropped and Window decides,
  // as for messages without a hook.
  if (handled) return result;
  return Window::HandleMessage(uMsg, wParam, lParam);
}

LRESULT WindowImplBase::OnClose(UINT, WPARAM, LPARAM, bool& bHandled) {
  bHandled = false;
  return 0;
}
LRESULT WindowImplBase::OnDestroy(UINT, WPARAM, LPARAM, bool& bHandled) {
  bHandled = false;
  return 0;
}
LRESULT WindowImplBase::OnSize(UINT, WPARAM, LPARAM, bool& bHandled) {
  bHandled = false;
  return 0;
}
LRESULT WindowImplBase::OnKeyDown(UINT, WPARAM, LPARAM, bool& bHandled) {
  bHandled = false;
  return 0;
}
LRESULT WindowImplBase::OnSetFocus(UINT, WPARAM, LPARAM, bool& bHandled) {
  bHandled = false;
  return 0;
}
LRESULT WindowImplBase::OnKillFocus(UINT, WPARAM, LPARAM, bool& bHandled) {
  bHandled = false;
  return 0;
}
LRESULT WindowImplBase::OnMouseMove(UINT, WPARAM, LPARAM, bool& bHandled) {
  bHandled = false;
  return 0;
}
LRESULT WindowImplBase::OnLButtonDown(UINT, WPARAM, LPARAM, bool& bHandled) {
  bHandled = false;
  return 0;
}
LRESULT WindowImplBase::OnLButtonUp(UINT, WPARAM, LPARAM, bool& bHandled) {
  bHandled = false;
  return 0;
}

}  // namespace ui
