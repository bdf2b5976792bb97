// nim_comp::CustomButtonBox: a clickable box whose children hide while the pointer is over
// it (so its own hover look shows) and come back when the pointer leaves.
#pragma once

#include "platform/ui/controls/button.h"
#include "platform/ui/core/box.h"

namespace nim_comp {

class CustomButtonBox : public ui::ButtonTemplate<ui::Box> {
 public:
  CustomButtonBox() = default;
  void HandleMessage(ui::EventArgs& msg) override;

 private:
  // True when the window's hover control is this box or lies inside it.
  bool HoverInside() const;
  void SetChildrenVisible(bool visible);
};

}  // namespace nim_comp
