// ui::RowFactory: the rows of a long list made on demand. A scrolling box given one makes the
// controls of the rows in view and a margin only; a row scrolled out shows another row next.
// All rows have one height, so the list's size and the place of each row are known without
// the row controls.
#pragma once

#include <cstddef>

namespace ui {

class Control;

class RowFactory {
 public:
  virtual ~RowFactory() = default;
  // How many rows the list holds.
  virtual size_t GetRowCount() const = 0;
  // The height of every row, its margins included (pixels, DPI-scaled).
  virtual int GetRowHeight() const = 0;
  // A new row control, showing no row yet; the box owns it.
  virtual Control* MakeRow() = 0;
  // Shows row `index` in `row`, which MakeRow made and which may show another row before.
  virtual void FillRow(Control* row, size_t index) = 0;
};

}  // namespace ui
