// ui::ScrollableBox: a box whose children may be taller than the box; it scrolls them
// vertically (wheel, scroll bar, API) and raises kEventScrollChange (45) when the position
// changes. Skin: vscrollbar ("true" default), scrollstep, lazyrows.
//
// With lazy rows (a vertical list of independent rows, such as a long message list) the box
// keeps each row's measure until the row asks for a new layout or the width changes, so a
// layout pass measures only the rows that changed and places only the rows in view; rows out
// of view (new ones too) are parked: an empty rectangle, their widgets hidden and what they
// hold not laid out again until they come back. A pass then costs about the same whether the
// list holds a hundred rows or ten thousand.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/ui/controls/row_factory.h"
#include "platform/ui/core/box.h"

class QScrollBar;

namespace ui {

class ScrollableBox : public Box {
 public:
  explicit ScrollableBox(Layout* layout = nullptr);
  ~ScrollableBox() override;

  std::wstring GetType() const override;
  void SetAttribute(const std::wstring& name, const std::wstring& value) override;
  void HandleMessage(EventArgs& msg) override;
  Control* FindControlAt(const UiPoint& pt) override;

  // cy is the vertical position (0 at the top); the range is how far it can go.
  UiSize GetScrollPos() const { return scroll_pos_; }
  UiSize GetScrollRange() const { return scroll_range_; }
  virtual void SetScrollPos(UiSize pos);
  void SetScrollPosY(int y) { SetScrollPos(UiSize{0, y}); }
  void LineUp() { SetScrollPosY(scroll_pos_.cy - scroll_step_); }
  void LineDown() { SetScrollPosY(scroll_pos_.cy + scroll_step_); }
  void PageUp();
  void PageDown();
  void HomeUp() { SetScrollPosY(0); }
  // Scrolls to the end; `arrange` runs the layout first so new children count.
  void EndDown(bool arrange = true, bool with_animation = true);
  void ScrollToEnd() { EndDown(true, false); }
  // The next layout pass of the box ends scrolled to its end, the rows it places laid out there
  // once (rather than placed where the view was, then again at the end by EndDown). A position
  // set meanwhile cancels it; a hidden box keeps it until it is laid out.
  void EndDownAtNextArrange() { end_at_next_arrange_ = true; }
  bool IsAtEnd() const { return scroll_pos_.cy >= scroll_range_.cy; }
  void EnableScrollBar(bool enable);
  bool IsVScrollBarValid() const { return scroll_range_.cy > 0; }
  int GetScrollStep() const { return scroll_step_; }
  void SetScrollStep(int step) { scroll_step_ = step; }
  // Scrolls so that the child's rectangle is in view.
  void EnsureVisible(Control* child);

  void SetLazyRows(bool lazy);
  bool IsLazyRows() const { return lazy_ != nullptr; }
  // Lazy rows: measures a row just added now, at the width the next pass measures it at, so the
  // work of its first measure is done where the row was made rather than in that pass (a rich
  // edit keeps its measure for the width). Nothing for a hidden box or one never laid out.
  void MeasureAhead(Control* row);
  bool AddAt(Control* control, size_t index) override;
  bool RemoveAt(size_t index) override;
  void OnChildChanged(Control* child) override;
  QWidget* ChildWidgetParent() const override { return rows_widget_; }

