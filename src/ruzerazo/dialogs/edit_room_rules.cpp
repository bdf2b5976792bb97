/*
 * Judges the room edit window's entries from their text alone.
 */
#include "ruzerazo/dialogs/edit_room_rules.h"

#include <algorithm>

#include "ruzerazo/dialogs/dialog_names.h"

bool IsSavableRoomPassword(const std::wstring& password) {
  if (password.empty()) return true;
  // Compared with L'0' to L'9' directly, so full-width digits fail.
  return password.size() == static_cast<size_t>(dialog_names::kPasswordLength) &&
         std::ranges::all_of(password, [](wchar_t c) { return c >= L'0' && c <= L'9'; });
}

bool EditEnsureEnabled(const std::wstring& room_name, const std::wstring& password) {
  const bool named = std::ranges::any_of(room_name, [](wchar_t c) {
    // U+3000 is the full-width space, so a name made of those alone counts as blank.
    return c != L' ' && c != L'\t' && c != L'\r' && c != L'\n' && c != L'\u3000';
  });
  return named && IsSavableRoomPassword(password);
}
