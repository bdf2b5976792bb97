/*
 * Keeps one selected index in step with the rows while they are added, removed, renumbered or
 * clicked. Rows are either the box's own children or come from a row factory, and SelectItem
 * branches on that. A click runs from ListContainerElement::Activate to the owner's SelectItem,
 * which updates the old row, then the new one, and raises the list's own event last. Handlers run
 * in between and may destroy the list, so a LifeWatch is checked after the row events before
 * members are touched again.
 */
#include "platform/ui/controls/list_box.h"

#include "platform/ui/core/life_watch.h"

namespace ui {

ListBox::ListBox(Layout* layout) : ScrollableBox(layout ? layout : new VLayout) {}

std::wstring ListBox::GetType() const { return L"ListBox"; }

bool ListBox::AddAt(Control* control, size_t index) {
  // Clamping turns a too large index into an append, and must come before the cast below: the
  // largest size_t would become -1 there and match an empty selection.
  if (index > items_.size()) index = items_.size();
  if (!ScrollableBox::AddAt(control, index)) return false;
  // A row inserted at or before the selected one pushes it down: with 2 selected, inserting at 2
  // makes it 3. With nothing selected, -1 is below any index and stays.
  if (cur_sel_ >= static_cast<int>(index)) ++cur_sel_;
  return true;
}

bool ListBox::RemoveAt(size_t index) {
  if (index >= items_.size()) return false;
  const int removed = static_cast<int>(index);
  if (!ScrollableBox::RemoveAt(index)) return false;
  // Done only after the base has removed the row. With 4 selected, removing row 1 leaves 3;
  // removing row 4 clears the selection without an event.
  if (cur_sel_ == removed) cur_sel_ = -1;
  else if (cur_sel_ > removed) --cur_sel_;
  return true;
}

void ListBox::RemoveAll() {
  cur_sel_ = -1;
  ScrollableBox::RemoveAll();
  SetScrollPos(UiSize{});
}

bool ListBox::SelectItem(int index, bool take_focus, bool trigger) {
  if (GetRowFactory()) return SelectMadeRow(index, take_focus, trigger);
  if (index >= static_cast<int>(items_.size()) || index < -1) return false;
  const int old = cur_sel_;
  const LifeWatch self(this);
  // Choosing the selected row again raises nothing and neither scrolls nor moves the focus. The
  // row is still marked, as its own flag can be changed through Selected without the list knowing.
  if (index == old) {
    if (auto* element = dynamic_cast<ListContainerElement*>(GetItemAt(static_cast<size_t>(index)))) {
      element->Selected(true, false);
    }
    return true;
  }
  // Stored before any event, so a handler that calls GetCurSel reads the new index. Going from 2
  // to 5, row 2 is unselected, row 5 selected, then the list reports 5 with 2 as the old index.
  cur_sel_ = index;
  if (old >= 0) {
    if (auto* element = dynamic_cast<ListContainerElement*>(GetItemAt(static_cast<size_t>(old)))) {
      element->Selected(false, trigger);
      // The selection was already stored, so the answer is true even though the list no longer
      // exists.
      if (self.IsGone()) return true;
    }
  }
  if (index >= 0) {
    Control* item = GetItemAt(static_cast<size_t>(index));
    if (auto* element = dynamic_cast<ListContainerElement*>(item)) {
      element->Selected(true, trigger);
      if (self.IsGone()) return true;
    }
    if (take_focus && item) item->SetFocus();
    EnsureVisible(index);
  }
  if (trigger) SendEvent(kEventSelect, static_cast<WPARAM>(index), old);
  return true;
}

bool ListBox::SelectMadeRow(int index, bool take_focus, bool trigger) {
  if (index < -1 || index >= static_cast<int>(GetRowFactory()->GetRowCount())) return false;
  const int old = cur_sel_;
  const LifeWatch self(this);
  cur_sel_ = index;
  // Unlike the child rows' path, choosing the same row again goes on to scroll and focus, but
  // without events. An old row that has no control is skipped; OnRowFilled sets its mark when it
  // is filled.
  if (old >= 0 && old != index) {
    if (auto* element = dynamic_cast<ListContainerElement*>(GetRowControl(static_cast<size_t>(old)))) {
      element->Selected(false, trigger);
      if (self.IsGone()) return true;
    }
  }
  if (index >= 0) {
    // Scrolling comes first because a row out of view may have no control to mark or focus yet.
    EnsureRowVisible(static_cast<size_t>(index));
    Control* item = GetRowControl(static_cast<size_t>(index));
    if (auto* element = dynamic_cast<ListContainerElement*>(item)) {
      element->Selected(true, trigger && old != index);
      if (self.IsGone()) return true;
    }
    if (take_focus && item) item->SetFocus();
  }
  if (trigger && old != index) SendEvent(kEventSelect, static_cast<WPARAM>(index), old);
  return true;
}

void ListBox::OnRowFilled(Control* row, size_t index) {
  // A made row shows the selection of the row it now shows, not of the one it showed before.
  if (auto* element = dynamic_cast<ListContainerElement*>(row)) {
    // The sign is tested before the cast, since -1 as size_t would be a huge index. No event is
    // raised: filling a row is not a choice by the user.
    element->Selected(cur_sel_ >= 0 && static_cast<size_t>(cur_sel_) == index, false);
  }
}

void ListBox::OnRowsRenumbered(const RowRenumbering& new_index_of) {
  // The selection stays with its row; a row gone takes it along, as a removed child does.
  if (cur_sel_ < 0) return;
  const std::optional<size_t> moved = new_index_of(static_cast<size_t>(cur_sel_));
  cur_sel_ = moved ? static_cast<int>(*moved) : -1;
}

void ListBox::EnsureVisible(int index) {
  if (GetRowFactory()) {
    if (index >= 0) EnsureRowVisible(static_cast<size_t>(index));
    return;
  }
  if (index < 0 || index >= static_cast<int>(items_.size())) return;
  ScrollableBox::EnsureVisible(items_[static_cast<size_t>(index)]);
}

ListContainerElement::ListContainerElement() {
  // Runs after the base constructors, so rows are left-aligned whatever style those set.
  SetTextStyle(kTextLeft | kTextVCenter | kTextSingleLine);
}

std::wstring ListContainerElement::GetType() const { return L"ListContainerElement"; }

ListBox* ListContainerElement::GetOwner() const { return dynamic_cast<ListBox*>(GetParent()); }

int ListContainerElement::GetIndex() const {
  ListBox* owner = GetOwner();
  if (!owner) return -1;
  if (owner->GetRowFactory()) return owner->GetRowIndex(this);
  return owner->GetItemIndex(const_cast<ListContainerElement*>(this));
}

// Replaces the option's toggling, so clicking a selected row keeps it selected. Owner and index
// are read after the click event because a handler may have moved the row; one outside a list just
// selects itself.
void ListContainerElement::Activate() {
  if (!IsEnabled()) return;
  const LifeWatch self(this);
  SendEvent(kEventClick);
  if (self.IsGone()) return;
  if (ListBox* owner = GetOwner()) owner->SelectItem(GetIndex(), false, true);
  else Selected(true, true);
}

}  // namespace ui
