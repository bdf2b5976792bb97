// ui::TabBox: shows one of its children (a page) at a time. Selecting a page raises
// kEventSelect on the tab box (wParam new index, lParam old) when asked to.
// Skin: selectedid (the page shown first, 0 by default).
#pragma once

#include "platform/ui/core/box.h"

namespace ui {

class TabBox : public Box {
 public:
  explicit TabBox(Layout* layout = nullptr);

  std::wstring GetType() const override;
  void SetAttribute(const std::wstring& name, const std::wstring& value) override;
  bool AddAt(Control* control, size_t index) override;
  bool RemoveAt(size_t index) override;
  void RemoveAll() override;

  int GetCurSel() const { return cur_sel_; }
  bool SelectItem(int index, bool take_focus = false, bool trigger = true);
  bool SelectItem(Control* page, bool take_focus = false, bool trigger = true);
  bool SelectItem(const std::wstring& name, bool take_focus = false, bool trigger = true);
  void AttachSelect(const EventCallback& cb) { AttachEvent(kEventSelect, cb); }

 private:
  void ShowOnly(int index);

  int cur_sel_ = -1;
  int initial_sel_ = 0;
};

}  // namespace ui
