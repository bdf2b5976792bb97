// ui::RowFactory: the rows of a long list made on demand. A scrolling box given one makes the
// controls of the rows in view and a margin only; a row scrolled out shows another row next.
//
// Rows of one height (the default): the list's size and the place of each row are known
// without the row controls. Rows of varying height (HasVaryingHeights): the box measures each
// made row once for the list's width and keeps that height until the row changes, is filled
// again or the width changes; a row never made stands at the factory's estimate. Heights found
// above the view, and rows inserted there (an older page on top), move the content, not what
// the view shows: the row at the view's top stays where it was.
#pragma once

#include <cstddef>

namespace ui {

class Control;

class RowFactory {
 public:
  virtual ~RowFactory() = default;
  // How many rows the list holds.
  virtual size_t GetRowCount() const = 0;
  // The height of every row, its margins included (pixels, DPI-scaled); with varying heights,
  // the estimate of a row EstimateRowHeight does not refine.
  virtual int GetRowHeight() const = 0;
  // A new row control, showing no row yet; the box owns it.
  virtual Control* MakeRow() { return nullptr; }
  // Shows row `index` in `row`, which MakeRow made and which may show another row before.
  virtual void FillRow(Control* row, size_t index) = 0;

  // Rows of more than one build (a text bubble, a notice): a made row shows only rows of the
  // kind it was made for.
  virtual int GetRowKind(size_t index) const {
    (void)index;
    return 0;
  }
  virtual Control* MakeRowOfKind(int kind) {
    (void)kind;
    return MakeRow();
  }

  // Rows of varying height, measured by the box on their made controls.
  virtual bool HasVaryingHeights() const { return false; }
  // The height row `index` is taken to have at `width` (the rows' width) until it is made and
  // measured, its margins included. Called for many rows at a time: no measuring here.
  virtual int EstimateRowHeight(size_t index, int width) const {
    (void)index, (void)width;
    return GetRowHeight();
  }
};

}  // namespace ui
