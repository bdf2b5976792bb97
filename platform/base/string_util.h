// Text helpers. Narrow strings are UTF-8; wide strings hold one code point per wchar_t.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace nbase {

// Invalid input becomes U+FFFD rather than being dropped, so lengths stay predictable.
std::wstring UTF8ToWide(std::string_view utf8);
std::string WideToUTF8(std::wstring_view wide);

// printf-style formatting into a new string.
std::string StringPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::wstring StringPrintf(const wchar_t* format, ...);

// ASCII blanks (space, tab, CR, LF, VT, FF) at the ends.
std::string StringTrim(std::string_view text);
std::wstring StringTrim(std::wstring_view text);
std::string StringTrimLeft(std::string_view text);
std::wstring StringTrimLeft(std::wstring_view text);
std::string StringTrimRight(std::string_view text);
std::wstring StringTrimRight(std::wstring_view text);

// Splits at every occurrence of `delimiter`, keeping empty pieces ("a,,b" -> a, "", b).
// An empty delimiter gives the whole text as one piece.
std::vector<std::string> StringSplit(std::string_view text, std::string_view delimiter);
std::vector<std::wstring> StringSplit(std::wstring_view text, std::wstring_view delimiter);

// Replaces every occurrence of `from` (non-empty) with `to`; returns how many were replaced.
size_t StringReplaceAll(std::string& text, std::string_view from, std::string_view to);
size_t StringReplaceAll(std::wstring& text, std::wstring_view from, std::wstring_view to);

// ASCII letters only; other characters are left as they are.
std::string MakeLowerString(std::string_view text);
std::wstring MakeLowerString(std::wstring_view text);
std::string MakeUpperString(std::string_view text);
std::wstring MakeUpperString(std::wstring_view text);
bool EqualsIgnoreCaseASCII(std::string_view a, std::string_view b);
bool EqualsIgnoreCaseASCII(std::wstring_view a, std::wstring_view b);

// The length of the text in UTF-16 code units (a character above U+FFFF counts two), the way
// Windows counts characters.
size_t Utf16Length(std::wstring_view text);
// The longest prefix of at most `max_units` UTF-16 units that does not split a character.
std::wstring TruncateUtf16(std::wstring_view text, size_t max_units);

}  // namespace nbase
