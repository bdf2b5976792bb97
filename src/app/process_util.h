// Instance guards and process helpers of the application shell.
#pragma once

#include <cstdint>
#include <string>

// The lock file of a name inside the data folder (GetAppDataDir(), made when missing): the
// copies of the program that share a data folder, whatever their runtime folders, share their
// locks. "" when there is no data folder.
std::string DataFolderLockPath(const std::string& name);

// True when another copy of this program (same executable file name, any folder) holds the
// single-instance lock of this data folder; otherwise this process takes it and keeps it until
// it ends. A process started by RelaunchSelf waits up to kRelaunchLockWaitMs for its parent to
// let go first. A lock file that cannot be used is logged and reads as no other instance.
bool IsAnotherInstanceRunning();
inline constexpr int kRelaunchLockWaitMs = 10'000;

// Takes the named lock (DataFolderLockPath) and holds it until the process ends; false when
// another process holds it.
bool HoldNamedLock(const std::string& name);

// Starts this program again with the parameter text (items as FormatRunTimeArgItem writes
// them); the new process sees exactly this text as its command line.
bool RelaunchSelf(const std::wstring& params);

// Processes whose executable is exactly this path (Linux paths are case-sensitive, links
// resolved).
uint32_t FindProcessIdByPath(const std::wstring& path);
// Ends this user's processes of the path (SIGTERM, SIGKILL after 2 s). Ends nothing, and is
// false, unless the path is absolute and names an executable file other than this program.
bool KillProcessesByPath(const std::wstring& path);
// The path is absolute, valid text, names an executable regular file, and is not this program.
bool IsStartablePlayerPath(const std::wstring& path);

// Starts a program from a command line (split as Windows programs split theirs), without a
// shell; true once it runs.
bool StartProcess(const std::wstring& command_line);
// Starts the program at `path` with no arguments (a path with blanks stays one path).
bool StartProgram(const std::wstring& path);
