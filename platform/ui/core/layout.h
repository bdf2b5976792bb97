// How a box places its children. The plain layout stacks every child over the whole inner
// rectangle (each by its own size and alignment); HLayout and VLayout line them up; TileLayout
// puts them in a grid. Program code may derive its own layout and override ArrangeChild.
#pragma once

#include <string>
#include <vector>

#include "platform/ui/core/types.h"

namespace ui {

class Box;
class Control;

class Layout {
 public:
  Layout() = default;
  virtual ~Layout() = default;
  Layout(const Layout&) = delete;
  Layout& operator=(const Layout&) = delete;

  void SetOwner(Box* owner) { owner_ = owner; }
  Box* GetOwner() const { return owner_; }

  // Places `items` inside `rc` (the owner's rectangle without its padding); returns the size
  // the children take (for scrolling).
  virtual UiSize ArrangeChild(const std::vector<Control*>& items, UiRect rc);
  // The size the children need when the owner's length is auto; `available` is the room
  // without the padding.
  virtual UiSize AjustSizeByChild(const std::vector<Control*>& items, UiSize available);
  // Handles "padding" and "childmargin"; false for other names.
  virtual bool SetAttribute(const std::wstring& name, const std::wstring& value);

  const UiRect& GetPadding() const { return padding_; }
  void SetPadding(const UiRect& padding, bool need_dpi_scale = true);
  int GetChildMargin() const { return child_margin_; }
  void SetChildMargin(int margin, bool need_dpi_scale = true);

  // Places one child by the plain rules: its size (fixed, stretch = the room, auto = its
  // content), clamped to min and max, then aligned by its alignment inside `container`
  // after its margin. Returns the size it got (margin included).
  static UiSize SetFloatPos(Control* control, const UiRect& container);

 protected:
  Box* owner_ = nullptr;
  UiRect padding_;
  int child_margin_ = 0;
};

class HLayout : public Layout {
 public:
  UiSize ArrangeChild(const std::vector<Control*>& items, UiRect rc) override;
  UiSize AjustSizeByChild(const std::vector<Control*>& items, UiSize available) override;
};

class VLayout : public Layout {
 public:
  UiSize ArrangeChild(const std::vector<Control*>& items, UiRect rc) override;
  UiSize AjustSizeByChild(const std::vector<Control*>& items, UiSize available) override;
};

class TileLayout : public Layout {
 public:
  UiSize ArrangeChild(const std::vector<Control*>& items, UiRect rc) override;
  UiSize AjustSizeByChild(const std::vector<Control*>& items, UiSize available) override;
  bool SetAttribute(const std::wstring& name, const std::wstring& value) override;

  // The size of one cell; 0 in a direction takes the child's own size.
  const UiSize& GetItemSize() const { return item_size_; }
  void SetItemSize(UiSize size, bool need_dpi_scale = true);
  // Columns per row; 0 fits as many as the width allows.
  int GetColumns() const { return columns_; }
  void SetColumns(int columns) { columns_ = columns; }

 private:
  int ColumnsFor(int width) const;
  UiSize CellSize(Control* control, UiSize available) const;

  UiSize item_size_;
  int columns_ = 0;
};

}  // namespace ui
