// The room password window's rules, without its window.
#pragma once

#include <string>

// The typed text without blanks and control bytes (below 30) at either end.
std::string TrimTypedPassword(const std::string& typed);
// The typed text, trimmed, is the room's password byte for byte.
bool PasswordMatches(const std::string& typed, const std::string& expected);
// Enough has been typed to try it (more than 3 UTF-16 units).
bool PasswordLongEnough(int utf16_length);
