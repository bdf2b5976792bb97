// ui::Box: a control with children, placed by its layout. The box owns its children.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/core/control.h"
#include "platform/ui/core/layout.h"

class QWidget;

namespace ui {

class Box : public Control {
 public:
  // The box takes ownership of `layout` (a plain layout when null).
  explicit Box(Layout* layout = nullptr);
  ~Box() override;

  std::wstring GetType() const override;
  void SetWindow(Window* window, Box* parent, bool init = true) override;
  void ForgetWindow() override;
  void SetAttribute(const std::wstring& name, const std::wstring& value) override;
  void SetPos(UiRect rc) override;
  UiSize EstimateContentSize(UiSize available) override;
  void SetVisible(bool visible = true) override;
  void SetEnabled(bool enabled = true) override;

  Layout* GetLayout() const { return layout_.get(); }
  // Replaces the layout (the box owns the new one) and re-arranges.
  void ReSetLayout(Layout* layout);

  // Children. Add/AddAt take ownership; Remove/RemoveAt/RemoveAll destroy the removed
  // children unless SetAutoDestroyChild(false).
  virtual bool Add(Control* control);
  virtual bool AddAt(Control* control, size_t index);
  virtual bool Remove(Control* control);
  virtual bool RemoveAt(size_t index);
  virtual void RemoveAll();
  // Takes the child out as RemoveAt does, but hands it to the caller instead of destroying it:
  // out of the tree, its widget hidden. Its widgets stay among this box's until it is
  // destroyed, which the caller does before the box goes. Lets a caller destroy many removed
  // children later, a few at a time.
  std::unique_ptr<Control> TakeAt(size_t index);
  size_t GetCount() const { return items_.size(); }
  Control* GetItemAt(size_t index) const;
  int GetItemIndex(Control* control) const;
  bool SetItemIndex(Control* control, size_t index);
  const std::vector<Control*>& GetItems() const { return items_; }
  void SetAutoDestroyChild(bool destroy) { auto_destroy_ = destroy; }
  bool IsAutoDestroyChild() const { return auto_destroy_; }

  // The first control named `name` among the descendants (depth first), or null.
  Control* FindSubControl(const std::wstring& name) const;
  // The deepest visible, mouse-enabled control at `pt` (window coordinates), or null.
  virtual Control* FindControlAt(const UiPoint& pt);

  bool IsMouseChildEnabled() const { return mouse_child_enabled_; }
  void SetMouseChildEnabled(bool enabled) { mouse_child_enabled_ = enabled; }
  const UiRect& GetPadding() const { return layout_->GetPadding(); }
  void SetPadding(const UiRect& padding, bool need_dpi_scale = true);
  int GetChildMargin() const { return layout_->GetChildMargin(); }
  void SetChildMargin(int margin, bool need_dpi_scale = true);

  // `child` (a direct child) or something inside it asked for a new layout: its measure may
  // have changed. Boxes that keep their children's measures drop that child's.
  virtual void OnChildChanged(Control* child) { (void)child; }
  // The widget the children's widgets live in: the box's own (null while it has none), unless
  // it keeps them apart from widgets of its own (a scrolling box's bar).
  virtual QWidget* ChildWidgetParent() const;

 protected:
  // Deletes (or lets go of) every child at once, with no layout pass: for destructors of kinds
  // of box whose own members must outlive their children.
  void DeleteItems();
  // Arranges the children inside `rc` (padding removed) and returns their content size.
  virtual UiSize ArrangeItems(const UiRect& inner);
  void StackChildWidgets();
  // Stacks the child just inserted at `index` between its neighbours.
  void StackInserted(size_t index);
  // The children changed their order (SetItemIndex).
  virtual void OnItemsReordered() {}
  // The children are placed while this box's widget still hides: each child's widget then
  // shows once, at its place (a text shown at a stale size was laid out again at each one).
  void OnLeavingPark() override;
  // Takes a child out of the tree without destroying it.
  Control* DetachAt(size_t index);

  std::vector<Control*> items_;
  std::unique_ptr<Layout> layout_;

 private:
  bool auto_destroy_ = true;
  // Set while TakeAt removes a child: RemoveAt leaves it alive and out of the tree.
  bool taking_ = false;
  // Set when OnLeavingPark placed the children during this SetPos.
  bool placed_before_show_ = false;
  bool mouse_child_enabled_ = true;
};

class HBox : public Box {
 public:
  HBox();
  std::wstring GetType() const override;
};

class VBox : public Box {
 public:
  VBox();
  std::wstring GetType() const override;
};

}  // namespace ui
