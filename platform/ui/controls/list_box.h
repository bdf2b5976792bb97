// ui::ListBox and ui::ListContainerElement: a scrolling list of selectable rows.
// A click on a row selects it (the row raises kEventSelect, then the list raises
// kEventSelect with the new index in wParam and the old in lParam) after the row's
// kEventClick. Rows are usually filled from item skins (GlobalManager::FillBox).
#pragma once

#include "platform/ui/controls/option.h"
#include "platform/ui/controls/scroll_box.h"

namespace ui {

class ListContainerElement;

class ListBox : public ScrollableBox {
 public:
  // A vertical list unless another layout is given (the box owns it).
  explicit ListBox(Layout* layout = nullptr);

  std::wstring GetType() const override;
  bool AddAt(Control* control, size_t index) override;
  bool RemoveAt(size_t index) override;
  void RemoveAll() override;

  int GetCurSel() const { return cur_sel_; }
  // Selects the row at `index` (-1 clears the selection); raises the select events when
  // `trigger` is set. False for an index out of range. With a row factory the index is the
  // factory's row, made or not.
  virtual bool SelectItem(int index, bool take_focus = false, bool trigger = true);
  void AttachSelect(const EventCallback& cb) { AttachEvent(kEventSelect, cb); }
  // Scrolls the row at `index` into view.
  void EnsureVisible(int index);
  using ScrollableBox::EnsureVisible;

 protected:
  void OnRowFilled(Control* row, size_t index) override;
  void OnRowsRenumbered(const RowRenumbering& new_index_of) override;

 private:
  bool SelectMadeRow(int index, bool take_focus, bool trigger);

  int cur_sel_ = -1;
};

class ListContainerElement : public OptionTemplate<Box> {
 public:
  ListContainerElement();

  std::wstring GetType() const override;
  void Activate() override;
  // The list the row belongs to (its parent when that is a ListBox).
  ListBox* GetOwner() const;
  // The row's index in its list (the factory's row it shows, where the list has a factory).
  int GetIndex() const;
  void AttachSelect(const EventCallback& cb) { AttachEvent(kEventSelect, cb); }
};

}  // namespace ui
