/*
 * Shows one child and hides the others, with cur_sel_ as the index of the shown page, or -1 while
 * none is selected. Adding or removing pages adjusts cur_sel_ so that it follows its page, and the
 * SelectItem overloads end in the one taking an index.
 */
#include "platform/ui/controls/tab_box.h"

#include "platform/ui/skin/attributes.h"

namespace ui {

TabBox::TabBox(Layout* layout) : Box(layout) {}

std::wstring TabBox::GetType() const { return L"TabBox"; }

void TabBox::SetAttribute(const std::wstring& name, const std::wstring& value) {
  if (name == L"selectedid") {
    initial_sel_ = skin::ParseInt(value, 0);
    // When that page has not been added yet, AddAt selects it once a page lands at position
    // initial_sel_.
    if (initial_sel_ < static_cast<int>(items_.size())) SelectItem(initial_sel_, false, false);
    return;
  }
  Box::SetAttribute(name, value);
}

bool TabBox::AddAt(Control* control, size_t index) {
  if (index > items_.size()) index = items_.size();
  if (!Box::AddAt(control, index)) return false;
  // An insert at or before the selected page pushes it back: with 1 selected, inserting at 1 makes
  // it 2.
  if (cur_sel_ >= static_cast<int>(index)) ++cur_sel_;
  const int position = static_cast<int>(index);
  if (cur_sel_ < 0 && position == initial_sel_) {
    cur_sel_ = position;
  }
  ShowOnly(cur_sel_);
  return true;
}

bool TabBox::RemoveAt(size_t index) {
  if (index >= items_.size()) return false;
  const int removed = static_cast<int>(index);
  if (!Box::RemoveAt(index)) return false;
  if (cur_sel_ == removed) {
    // The first page takes over, without a kEventSelect.
    cur_sel_ = items_.empty() ? -1 : 0;
    ShowOnly(cur_sel_);
  } else if (cur_sel_ > removed) {
    --cur_sel_;
  }
  return true;
}

void TabBox::RemoveAll() {
  Box::RemoveAll();
  cur_sel_ = -1;
}

void TabBox::ShowOnly(int index) {
  for (size_t i = 0; i < items_.size(); ++i) items_[i]->SetVisible(static_cast<int>(i) == index);
}

bool TabBox::SelectItem(int index, bool take_focus, bool trigger) {
  if (index < 0 || index >= static_cast<int>(items_.size())) return false;
  const int old = cur_sel_;
  cur_sel_ = index;
  ShowOnly(index);
  if (take_focus) items_[static_cast<size_t>(index)]->SetFocus();
  // Selecting the current page again succeeds but sends nothing; `old` is -1 if no page was
  // selected.
  if (trigger && old != index) SendEvent(kEventSelect, static_cast<WPARAM>(index), old);
  return true;
}

bool TabBox::SelectItem(Control* page, bool take_focus, bool trigger) {
  return SelectItem(GetItemIndex(page), take_focus, trigger);
}

bool TabBox::SelectItem(const std::wstring& name, bool take_focus, bool trigger) {
  for (size_t i = 0; i < items_.size(); ++i) {
    if (items_[i]->GetName() == name) return SelectItem(static_cast<int>(i), take_focus, trigger);
  }
  return false;
}

}  // namespace ui
