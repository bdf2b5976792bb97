#include "im/session/custom_layout.h"

#include <algorithm>
#include <climits>

#include "platform/ui/core/control.h"

namespace nim_comp {

ui::UiSize CustomLayout::ArrangeChild(const std::vector<ui::Control*>& items, ui::UiRect rc) {
  // The toolkit's tab box hides a page by its own visibility, which placing ignores: a
  // hidden page is placed like the shown one without being shown for a moment.
  ui::UiSize needed;
  for (ui::Control* page : items) {
    const ui::UiSize placed = PlacePage(page, rc);
    needed.cx = std::max(needed.cx, placed.cx);
    needed.cy = std::max(needed.cy, placed.cy);
  }
  return needed;
}

ui::UiSize CustomLayout::PlacePage(ui::Control* page, const ui::UiRect& rc) {
  const ui::UiRect& m = page->GetMargin();
  const ui::UiRect inner{rc.left + m.left, rc.top + m.top, rc.right - m.right, rc.bottom - m.bottom};
  const ui::UiSize available{inner.GetWidth(), inner.GetHeight()};
  ui::UiSize size = page->EstimateSize(available);
  const int room_width = std::max(0, available.cx);
  if (page->GetFixedWidth() == ui::DUI_LENGTH_AUTO && page->GetFixedHeight() == ui::DUI_LENGTH_AUTO &&
      page->GetMaxWidth() == INT_MAX && room_width < size.cx) {
    // Measured again as wide as the room. The room is in pixels already: scaling it for the
    // display again would make the page wider than the room it was measured for.
    page->SetFixedWidth(room_width, false, false);
    size = page->EstimateSize(available);
    page->SetFixedWidth(ui::DUI_LENGTH_AUTO, false, false);
  }
  int width = size.cx == ui::DUI_LENGTH_STRETCH ? room_width : size.cx;
  width = std::max(width, page->GetMinWidth());
  if (page->GetMaxWidth() >= 0) width = std::min(width, page->GetMaxWidth());
  int height = size.cy == ui::DUI_LENGTH_STRETCH ? std::max(0, available.cy) : size.cy;
  height = std::min(std::max(height, page->GetMinHeight()), page->GetMaxHeight());

  int left = inner.left;
  if (page->GetHorAlignType() == ui::HorAlignment::kRight) left = inner.right - width;
  else if (page->GetHorAlignType() == ui::HorAlignment::kCenter) left = inner.left + (inner.GetWidth() - width) / 2;
  int top = inner.top;
  if (page->GetVerAlignType() == ui::VerAlignment::kBottom) top = inner.bottom - height;
  else if (page->GetVerAlignType() == ui::VerAlignment::kCenter) top = inner.top + (inner.GetHeight() - height) / 2;
  page->SetPos(ui::UiRect{left, top, left + width, top + height});
  return {width, height};
}

}  // namespace nim_comp
