// Private: the render context over a QPainter.
#pragma once

#include <QPainter>

#include <functional>
#include <utility>
#include <vector>

#include "platform/ui/core/render_context.h"
#include "platform/ui/internal/painted_shapes.h"

namespace ui::internal {

class QtRenderContext : public IRenderContext {
 public:
  explicit QtRenderContext(QPainter* painter) : painter_(painter) {}
  // `begin` readies the painter at the first thing painted: a widget's paint event with
  // nothing of its own to paint (a box holding only boxes) begins no painter.
  QtRenderContext(QPainter* painter, std::function<void(QPainter&)> begin)
      : painter_(painter), begin_(std::move(begin)) {}

  void FillRect(const UiRect& rc, DWORD argb) override;
  void FillRoundRect(const UiRect& rc, const UiSize& round, DWORD argb) override;
  void FillEllipse(const UiRect& rc, DWORD argb) override;
  void DrawRect(const UiRect& rc, int width, DWORD argb) override;
  void DrawRoundRect(const UiRect& rc, const UiSize& round, int width, DWORD argb) override;
  void DrawLine(const UiPoint& from, const UiPoint& to, int width, DWORD argb) override;
  void DrawImage(const Image& image, const UiRect& dest, const UiRect* source,
                 int alpha) override;
  void FillEllipseWithImage(const Image& image, const UiRect& bounds) override;
  void DrawText(const UiRect& rc, const std::wstring& text, DWORD argb, const std::wstring& font,
                UINT style) override;
  void PushClip(const UiRect& rc, const UiSize& round) override;
  void PopClip() override;
  void PushAlpha(int alpha) override;
  void PopAlpha() override;

  QPainter* painter() { return Painter(); }

  // Draws a QImage (a movie frame) into `dest`.
  void DrawQImage(const QImage& image, const UiRect& dest, const UiRect* source, int alpha);

 private:
  // Paints `draw` in bands of rows when `area` is tall (paint_bands.h).
  template <class Draw>
  void InBands(const UiRect& area, Draw&& draw);
  // The antialiased shape `paint` paints at (0, 0), at `rc`: copied from its kept picture
  // (PaintedShapes), or painted there in bands when it cannot be kept.
  void PaintShape(const UiRect& rc, PaintedShapes::Key key, const std::function<void(QPainter&)>& paint);
  // Copies the shape `paint` paints at (0, 0), painted once and kept, to `rc`; false when it
  // cannot be kept (too large, a painter turned or unevenly scaled).
  bool DrawPaintedShape(const UiRect& rc, PaintedShapes::Key key, const std::function<void(QPainter&)>& paint);

  QPainter* Painter() {
    if (begin_) std::exchange(begin_, nullptr)(*painter_);
    return painter_;
  }

  QPainter* painter_;
  std::function<void(QPainter&)> begin_;
  std::vector<double> opacity_stack_;
};

// The QFont of a skin font id or index, DPI-scaled.
QFont MakeFont(const std::wstring& id_or_index);
// Qt alignment flags of TextStyle flags.
int ToQtTextFlags(UINT style);

}  // namespace ui::internal
