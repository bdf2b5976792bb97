// Plain geometry and colour types of the toolkit, in window-client coordinates.
#pragma once

#include <cstdint>
#include <string>

namespace ui {

// Windows-style scalar names the program's windows use in their message hooks.
using UINT = unsigned int;
using DWORD = std::uint32_t;
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;

// Special lengths of a control's width or height.
inline constexpr int DUI_LENGTH_STRETCH = -1;  // take the room the parent leaves
inline constexpr int DUI_LENGTH_AUTO = -2;     // as large as the content

struct UiPoint {
  int x = 0;
  int y = 0;
  bool operator==(const UiPoint&) const = default;
};

struct UiSize {
  int cx = 0;
  int cy = 0;
  bool operator==(const UiSize&) const = default;
};

struct UiRect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;

  int GetWidth() const { return right - left; }
  int GetHeight() const { return bottom - top; }
  bool IsEmpty() const { return right <= left || bottom <= top; }
  bool IsPointIn(const UiPoint& pt) const {
    return pt.x >= left && pt.x < right && pt.y >= top && pt.y < bottom;
  }
  void Offset(int dx, int dy) {
    left += dx;
    right += dx;
    top += dy;
    bottom += dy;
  }
  // Shrinks by the four insets (a padding or margin).
  void Deflate(const UiRect& insets) {
    left += insets.left;
    top += insets.top;
    right -= insets.right;
    bottom -= insets.bottom;
    if (right < left) right = left;
    if (bottom < top) bottom = top;
  }
  bool operator==(const UiRect&) const = default;
};

// Insets (left, top, right, bottom) share the rectangle's shape.
using UiPadding = UiRect;
using UiMargin = UiRect;

enum class HorAlignment { kLeft, kCenter, kRight };
enum class VerAlignment { kTop, kCenter, kBottom };

// Text drawing flags for labels (combinable).
enum TextStyle : UINT {
  kTextLeft = 0x0,
  kTextCenter = 0x1,
  kTextRight = 0x2,
  kTextTop = 0x0,
  kTextVCenter = 0x4,
  kTextBottom = 0x8,
  kTextSingleLine = 0x20,
  kTextEndEllipsis = 0x8000,
  kTextWordBreak = 0x10,
};

}  // namespace ui
