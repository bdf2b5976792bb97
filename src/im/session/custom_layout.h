// nim_comp::CustomLayout: the layout of the private-chat window's tab box (skin tag
// "CustomTabBox"), which stacks one conversation per page in the same place. It places every
// page, the hidden ones too, so that switching pages needs no new layout pass. Each page is
// placed by the rules of a floating child: its size within the room its margins leave (an
// auto-sized page wider than the room is measured again at the room's width), clamped to its
// minimum and maximum, then aligned. UI thread only.
#pragma once

#include <vector>

#include "platform/ui/core/layout.h"

namespace nim_comp {

class CustomLayout : public ui::Layout {
 public:
  // The needed size: the largest placed width and height (0 by 0 without pages).
  ui::UiSize ArrangeChild(const std::vector<ui::Control*>& items, ui::UiRect rc) override;

  // Places one page in `rc`; the size it got.
  static ui::UiSize PlacePage(ui::Control* page, const ui::UiRect& rc);
};

}  // namespace nim_comp
