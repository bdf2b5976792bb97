// ui::Combo: a drop-down choice. Its items are list elements (skin children
// <ListContainerElement text="..."/>); choosing one raises kEventSelect (wParam the index),
// also when the same item is chosen again.
#pragma once

#include <memory>

#include "platform/ui/controls/list_box.h"

namespace ui {

class Combo : public Box {
 public:
  Combo();
  ~Combo() override;

  std::wstring GetType() const override;
  void SetAttribute(const std::wstring& name, const std::wstring& value) override;
  // Items go to the drop-down list, not into the box: Add appends after the last item.
  bool Add(Control* control) override;
  bool AddAt(Control* control, size_t index) override;
  bool RemoveAt(size_t index) override;
  void RemoveAll() override;
  bool Remove(Control* control) override;

  // Adds an element with the text (and data id).
  ListContainerElement* AddTextItem(const std::wstring& text, const std::wstring& data_id = L"");
  size_t GetItemCount() const;
  ListContainerElement* GetElementAt(size_t index) const;
  int GetCurSel() const { return cur_sel_; }
  bool SelectItem(int index, bool trigger = false);
  std::wstring GetText() const;
  void AttachSelect(const EventCallback& cb) { AttachEvent(kEventSelect, cb); }

  // Called by the native widget when the user picks an item.
  void OnNativeActivated(int index);

 protected:
  void OnPosChanged() override;

 private:
  void SyncNative();

  std::vector<std::unique_ptr<Control>> elements_;
  int cur_sel_ = -1;
  // "selectedid" of the skin, read before the items exist: chosen when that item arrives.
  int initial_sel_ = -1;
};

}  // namespace ui
