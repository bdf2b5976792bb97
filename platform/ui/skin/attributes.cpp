/*
 * Turns the text of skin attributes into numbers, rectangles, colours, image descriptions and
 * alignment flags. Apart from ParseColorValue, which reports failure, the parsers fall back to
 * defaults on bad input. ParseInt underlies the numeric ones, and ParseImageDescription builds on
 * ParseAttributeList.
 */
#include "platform/ui/skin/attributes.h"

#include <cwchar>
#include <cwctype>

#include "platform/base/string_util.h"

namespace ui::skin {

bool ParseBool(const std::wstring& value) { return value == L"true" || value == L"1"; }

int ParseInt(const std::wstring& value, int fallback) {
  const wchar_t* begin = value.c_str();
  wchar_t* end = nullptr;
  long result = std::wcstol(begin, &end, 10);
  // No digits were read. Text after the digits is ignored: "12px" gives 12, while "px" gives the
  // fallback.
  if (end == begin) return fallback;
  return static_cast<int>(result);
}

int ParseLength(const std::wstring& value) {
  if (value == L"stretch") return DUI_LENGTH_STRETCH;
  if (value == L"auto") return DUI_LENGTH_AUTO;
  return ParseInt(value, 0);
}

namespace {
std::vector<int> ParseNumbers(const std::wstring& value) {
  std::vector<int> numbers;
  for (const std::wstring& piece : nbase::StringSplit(value, L",")) {
    numbers.push_back(ParseInt(nbase::StringTrim(piece), 0));
  }
  return numbers;
}
}  // namespace

UiRect ParseRect(const std::wstring& value) {
  std::vector<int> n = ParseNumbers(value);
  // Pads or cuts to four: "4,8" becomes {4, 8, 0, 0}, and a fifth number is dropped.
  n.resize(4, 0);
  return UiRect{n[0], n[1], n[2], n[3]};
}

UiSize ParseSize(const std::wstring& value) {
  std::vector<int> n = ParseNumbers(value);
  n.resize(2, 0);
  return UiSize{n[0], n[1]};
}

bool ParseColorValue(const std::wstring& value, DWORD* argb) {
  if (value.size() != 7 && value.size() != 9) return false;
  if (value[0] != L'#') return false;
  // Checked digit by digit because wcstoul would accept a sign or stop early at a bad character.
  // On failure `argb` is left untouched.
  for (size_t i = 1; i < value.size(); ++i) {
    if (!std::iswxdigit(value[i])) return false;
  }
  DWORD parsed = static_cast<DWORD>(std::wcstoul(value.c_str() + 1, nullptr, 16));
  // Six digits carry no alpha, so the colour is made opaque: "#FF8000" gives 0xFFFF8000.
  if (value.size() == 7) parsed |= 0xFF000000u;
  *argb = parsed;
  return true;
}

// Stops at the first malformed part and keeps the pairs before it: in a='1' b c='2' only a is
// returned. Duplicate names are all kept, in order.
std::vector<std::pair<std::wstring, std::wstring>> ParseAttributeList(const std::wstring& list) {
  std::vector<std::pair<std::wstring, std::wstring>> pairs;
  size_t i = 0;
  const size_t n = list.size();
  while (i < n) {
    while (i < n && std::iswspace(list[i])) ++i;
    size_t name_start = i;
    while (i < n && list[i] != L'=' && !std::iswspace(list[i])) ++i;
    std::wstring name = list.substr(name_start, i - name_start);
    while (i < n && std::iswspace(list[i])) ++i;
    if (i >= n || list[i] != L'=') break;
    ++i;
    while (i < n && std::iswspace(list[i])) ++i;
    if (i >= n || (list[i] != L'"' && list[i] != L'\'')) break;
    // The value ends only at the same kind of quote, so it may contain the other kind. An unclosed
    // value runs to the end of the text.
    wchar_t quote = list[i++];
    size_t value_start = i;
    while (i < n && list[i] != quote) ++i;
    if (!name.empty()) pairs.emplace_back(name, list.substr(value_start, i - value_start));
    if (i < n) ++i;
  }
  return pairs;
}

ImageDescription ParseImageDescription(const std::wstring& value) {
  ImageDescription desc;
  // A file name never ends in a blank: skins and servers that name "a.png " mean "a.png".
  if (value.find(L"file='") == std::wstring::npos && value.find(L"file=\"") == std::wstring::npos) {
    desc.file = nbase::StringTrimRight(value);
    return desc;
  }
  // Unknown names are skipped, and a repeated name overwrites the earlier value.
  for (const auto& [name, v] : ParseAttributeList(value)) {
    if (name == L"file") {
      desc.file = nbase::StringTrimRight(v);
    } else if (name == L"dest") {
      desc.has_dest = true;
      desc.dest = ParseRect(v);
    } else if (name == L"source") {
      desc.has_source = true;
      desc.source = ParseRect(v);
    } else if (name == L"fade") {
      desc.fade = ParseInt(v, 255);
    }
  }
  return desc;
}

// Flags add up: "center,vcenter" gives kTextCenter | kTextVCenter. Words not listed, "left" and
// "top" among them, set nothing.
UINT ParseTextAlign(const std::wstring& value) {
  UINT style = 0;
  for (const std::wstring& raw : nbase::StringSplit(value, L",")) {
    std::wstring word = nbase::StringTrim(raw);
    if (word == L"center" || word == L"hcenter") style |= kTextCenter;
    else if (word == L"right") style |= kTextRight;
    else if (word == L"vcenter") style |= kTextVCenter;
    else if (word == L"bottom") style |= kTextBottom;
    else if (word == L"singleline") style |= kTextSingleLine;
    else if (word == L"endellipsis") style |= kTextEndEllipsis;
  }
  return style;
}

}  // namespace ui::skin
