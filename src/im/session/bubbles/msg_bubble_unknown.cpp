#include "im/session/bubbles/msg_bubble_unknown.h"

#include "platform/ui/core/global_manager.h"

namespace nim_comp {

void MsgBubbleUnknown::SetupControls(bool on_right) {
  MsgBubbleItem::SetupControls(on_right);
  ui::Box* box = bubble_box();
  if (!box) return;
  auto* content = new ui::HBox;
  ui::GlobalManager::FillBox(content, on_right ? bubble_names::kUnknownRightSkin : bubble_names::kUnknownLeftSkin);
  box->Add(content);
}

}  // namespace nim_comp
