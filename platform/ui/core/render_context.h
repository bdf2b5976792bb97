// What a control's paint operations draw with. Coordinates are window-client coordinates
// (a control draws at GetPos()); colours are ARGB values or skin colour names.
#pragma once

#include <string>

#include "platform/ui/core/image.h"
#include "platform/ui/core/types.h"

namespace ui {

class IRenderContext {
 public:
  virtual ~IRenderContext() = default;

  virtual void FillRect(const UiRect& rc, DWORD argb) = 0;
  virtual void FillRoundRect(const UiRect& rc, const UiSize& round, DWORD argb) = 0;
  virtual void FillEllipse(const UiRect& rc, DWORD argb) = 0;
  virtual void DrawRect(const UiRect& rc, int width, DWORD argb) = 0;
  virtual void DrawRoundRect(const UiRect& rc, const UiSize& round, int width, DWORD argb) = 0;
  virtual void DrawLine(const UiPoint& from, const UiPoint& to, int width, DWORD argb) = 0;
  // Draws the image (or the rectangle `source` of it) stretched into `dest`.
  virtual void DrawImage(const Image& image, const UiRect& dest, const UiRect* source = nullptr,
                         int alpha = 255) = 0;
  // Fills the ellipse inscribed in `bounds` with the image as a texture, tiled from the
  // ellipse's top-left corner at the image's own size (avatars drawn as circles).
  virtual void FillEllipseWithImage(const Image& image, const UiRect& bounds) = 0;
  // `font` is a font id or index of the global skin ("" for the default font).
  virtual void DrawText(const UiRect& rc, const std::wstring& text, DWORD argb,
                        const std::wstring& font, UINT style) = 0;
  // Clips later drawing to a rounded rectangle (or an ellipse when `round` is the size of
  // the rectangle) until the matching PopClip.
  virtual void PushClip(const UiRect& rc, const UiSize& round = {}) = 0;
  virtual void PopClip() = 0;
  // Multiplies the opacity of later drawing (0..255) until the matching PopAlpha.
  virtual void PushAlpha(int alpha) = 0;
  virtual void PopAlpha() = 0;
};

}  // namespace ui
