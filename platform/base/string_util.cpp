/*
 * Converts text between UTF-8 and wide strings, formats it printf-style, and trims, splits,
 * replaces, changes case and measures it. Most operations are written once as a template over the
 * character type, and the public narrow and wide overloads only pick the instance. Wide text holds
 * one code point per wchar_t, which is why the UTF-16 helpers at the end must work out surrogate
 * pairs by value. Input that cannot be converted becomes a replacement character instead of an
 * error. Nothing is shared between calls.
 */
#include "platform/base/string_util.h"

#include <cstdarg>
#include <cstdio>
#include <cwchar>

namespace nbase {

namespace {

// U+FFFD, the Unicode replacement character, stands in for whatever either conversion direction
// cannot represent.
constexpr char32_t kReplacement = 0xFFFD;

// A fixed ASCII set, independent of the locale; a no-break space, for one, is not trimmed.
bool IsBlank(int c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

template <typename Char>
std::basic_string<Char> TrimImpl(std::basic_string_view<Char> text, bool left, bool right) {
  size_t begin = 0;
  size_t end = text.size();
  if (left) {
    while (begin < end && IsBlank(text[begin])) ++begin;
  }
  // The right scan stops at begin, which the left scan may have moved, so text made only of blanks
  // ends as an empty range.
  if (right) {
    while (end > begin && IsBlank(text[end - 1])) --end;
  }
  return std::basic_string<Char>(text.substr(begin, end - begin));
}

template <typename Char>
std::vector<std::basic_string<Char>> SplitImpl(std::basic_string_view<Char> text,
                                               std::basic_string_view<Char> delimiter) {
  std::vector<std::basic_string<Char>> pieces;
  // An empty delimiter would be found at start again and again without moving forward, so the text
  // is returned as a single piece.
  if (delimiter.empty()) {
    pieces.emplace_back(text);
    return pieces;
  }
  size_t start = 0;
  while (true) {
    size_t found = text.find(delimiter, start);
    // The rest is added even when empty, so there is one piece more than there are delimiters:
    // "a,,b," at "," gives "a", "", "b" and "", and empty text gives one empty piece.
    if (found == std::basic_string_view<Char>::npos) {
      pieces.emplace_back(text.substr(start));
      return pieces;
    }
    pieces.emplace_back(text.substr(start, found - start));
    start = found + delimiter.size();
  }
}

template <typename Char>
size_t ReplaceAllImpl(std::basic_string<Char>& text, std::basic_string_view<Char> from,
                      std::basic_string_view<Char> to) {
  // An empty pattern matches everywhere, so the loop below would never end.
  if (from.empty()) return 0;
  size_t count = 0;
  size_t pos = 0;
  while ((pos = text.find(from, pos)) != std::basic_string<Char>::npos) {
    text.replace(pos, from.size(), to);
    // The search resumes after the inserted text, so replacing "a" with "aa" terminates. Matches
    // formed by a replacement are not seen: "aaa" with "aa" replaced by "a" becomes "aa", count 1.
    pos += to.size();
    ++count;
  }
  return count;
}

// Only A to Z change, so the bytes of multi-byte UTF-8 characters pass through intact and the
// length stays the same.
template <typename Char>
Char LowerASCII(Char c) { return (c >= 'A' && c <= 'Z') ? static_cast<Char>(c - 'A' + 'a') : c; }
template <typename Char>
Char UpperASCII(Char c) { return (c >= 'a' && c <= 'z') ? static_cast<Char>(c - 'a' + 'A') : c; }

template <typename Char, typename Map>
std::basic_string<Char> MapChars(std::basic_string_view<Char> text, Map map) {
  std::basic_string<Char> out(text);
  for (Char& c : out) c = map(c);
  return out;
}

template <typename Char>
bool EqualsIgnoreCaseImpl(std::basic_string_view<Char> a, std::basic_string_view<Char> b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (LowerASCII(a[i]) != LowerASCII(b[i])) return false;
  }
  return true;
}

void AppendUTF8(std::string& out, char32_t cp) {
  // Surrogate values are not characters of their own, so a pair stored as two wide characters
  // comes out as two replacements.
  if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = kReplacement;
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    // Each trailing byte carries six bits, the lead byte the rest: U+20AC splits into 2, 0x02 and
    // 0x2C and is written as E2 82 AC.
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

template <typename Char>
std::basic_string<Char> VFormat(int (*print)(Char*, size_t, const Char*, va_list), const Char* format,
                                va_list args) {
  std::basic_string<Char> out(256, Char(0));
  // vswprintf reports a too-small buffer only as -1, so grow until the text fits.
  for (int attempt = 0; attempt < 16; ++attempt) {
    va_list copy;
    // Printing uses up the argument list, so every attempt needs a fresh copy of it.
    va_copy(copy, args);
    int written = print(out.data(), out.size(), format, copy);
    va_end(copy);
    // A result equal to the buffer size was cut short, since the terminator takes one place.
    if (written >= 0 && static_cast<size_t>(written) < out.size()) {
      out.resize(static_cast<size_t>(written));
      return out;
    }
    // vsnprintf returns the length it needs: 300 characters fail in 256, the buffer becomes 301,
    // and the second attempt fits. A result of -1 gives no length, so the buffer grows fourfold.
    out.resize(written > 0 ? static_cast<size_t>(written) + 1 : out.size() * 4);
  }
  return {};
}

int NarrowPrint(char* buffer, size_t size, const char* format, va_list args) {
  return std::vsnprintf(buffer, size, format, args);
}
int WidePrint(wchar_t* buffer, size_t size, const wchar_t* format, va_list args) {
  return std::vswprintf(buffer, size, format, args);
}

}  // namespace

std::wstring UTF8ToWide(std::string_view utf8) {
  std::wstring out;
  // Every character written consumes at least one byte, so this reservation is never exceeded.
  out.reserve(utf8.size());
  size_t i = 0;
  while (i < utf8.size()) {
    unsigned char lead = static_cast<unsigned char>(utf8[i]);
    if (lead < 0x80) {
      out.push_back(static_cast<wchar_t>(lead));
      ++i;
      continue;
    }
    int extra = 0;
    char32_t cp = 0;
    char32_t min = 0;
    // The lead byte gives the number of continuation bytes and the first payload bits. min is the
    // smallest value that needs this length; it rejects overlong forms such as C0 80, which
    // decodes to 0.
    if ((lead & 0xE0) == 0xC0) { extra = 1; cp = lead & 0x1F; min = 0x80; }
    else if ((lead & 0xF0) == 0xE0) { extra = 2; cp = lead & 0x0F; min = 0x800; }
    else if ((lead & 0xF8) == 0xF0) { extra = 3; cp = lead & 0x07; min = 0x10000; }
    else {
      // A continuation byte without a lead, or a byte from F8 up, is replaced on its own.
      out.push_back(static_cast<wchar_t>(kReplacement));
      ++i;
      continue;
    }
    size_t j = 1;
    for (; j <= static_cast<size_t>(extra) && i + j < utf8.size(); ++j) {
      unsigned char next = static_cast<unsigned char>(utf8[i + j]);
      // The byte that breaks the sequence is not consumed: in E2 82 41 the first two bytes become
      // one replacement and the 41 is then read as "A".
      if ((next & 0xC0) != 0x80) break;
      cp = (cp << 6) | (next & 0x3F);
    }
    if (j != static_cast<size_t>(extra) + 1 || cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
      // A broken sequence: one replacement for the bytes consumed, resync at the next byte.
      out.push_back(static_cast<wchar_t>(kReplacement));
      i += j;
      continue;
    }
    out.push_back(static_cast<wchar_t>(cp));
    i += j;
  }
  return out;
}

std::string WideToUTF8(std::wstring_view wide) {
  std::string out;
  out.reserve(wide.size());
  for (wchar_t c : wide) AppendUTF8(out, static_cast<char32_t>(c));
  return out;
}

std::string StringPrintf(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string out = VFormat<char>(NarrowPrint, format, args);
  va_end(args);
  return out;
}

std::wstring StringPrintf(const wchar_t* format, ...) {
  va_list args;
  va_start(args, format);
  std::wstring out = VFormat<wchar_t>(WidePrint, format, args);
  va_end(args);
  return out;
}

std::string StringTrim(std::string_view text) { return TrimImpl(text, true, true); }
std::wstring StringTrim(std::wstring_view text) { return TrimImpl(text, true, true); }
std::string StringTrimLeft(std::string_view text) { return TrimImpl(text, true, false); }
std::wstring StringTrimLeft(std::wstring_view text) { return TrimImpl(text, true, false); }
std::string StringTrimRight(std::string_view text) { return TrimImpl(text, false, true); }
std::wstring StringTrimRight(std::wstring_view text) { return TrimImpl(text, false, true); }

std::vector<std::string> StringSplit(std::string_view text, std::string_view delimiter) {
  return SplitImpl(text, delimiter);
}
std::vector<std::wstring> StringSplit(std::wstring_view text, std::wstring_view delimiter) {
  return SplitImpl(text, delimiter);
}

size_t StringReplaceAll(std::string& text, std::string_view from, std::string_view to) {
  return ReplaceAllImpl(text, from, to);
}
size_t StringReplaceAll(std::wstring& text, std::wstring_view from, std::wstring_view to) {
  return ReplaceAllImpl(text, from, to);
}

std::string MakeLowerString(std::string_view text) { return MapChars(text, LowerASCII<char>); }
std::wstring MakeLowerString(std::wstring_view text) { return MapChars(text, LowerASCII<wchar_t>); }
std::string MakeUpperString(std::string_view text) { return MapChars(text, UpperASCII<char>); }
std::wstring MakeUpperString(std::wstring_view text) { return MapChars(text, UpperASCII<wchar_t>); }

bool EqualsIgnoreCaseASCII(std::string_view a, std::string_view b) { return EqualsIgnoreCaseImpl(a, b); }
bool EqualsIgnoreCaseASCII(std::wstring_view a, std::wstring_view b) { return EqualsIgnoreCaseImpl(a, b); }

size_t Utf16Length(std::wstring_view text) {
  size_t units = 0;
  // Code points above 0xFFFF take a surrogate pair in UTF-16, so "a" followed by U+1F600 counts as
  // 3.
  for (wchar_t c : text) units += static_cast<char32_t>(c) > 0xFFFF ? 2 : 1;
  return units;
}

std::wstring TruncateUtf16(std::wstring_view text, size_t max_units) {
  size_t units = 0;
  size_t i = 0;
  for (; i < text.size(); ++i) {
    size_t width = static_cast<char32_t>(text[i]) > 0xFFFF ? 2 : 1;
    // A character that needs two units is never halved: with max_units 2, "a" followed by U+1F600
    // gives just "a". Cutting stops there, even if a later, narrower character would fit.
    if (units + width > max_units) break;
    units += width;
  }
  return std::wstring(text.substr(0, i));
}

}  // namespace nbase
