// Parsing of skin attribute values.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/ui/core/types.h"

namespace ui::skin {

// "true"/"false" (also "1"/"0"); anything else is false.
bool ParseBool(const std::wstring& value);
// A decimal integer; `fallback` when the text holds none.
int ParseInt(const std::wstring& value, int fallback = 0);
// A length: a number, "stretch" (-1) or "auto" (-2).
int ParseLength(const std::wstring& value);
// "l,t,r,b"; missing numbers are 0.
UiRect ParseRect(const std::wstring& value);
// "cx,cy".
UiSize ParseSize(const std::wstring& value);
// "#AARRGGBB" or "#RRGGBB" into ARGB; false when the text is not such a value.
bool ParseColorValue(const std::wstring& value, DWORD* argb);
// `name="value" name2='value2'` into ordered pairs.
std::vector<std::pair<std::wstring, std::wstring>> ParseAttributeList(const std::wstring& list);

// An image value: a bare path, or "file='a.png' dest='..' source='..' fade='..'".
struct ImageDescription {
  std::wstring file;
  bool has_dest = false;
  UiRect dest;
  bool has_source = false;
  UiRect source;
  int fade = 255;
};
ImageDescription ParseImageDescription(const std::wstring& value);

// Text alignment words ("left", "center", "right", "top", "vcenter", "bottom",
// "singleline", "endellipsis", comma separated) into TextStyle flags.
UINT ParseTextAlign(const std::wstring& value);

}  // namespace ui::skin