  // Rows made on demand (see row_factory.h); the box owns the factory, null ends it. The box's
  // children are then the rows it made, top to bottom; the owner changes none of them itself.
  void SetRowFactory(std::unique_ptr<RowFactory> factory);
  RowFactory* GetRowFactory() const;
  // The factory's rows changed (count, order or content): the rows made are filled again by the
  // next layout pass (many changes at once cost one). A hidden box makes the rows its last
  // view held just after, so a list filled while its page hides has its rows when it shows.
  void RowsChanged();
  // The rows moved: `new_index_of[i]` is where row i now stands, nothing for a row gone (the
  // count and content may have changed too). A made row follows its row to its new place, so
  // the factory fills it again only where that row's content changed; rows gone are reused.
  void RowsMoved(const std::vector<std::optional<size_t>>& new_index_of);
  // One row inserted at `index`, or removed from it: the made rows after it follow their rows.
  void RowInserted(size_t index);
  // `count` rows inserted at `index` at once.
  void RowsInserted(size_t index, size_t count);
  void RowRemoved(size_t index);
  // Only row `index` changed.
  void RowChanged(size_t index);
  // The control showing row `index`, or null when that row is not made.
  Control* GetRowControl(size_t index) const;
  // The row a made control shows, or -1.
  int GetRowIndex(const Control* row) const;
  // Scrolls so that row `index` is in view.
  void EnsureRowVisible(size_t index);
  // Where row `index` starts below the content's top and its height, as the last pass knew
  // them (rows of varying height not measured yet at their estimate).
  int GetRowTop(size_t index) const;
  int GetRowHeightAt(size_t index) const;

 protected:
  // Where each row now stands (nothing for a row gone).
  using RowRenumbering = std::function<std::optional<size_t>(size_t)>;
  // A made row was just filled with row `index`.
  virtual void OnRowFilled(Control* row, size_t index) { (void)row, (void)index; }
  // The factory's rows moved, were inserted or removed, or their count changed: what the box
  // keeps by row index (a selection) follows its row.
  virtual void OnRowsRenumbered(const RowRenumbering& new_index_of) { (void)new_index_of; }
  UiSize ArrangeItems(const UiRect& inner) override;
  void OnItemsReordered() override;
  // The rows' widget follows the box's look (see FollowOwnLook).
  void OnInvalidated() override { FollowOwnLook(); }

 private:
  struct LazyRows;
  void UpdateScrollBar(const UiRect& inner);
  // The position once a pass knows the new range: the end when asked for, else kept in range.
  void TakeScrollPosAfterRange();
  UiSize ArrangeLazyRows(const UiRect& inner);
  // Measures the stale rows at `width` and brings the row offsets up to date.
  void MeasureLazyRows(int width, int view_height);
  // The child's rectangle as placed when the rows are scrolled to `scroll_y`.
  UiRect LazyRowRect(size_t index, const UiRect& view, int scroll_y) const;

