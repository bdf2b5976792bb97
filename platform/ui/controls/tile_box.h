// ui::TileBox: children in a grid. Skin: itemsize "cx,cy", columns, childmargin.
#pragma once

#include "platform/ui/controls/list_box.h"
#include "platform/ui/core/box.h"

namespace ui {

class TileBox : public Box {
 public:
  TileBox() : Box(new TileLayout) {}
  std::wstring GetType() const override { return L"TileBox"; }
};

// A scrolling, selectable grid.
class TileListBox : public ListBox {
 public:
  TileListBox() : ListBox(new TileLayout) {}
  std::wstring GetType() const override { return L"TileListBox"; }
};

}  // namespace ui
