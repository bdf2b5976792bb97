/*
 * Swaps a box's children for its own hover look: they are hidden on mouse enter and shown again on
 * mouse leave. Enter and leave messages sent by children arrive here too, so both are checked
 * against the window's current hover control. While the box takes no mouse input, its mouse events
 * go to the parent instead.
 */
#include "ui/controls/custom_button_box.h"

#include "platform/ui/window/window.h"

namespace nim_comp {

void CustomButtonBox::HandleMessage(ui::EventArgs& msg) {
  using Base = ui::ButtonTemplate<ui::Box>;
  if (!IsMouseEnabled() && ui::IsMouseEvent(msg.Type)) {
    if (ui::Box* parent = GetParent()) {
      parent->HandleMessageTemplate(msg);
    } else {
      Base::HandleMessage(msg);
    }
    return;
  }
  if (msg.Type == ui::kEventMouseEnter) {
    if (msg.pSender != this && !HoverInside()) return;
    if (GetCount() == 0) return;
    SetChildrenVisible(false);
  } else if (msg.Type == ui::kEventMouseLeave) {
    // Moving between the box and its children is not leaving it.
    if (msg.pSender != this && HoverInside()) return;
    if (GetCount() == 0) return;
    SetChildrenVisible(true);
  }
  Base::HandleMessage(msg);
}

// Without a window or a hover control the answer is false, so a leave then brings the children
// back.
bool CustomButtonBox::HoverInside() const {
  ui::Window* window = GetWindow();
  ui::Control* hover = window ? window->GetHoverControl() : nullptr;
  return hover && hover->IsDescendantOf(this);
}

void CustomButtonBox::SetChildrenVisible(bool visible) {
  for (size_t i = 0; i < GetCount(); ++i) GetItemAt(i)->SetVisible(visible);
}

}  // namespace nim_comp
