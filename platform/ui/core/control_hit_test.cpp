// Whether a point is on a control, as the window routes the mouse: a control with round
// corners is hit only inside its rounded shape, the pixels it paints.
#include "platform/ui/core/box.h"
#include "platform/ui/core/control.h"
#include "platform/ui/internal/rounded_shape.h"

namespace ui {

bool Control::HitTest(const UiPoint& pt) const {
  if (!pos_.IsPointIn(pt)) return false;
  if (border_round_.cx <= 0 && border_round_.cy <= 0) return true;
  return internal::RoundedShapeContains(QSize(pos_.GetWidth(), pos_.GetHeight()), border_round_,
                                        QPoint(pt.x - pos_.left, pt.y - pos_.top));
}

bool Control::HitTestWithAncestors(const UiPoint& pt) const {
  for (const Control* c = this; c; c = c->GetParent()) {
    if (!c->HitTest(pt)) return false;
  }
  return true;
}

}  // namespace ui
