#include "ui/controls/modal_box.h"

namespace nim_comp {

void ModalBox::Close(ui::UINT code) {
  ReleaseOwner();
  ui::WindowImplBase::Close(code);
}

ui::LRESULT ModalBox::OnDestroy(ui::UINT uMsg, ui::WPARAM wParam, ui::LPARAM lParam, bool& bHandled) {
  // A box destroyed without closing (its program is shutting down) must not leave its owner
  // locked.
  ReleaseOwner();
  return ui::WindowImplBase::OnDestroy(uMsg, wParam, lParam, bHandled);
}

void ModalBox::BeginModal(ui::WindowHandle owner) {
  if (owner) ui::EnableWindow(owner, false);
  CenterWindow();
  if (ui::IsWindow(GetHWND())) ShowWindowCmd(ui::SW_SHOWNORMAL);
}

void ModalBox::ReleaseOwner() {
  const ui::WindowHandle owner = ui::GetWindowOwner(GetHWND());
  if (!owner || ui::IsWindowEnabled(owner)) return;
  ui::EnableWindow(owner, true);
  ui::SetForegroundWindow(owner);
}

}  // namespace nim_comp
