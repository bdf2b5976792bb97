// The room edit window's rules, without its window.
#pragma once

#include <string>

// A password the room may carry: none, or exactly four ASCII digits (what the password window
// lets a member type back).
bool IsSavableRoomPassword(const std::wstring& password);
// "btn_ensure" is usable: a room name that is not only blanks and a savable password.
bool EditEnsureEnabled(const std::wstring& room_name, const std::wstring& password);
