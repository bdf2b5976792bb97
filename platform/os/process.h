// Starting, finding and ending processes. Programs are started directly, never through a shell.
#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>
#include <vector>

namespace nos {

// Splits a command line into arguments the way Windows programs read theirs: blanks separate
// arguments, "..." groups blanks into one, 2n backslashes before a quote give n backslashes,
// 2n+1 give n and a literal quote; other backslashes are plain characters.
std::vector<std::string> SplitCommandLine(std::string_view command_line);

// Starts argv[0] (looked up on PATH when it holds no "/") with the arguments, in a new
// session, not as a child that needs reaping. `extra_env` entries ("NAME=value") are added to
// this process's environment for the new program. True once the program is running; its id
// goes to `pid` when given.
bool StartProcess(const std::vector<std::string>& argv, pid_t* pid = nullptr,
                  const std::vector<std::string>& extra_env = {});

// The ids of the processes (of any user whose /proc entry we may read) whose executable is
// exactly `executable_path`, links in it resolved.
std::vector<pid_t> FindProcessesByPath(const std::string& executable_path);
// The first of them, or 0.
pid_t FindProcessIdByPath(const std::string& executable_path);
// Ends those of them that run as this user: SIGTERM, then SIGKILL for any still there after
// kKillGrace. True when at least one matched.
inline constexpr int kKillGraceMs = 2000;
bool KillProcessesByPath(const std::string& executable_path);

// True when the path names an executable regular file other than this program's own.
bool IsOtherExecutable(const std::string& path);

// Starts this program's executable again with the arguments, marked as a relaunch (see
// kRelaunchEnvVar in lock_file.h).
bool RelaunchSelf(const std::vector<std::string>& arguments);

// Opens a file, folder or link with the desktop's handler (xdg-open, else gio open).
bool ShellOpen(const std::string& target);

}  // namespace nos
