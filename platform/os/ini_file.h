// INI files: "[section]" headers and "key=value" lines, UTF-8 (a byte-order mark at the start
// is read past and kept when the file is written). Section and key names compare
// without regard to ASCII case; the first matching key wins. There is no cache: every call
// reads the file, and every write replaces it atomically (temporary file, then rename), so a
// crash never leaves a torn file.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace nos {

// Longest value a read returns, in UTF-16 units (a character is never split).
inline constexpr size_t kIniMaxValueUnits = 255;

// The value, or "" when the file, section or key is missing or the file cannot be read.
std::string ReadIniString(const std::string& path, std::string_view section, std::string_view key,
                          size_t max_utf16_units = kIniMaxValueUnits);

// Sets the key, creating the file and section when missing and keeping every other line.
// Line breaks in the value become blanks (a value cannot start a new line). False, with
// nothing changed, when the folder is missing, the existing file cannot be read or is
// read-only, the key is empty or holds "=", "[" or a line break, or the write fails.
bool WriteIniString(const std::string& path, std::string_view section, std::string_view key,
                    std::string_view value);

}  // namespace nos
