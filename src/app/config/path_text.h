// Folder texts as the settings store builds them. On this system the path separator the
// names speak of ("backslash") is "/".
#pragma once

#include <string>

// Without the characters up to U+0020 (blanks and control characters) at either end.
std::wstring TrimWString(const std::wstring& text);
// Trimmed, then without one trailing separator: "/a/b/" -> "/a/b".
std::wstring RemoveTrailingBackslash(const std::wstring& path);
// Trimmed, then with one trailing separator unless empty or already ending in one:
// "/a/b" -> "/a/b/".
std::wstring AddTrailingBackslash(const std::wstring& path);
