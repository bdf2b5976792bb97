#include "platform/ui/controls/scroll_box.h"

#include <QScrollBar>

#include <algorithm>

#include "platform/ui/core/dpi.h"
#include "platform/ui/internal/qt_bridge.h"
#include "platform/ui/skin/attributes.h"
#include "platform/ui/window/window.h"

namespace ui {

namespace {
constexpr int kScrollBarWidth = 8;

}  // namespace

ScrollableBox::ScrollableBox(Layout* layout) : Box(layout ? layout : new VLayout) {
  auto* bar = new QScrollBar(Qt::Vertical, host());
  bar->hide();
  QObject::connect(bar, &QScrollBar::valueChanged, bar, [this](int value) {
    if (value != scroll_pos_.cy) SetScrollPosY(value);
  });
}

ScrollableBox::~ScrollableBox() = default;

std::wstring ScrollableBox::GetType() const { return L"ScrollableBox"; }

void ScrollableBox::SetAttribute(const std::wstring& name, const std::wstring& value) {
  if (name == L"vscrollbar") EnableScrollBar(skin::ParseBool(value));
  else if (name == L"scrollstep") SetScrollStep(skin::ParseInt(value, 30));
  else Box::SetAttribute(name, value);
}

void ScrollableBox::EnableScrollBar(bool enable) {
  scroll_bar_enabled_ = enable;
  Arrange();
}

UiSize ScrollableBox::ArrangeItems(const UiRect& inner) {
  view_height_ = inner.GetHeight();
  UiRect view = inner;
  UiSize content = layout_->AjustSizeByChild(items_, UiSize{view.GetWidth(), view.GetHeight()});
  const int bar = DpiManager::GetInstance()->ScaleInt(kScrollBarWidth);
  if (scroll_bar_enabled_ && content.cy > view.GetHeight()) {
    view.right = std::max(view.left, view.right - bar);
    content = layout_->AjustSizeByChild(items_, UiSize{view.GetWidth(), view.GetHeight()});
  }
  scroll_range_ = UiSize{0, std::max(0, content.cy - view.GetHeight())};
  scroll_pos_.cy = std::clamp(scroll_pos_.cy, 0, scroll_range_.cy);
  UiRect area{view.left, view.top - scroll_pos_.cy, view.right,
              view.top - scroll_pos_.cy + std::max(content.cy, view.GetHeight())};
  UiSize used = layout_->ArrangeChild(items_, area);
  UpdateScrollBar(inner);
  return used;
}

void ScrollableBox::UpdateScrollBar(const UiRect& inner) {
  QScrollBar* bar = internal::DirectChild<QScrollBar>(host());
  if (!bar) return;
  if (!scroll_bar_enabled_ || scroll_range_.cy <= 0) {
    bar->hide();
    return;
  }
  const int width = DpiManager::GetInstance()->ScaleInt(kScrollBarWidth);
  UiRect local = inner;
  local.Offset(-GetPos().left, -GetPos().top);
  bar->setGeometry(local.right - width, local.top, width, local.GetHeight());
  QSignalBlocker block(bar);
  bar->setRange(0, scroll_range_.cy);
  bar->setPageStep(std::max(1, inner.GetHeight()));
  bar->setSingleStep(scroll_step_);
  bar->setValue(scroll_pos_.cy);
  bar->show();
  bar->raise();
}

void ScrollableBox::SetScrollPos(UiSize pos) {
  int y = std::clamp(pos.cy, 0, scroll_range_.cy);
  if (y == scroll_pos_.cy) return;
  scroll_pos_.cy = y;
  UiRect inner = GetPos();
  inner.Deflate(layout_->GetPadding());
  ArrangeItems(inner);
  SendEvent(kEventScrollChange, 0, scroll_pos_.cy);
}

void ScrollableBox::PageUp() { SetScrollPosY(scroll_pos_.cy - std::max(1, view_height_)); }
void ScrollableBox::PageDown() { SetScrollPosY(scroll_pos_.cy + std::max(1, view_height_)); }

void ScrollableBox::EndDown(bool arrange, bool with_animation) {
  (void)with_animation;
  if (arrange && GetWindow()) GetWindow()->ArrangeNow();
  SetScrollPosY(scroll_range_.cy);
}

void ScrollableBox::EnsureVisible(Control* child) {
  if (!child || !child->IsDescendantOf(this)) return;
  if (GetWindow()) GetWindow()->ArrangeNow();
  UiRect inner = GetPos();
  inner.Deflate(layout_->GetPadding());
  const UiRect& rc = child->GetPos();
  if (rc.top < inner.top) SetScrollPosY(scroll_pos_.cy - (inner.top - rc.top));
  else if (rc.bottom > inner.bottom) SetScrollPosY(scroll_pos_.cy + (rc.bottom - inner.bottom));
}

void ScrollableBox::HandleMessage(EventArgs& msg) {
  if (msg.Type == kEventMouseScrollWheel && scroll_range_.cy > 0) {
    int delta = static_cast<short>((msg.wParam >> 16) & 0xFFFF);
    if (delta > 0) LineUp();
    else if (delta < 0) LineDown();
    return;
  }
  Box::HandleMessage(msg);
}

Control* ScrollableBox::FindControlAt(const UiPoint& pt) {
  // Children scrolled out of the box are not under the mouse even where their rectangle is.
  if (!GetPos().IsPointIn(pt)) return nullptr;
  return Box::FindControlAt(pt);
}

}  // namespace ui
