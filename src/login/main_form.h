// The lobby window the login opens. The lobby lies above the login, so the program tells the
// login at start-up how to show it; the login knows it only by its class name.
#pragma once

#include <functional>
#include <string>

inline constexpr wchar_t kMainFormClassName[] = L"MainForm";

// Shows the lobby under a window id: raises it when it is open, else makes and shows it.
using MainFormOpener = std::function<void(const std::wstring& window_id)>;
void SetMainFormOpener(MainFormOpener opener);

// Shows the lobby through the opener; without one (a program that has no lobby) nothing.
void ShowMainForm(const std::wstring& window_id);
