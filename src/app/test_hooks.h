// Hooks for the end-to-end tests of the program, active only when their environment variables
// are set (see app/app_constants.h).
#pragma once

#include <string>

namespace shell_test_hooks {

// Writes "<pid>\n<what>\n<detail>\n" to the ready file (replacing it whole) when one is named.
void NotifyWindowShown(const std::wstring& what, const std::wstring& detail = L"");

enum class CrashPoint { kNone, kStartup, kLoop };
CrashPoint RequestedCrashPoint();
// A real invalid memory access, so the crash goes through the fatal-signal handler.
[[noreturn]] void CrashNow();

}  // namespace shell_test_hooks
