#include "platform/ui/core/box.h"

#include <algorithm>

#include "platform/ui/internal/qt_bridge.h"
#include "platform/ui/window/window.h"

namespace ui {

Box::Box(Layout* layout) : layout_(layout ? layout : new Layout) {
  priv()->box = this;
  layout_->SetOwner(this);
  // No widget of its own until it needs one: its nearest ancestor's widget paints it.
}

Box::~Box() {
  // Children first: their widgets are children of this box's widget.
  DeleteItems();
  priv()->box = nullptr;
}

void Box::DeleteItems() {
  std::vector<Control*> items;
  items.swap(items_);
  for (Control* item : items) {
    if (auto_destroy_) {
      delete item;
    } else {
      item->SetWindow(nullptr, nullptr, false);
    }
  }
}

std::wstring Box::GetType() const { return L"Box"; }

void Box::SetWindow(Window* window, Box* parent, bool init) {
  Control::SetWindow(window, parent, false);
  for (Control* item : items_) item->SetWindow(window, this, init);
  if (init && window && !IsInited()) Init();
}

void Box::ForgetWindow() {
  Control::ForgetWindow();
  for (Control* item : items_) item->ForgetWindow();
}

void Box::SetAttribute(const std::wstring& name, const std::wstring& value) {
  if (layout_->SetAttribute(name, value)) return;
  if (name == L"mousechild") {
    SetMouseChildEnabled(value == L"true" || value == L"1");
    return;
  }
  Control::SetAttribute(name, value);
}

void Box::SetPos(UiRect rc) {
  placed_before_show_ = false;
  // The arrangement below syncs each child's widgets at its new place.
  PlaceLeavingInside(rc);
  if (placed_before_show_) {
    placed_before_show_ = false;
    return;
  }
  UiRect inner = GetPos();
  inner.Deflate(layout_->GetPadding());
  ArrangeItems(inner);
}

void Box::OnLeavingPark() {
  UiRect inner = GetPos();
  inner.Deflate(layout_->GetPadding());
  ArrangeItems(inner);
  placed_before_show_ = true;
}

UiSize Box::ArrangeItems(const UiRect& inner) { return layout_->ArrangeChild(items_, inner); }

UiSize Box::EstimateContentSize(UiSize available) {
  const UiRect& padding = layout_->GetPadding();
  UiSize room{std::max(0, available.cx - padding.left - padding.right),
              std::max(0, available.cy - padding.top - padding.bottom)};
  UiSize size = layout_->AjustSizeByChild(items_, room);
  size.cx += padding.left + padding.right;
  size.cy += padding.top + padding.bottom;
  UiSize image = Control::EstimateContentSize(available);
  size.cx = std::max(size.cx, image.cx);
  size.cy = std::max(size.cy, image.cy);
  return size;
}

void Box::SetVisible(bool visible) {
  Control::SetVisible(visible);
  for (Control* item : items_) item->OnVisibilityChanged();
}

void Box::SetEnabled(bool enabled) {
  Control::SetEnabled(enabled);
  for (Control* item : items_) item->Invalidate();
}

void Box::ReSetLayout(Layout* layout) {
  layout_.reset(layout ? layout : new Layout);
  layout_->SetOwner(this);
  Arrange();
}

bool Box::Add(Control* control) { return AddAt(control, items_.size()); }

bool Box::AddAt(Control* control, size_t index) {
  if (!control || control == this) return false;
  if (index > items_.size()) index = items_.size();
  items_.insert(items_.begin() + static_cast<long>(index), control);
  control->SetWindow(window_, this, true);
  // Appended to a box with a widget, its widgets are on top already; in a widgetless box they
  // may have to go below those of what follows the box.
  if (index + 1 < items_.size() || !priv()->host) StackInserted(index);
  Arrange();
  return true;
}

Control* Box::DetachAt(size_t index) {
  if (index >= items_.size()) return nullptr;
  Control* control = items_[index];
  items_.erase(items_.begin() + static_cast<long>(index));
  if (window_) window_->OnControlRemoved(control);
  Arrange();
  return control;
}

bool Box::Remove(Control* control) {
  int index = GetItemIndex(control);
  if (index < 0) return false;
  return RemoveAt(static_cast<size_t>(index));
}

bool Box::RemoveAt(size_t index) {
  Control* control = DetachAt(index);
  if (!control) return false;
  if (taking_) {
    control->LeaveTree();
  } else if (auto_destroy_) {
    delete control;
  } else {
    control->SetWindow(nullptr, nullptr, false);
  }
  return true;
}

std::unique_ptr<Control> Box::TakeAt(size_t index) {
  Control* control = GetItemAt(index);
  if (!control) return nullptr;
  // RemoveAt keeps what the kinds of box know of their children (rows, selection) up to date.
  taking_ = true;
  const bool removed = RemoveAt(index);
  taking_ = false;
  return removed ? std::unique_ptr<Control>(control) : nullptr;
}

void Box::RemoveAll() {
  while (!items_.empty()) RemoveAt(items_.size() - 1);
}

QWidget* Box::ChildWidgetParent() const { return priv()->host.data(); }

Control* Box::GetItemAt(size_t index) const { return index < items_.size() ? items_[index] : nullptr; }

int Box::GetItemIndex(Control* control) const {
  auto it = std::find(items_.begin(), items_.end(), control);
  return it == items_.end() ? -1 : static_cast<int>(it - items_.begin());
}

bool Box::SetItemIndex(Control* control, size_t index) {
  int current = GetItemIndex(control);
  if (current < 0 || index >= items_.size()) return false;
  items_.erase(items_.begin() + current);
  items_.insert(items_.begin() + static_cast<long>(index), control);
  StackChildWidgets();
  OnItemsReordered();
  Arrange();
  return true;
}

namespace {

// Calls `each` with the widgets that `control` and its widgetless descendants hold in `home`,
// in their order (later ones above).
template <class Each>
void ForEachWidgetIn(Control* control, QWidget* home, Each&& each) {
  if (QWidget* own = control->priv()->host.data()) {
    if (own->parentWidget() == home) each(own);
    return;
  }
  if (auto* box = dynamic_cast<Box*>(control)) {
    for (Control* item : box->GetItems()) ForEachWidgetIn(item, home, each);
  }
}

// The first widget in `home` held by what follows `control` in painting order (its later
// siblings, then its widgetless parent's later siblings, and so on), or null.
QWidget* NextWidgetAfter(Control* control, QWidget* home) {
  for (Control* c = control; c->GetParent(); c = c->GetParent()) {
    Box* parent = c->GetParent();
    const std::vector<Control*>& items = parent->GetItems();
    auto it = std::find(items.begin(), items.end(), c);
    if (it == items.end()) return nullptr;
    for (++it; it != items.end(); ++it) {
      QWidget* found = nullptr;
      ForEachWidgetIn(*it, home, [&found](QWidget* w) {
        if (!found) found = w;
      });
      if (found) return found;
    }
    if (parent->priv()->host) return nullptr;
  }
  return nullptr;
}

}  // namespace

void Box::StackInserted(size_t index) {
  // Just under the next widget: restacking every child for one insertion made a list that
  // grows at the top (history pages) pay for all its rows at each new one. The widgets inside a
  // widgetless child (and those of a child of a widgetless box) live among an ancestor's
  // widgets, under what follows them there.
  Control* item = items_[index];
  QWidget* home = internal::ChildrenPainter(this);
  if (!home) return;
  QWidget* next = NextWidgetAfter(item, home);
  ForEachWidgetIn(item, home, [next](QWidget* w) {
    if (next) w->stackUnder(next);
    else w->raise();
  });
  // Stand-ins keep the children's order too (tools list controls in it): those after the new
  // one's go after it again.
  QObject* shadow = item->priv()->shadow.data();
  if (!shadow || index + 1 >= items_.size()) return;
  QObject* holder = shadow->parent();
  for (size_t i = index + 1; i < items_.size(); ++i) {
    QObject* later = items_[i]->priv()->shadow.data();
    if (later && later->parent() == holder) {
      later->setParent(nullptr);
      later->setParent(holder);
    }
  }
}

void Box::StackChildWidgets() {
  // Later children paint above earlier ones.
  QWidget* home = internal::ChildrenPainter(this);
  if (!home) return;
  QWidget* next = priv()->host ? nullptr : NextWidgetAfter(this, home);
  for (Control* item : items_) {
    ForEachWidgetIn(item, home, [next](QWidget* w) {
      if (next) w->stackUnder(next);
      else w->raise();
    });
  }
}

Control* Box::FindSubControl(const std::wstring& name) const {
  for (Control* item : items_) {
    if (item->GetName() == name) return item;
    if (auto* box = dynamic_cast<Box*>(item)) {
      if (Control* found = box->FindSubControl(name)) return found;
    }
  }
  return nullptr;
}

Control* Box::FindControlAt(const UiPoint& pt) {
  if (!IsOwnVisible() || !HitTest(pt)) return nullptr;
  if (IsMouseChildEnabled()) {
    for (auto it = items_.rbegin(); it != items_.rend(); ++it) {
      Control* item = *it;
      if (!item->IsOwnVisible()) continue;
      if (Box* box = item->priv()->box) {
        if (Control* found = box->FindControlAt(pt)) return found;
      } else if (item->IsMouseEnabled() && item->HitTest(pt)) {
        return item;
      }
    }
  }
  return IsMouseEnabled() ? this : nullptr;
}

void Box::SetPadding(const UiRect& padding, bool need_dpi_scale) {
  layout_->SetPadding(padding, need_dpi_scale);
}

void Box::SetChildMargin(int margin, bool need_dpi_scale) {
  layout_->SetChildMargin(margin, need_dpi_scale);
}

HBox::HBox() : Box(new HLayout) {}
std::wstring HBox::GetType() const { return L"HBox"; }
VBox::VBox() : Box(new VLayout) {}
std::wstring VBox::GetType() const { return L"VBox"; }

}  // namespace ui
