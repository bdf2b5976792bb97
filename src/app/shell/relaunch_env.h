// Environment markers a relaunching process leaves for the program it starts (the relaunch
// mark itself, which makes the new copy wait for the old one's lock, is nos::kRelaunchEnvVar).
#pragma once

namespace shell_env {

// Set when the crash handler started this process; a crash relaunch that crashes again early
// is not relaunched once more.
inline constexpr char kCrashRelaunch[] = "TALVO_CRASH_RELAUNCH";

// Test hooks, read only when set.
// Path of a file written ("<pid>\n<window class>\n") once the first window is shown.
inline constexpr char kTestReadyFile[] = "TALVO_TEST_READY_FILE";
// "startup": crash before the UI loop runs; "loop": crash once the login window is shown.
inline constexpr char kTestCrashAt[] = "TALVO_TEST_CRASH_AT";

}  // namespace shell_env
