// The common part of the program's small modal boxes (message box, quit box): they disable
// their owner while open and give it back its input when they close.
#pragma once

#include "platform/ui/window/window_impl_base.h"

namespace nim_comp {

class ModalBox : public ui::WindowImplBase {
 public:
  // Re-enables and focuses the owner, then closes.
  void Close(ui::UINT code = 0) override;
  ui::LRESULT OnDestroy(ui::UINT uMsg, ui::WPARAM wParam, ui::LPARAM lParam, bool& bHandled) override;

 protected:
  // Disables the owner, centres the box (over the owner, or on the screen) and shows it.
  void BeginModal(ui::WindowHandle owner);

 private:
  void ReleaseOwner();
};

}  // namespace nim_comp
