// Private: the render context over a QPainter.
#pragma once

#include <QPainter>

#include <vector>

#include "platform/ui/core/render_context.h"

namespace ui::internal {

class QtRenderContext : public IRenderContext {
 public:
  explicit QtRenderContext(QPainter* painter) : painter_(painter) {}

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

  // Draws a QImage (a movie frame) into `dest`.
  void DrawQImage(const QImage& image, const UiRect& dest, const UiRect* source, int alpha);

 private:
  QPainter* painter_;
  std::vector<double> opacity_stack_;
};

// The QFont of a skin font id or index, DPI-scaled.
QFont MakeFont(const std::wstring& id_or_index);
// Qt alignment flags of TextStyle flags.
int ToQtTextFlags(UINT style);

}  // namespace ui::internal