  struct MadeRows;
  struct RowGeometry;
  UiSize ArrangeMadeRows(const UiRect& inner);
  // Rows of varying height (row_geometry.h): measured as they are made, the view anchored to a row.
  UiSize ArrangeVaryingRows(const UiRect& inner);
  // Measures the made rows not measured at the current width; true when a height changed.
  bool MeasureMadeRows(int view_height);
  // The rows to have made for the view at `scroll_y`, by the rows' tops.
  std::pair<size_t, size_t> VaryingRowsToMake(int scroll_y, int view_height) const;
  // Remembers the row at the view's top, so the next pass keeps it there.
  void AnchorToScrollPos();
  // Asks for the pass that fills the made rows again (RowsChanged without forgetting the
  // measures of rows whose content stays).
  void RowsNeedFilling();
  // Makes and fills the rows [first, last), reusing the rows made for others; drops the rest.
  void MakeRowRange(size_t first, size_t last);
  // Where a made row goes at `row_top`, `row_height` high (margins included).
  static UiRect MadeRowRect(const Control* row, const UiRect& view, int row_top, int row_height);
  // Places a made row at `rc` unless it is there already with nothing to lay out again.
  static void PlaceMadeRow(Control* row, const UiRect& rc, bool relayout);
  // Fills a made row with row `index` (and what keeps by index follows).
  void FillMadeRow(Control* row, size_t index);
  void MakeRowsWhileHidden();
  // Renumbers the made rows (a row gone stands past every range, so the next pass reuses its
  // control), the rows' measures unless that is done, and what the box keeps by index, then
  // asks for a pass.
  void RenumberRows(const RowRenumbering& new_index_of, bool geometry_renumbered = false);
  // The widget of the rows, and what it fills itself with: the box's colour where the box is that
  // colour all over (nothing otherwise).
  static QWidget* MakeRowsWidget();
  std::optional<uint32_t> OpaqueFill() const;  // ARGB
  // Lazy or made rows: the rows' widget is opaque, filled with the box's colour, while the box's
  // look is that one colour (Qt then paints nothing under it: a band uncovered costs the rows
  // alone); else it lies on what the box and its ancestors paint. Run on every change of the
  // box's look and of its kind of rows.
  void FollowOwnLook();
  // The pass after the position moved by `dy`: moves what is painted and paints the band it
  // uncovers where it can, paints the view again where it cannot.
  void ArrangeAfterScroll(const UiRect& inner, int dy);
  // The colour every pixel of the box shows under its rows, where one opaque colour does: the
  // box's own, or that of the nearest ancestor that paints, when that ancestor is a plain box
  // filling the box's whole rectangle with it and nothing paints between (neither the boxes
  // between nor what their earlier children lay there).
  std::optional<uint32_t> UniformBackdrop() const;  // ARGB
  // What a pass that moved the rows' pixels asks of its placing: the rows whose repaints it is to
  // leave out (what the move already shows), and the rows to paint where they land (rows come
  // into view over pixels moved there).
  struct MovedPixels {
    std::vector<Control*> quiet;
    std::vector<Control*> landed;
  };
  // Before a pass places `targets` (rows and their new rectangles) in `view` (the rows' area,
  // window-client coordinates), moves the painted pixels when every row left where the last pass
  // placed it (`was`) and unchanged since (`changed`: another row in its control, a new layout
  // asked) that shows in the area before or after moves by one offset at its size, nothing that
  // goes, changed or was removed since (`removed`: where those rows were) lies in the pixels
  // moved, and the backdrop is one colour. Nothing asked when it moved nothing.
  MovedPixels MoveRowPixels(const std::vector<std::pair<Control*, UiRect>>& targets,
                            const std::unordered_map<Control*, UiRect>& was, const std::vector<UiRect>& removed,
                            const std::function<bool(Control*)>& changed, const UiRect& view);
  // The same for lazy rows, and for made rows of varying height, against what their last pass placed.
  MovedPixels MoveLazyRowPixels(const std::vector<std::pair<Control*, UiRect>>& targets, const UiRect& view);
  MovedPixels MoveVaryingRowPixels(const std::vector<std::pair<Control*, UiRect>>& targets, const UiRect& view);
  // Around the placing that follows a move: its quiet rows' repaints sent nowhere, then back, and
  // the rows that landed on moved pixels painted there.
  void BeforePlacingMoved(const MovedPixels& moved) { QuietRepaints(moved.quiet, true); }
  void AfterPlacingMoved(const MovedPixels& moved);
  // Sends the repaints of `rows` (and what they hold) nowhere, or back to the rows' widget.
  void QuietRepaints(const std::vector<Control*>& rows, bool quiet);

  std::unique_ptr<LazyRows> lazy_;
  std::unique_ptr<MadeRows> made_;
  std::unique_ptr<RowGeometry> geometry_;
  // Both owned by the box's widget. The children's widgets live in `rows_widget_`, which covers
  // the box, and the bar is stacked above it once: a pass never restacks the bar among the rows
  // (Qt looks a widget up among all its siblings to restack it, ten thousand in a long list).
  QWidget* rows_widget_ = nullptr;
  QScrollBar* bar_ = nullptr;
  // Takes the rows' repaints while a scroll has moved their pixels; never shown.
  std::unique_ptr<QWidget> quiet_painter_;

  UiSize scroll_pos_;
  UiSize scroll_range_;
  int scroll_step_ = 30;
  bool scroll_bar_enabled_ = true;
  int view_height_ = 0;
  bool end_at_next_arrange_ = false;
};

}  // namespace ui
