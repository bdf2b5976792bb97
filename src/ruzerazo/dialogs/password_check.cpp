/*
 * Decides whether a typed password fits the room's, trimming only the typed side.
 */
#include "ruzerazo/dialogs/password_check.h"

#include "ruzerazo/dialogs/dialog_names.h"

namespace {

// Takes an unsigned byte because UTF-8 bytes from 128 up would be negative as signed char and pass
// as below 30.
bool Trimmed(unsigned char c) { return c == ' ' || c < 30; }

}  // namespace

std::string TrimTypedPassword(const std::string& typed) {
  size_t begin = 0;
  size_t end = typed.size();
  while (begin < end && Trimmed(static_cast<unsigned char>(typed[begin]))) ++begin;
  while (end > begin && Trimmed(static_cast<unsigned char>(typed[end - 1]))) --end;
  return typed.substr(begin, end - begin);
}

bool PasswordMatches(const std::string& typed, const std::string& expected) {
  return TrimTypedPassword(typed) == expected;
}

bool PasswordLongEnough(int utf16_length) { return utf16_length >= dialog_names::kPasswordLength; }
