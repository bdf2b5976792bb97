// The size text takes in a skin font, for auto-sized controls.
#pragma once

#include <string>

#include "platform/ui/core/types.h"

namespace ui {

// `max_width` <= 0: no limit. Without kTextSingleLine the text wraps at `max_width`.
UiSize MeasureText(const std::wstring& text, const std::wstring& font, UINT style, int max_width);

// A control's last measure of its text, kept while the text, the font, the wrapping, the width
// it wraps at and the DPI scale stay: a layout pass asks every auto-sized control again, and
// a list of rows asks for the same texts pass after pass. A text on one line is measured
// once for any width.
class TextMeasureCache {
 public:
  UiSize Measure(const std::wstring& text, const std::wstring& font, UINT style, int max_width);

 private:
  bool valid_ = false;
  std::wstring text_;
  std::wstring font_;
  bool wraps_ = false;
  int max_width_ = 0;
  UINT scale_ = 0;
  UiSize size_;
};

// ARGB of a text colour value, black when empty or unknown.
DWORD TextColorOrBlack(const std::wstring& name_or_value);

}  // namespace ui
