// The size text takes in a skin font, for auto-sized controls.
#pragma once

#include <string>

#include "platform/ui/core/types.h"

namespace ui {

// `max_width` <= 0: no limit. Without kTextSingleLine the text wraps at `max_width`.
UiSize MeasureText(const std::wstring& text, const std::wstring& font, UINT style, int max_width);

// ARGB of a text colour value, black when empty or unknown.
DWORD TextColorOrBlack(const std::wstring& name_or_value);

}  // namespace ui
