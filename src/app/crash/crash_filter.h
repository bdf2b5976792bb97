// The process's handler of fatal signals: it writes a minidump named after the local time
// into the dump folder, starts a fresh copy of the program told where the dump lies, and
// ends the process with the original signal.
#pragma once

#include <string>

namespace crash {

struct CrashFilterSettings {
  // Folder of the dumps, ending in "/"; made when missing.
  std::string dump_dir;
  // Program started after a crash; empty starts nothing.
  std::string executable;
  // The relaunched program's one argument is relaunch_prefix + "<dump file name>" +
  // relaunch_suffix, so the caller encodes the folder part as its command line wants it.
  std::string relaunch_prefix;
  std::string relaunch_suffix;
  // A crash relaunch that crashes this soon after its start counts as crashing at start-up.
  int startup_window_seconds = 10;
};

// Installs CrashFilter for SIGSEGV, SIGBUS, SIGFPE, SIGILL and SIGABRT, running on an
// alternate signal stack (of the calling thread). Everything the handler needs is computed
// here; the handler itself only makes async-signal-safe calls. Call once, first thing.
bool InstallCrashFilter(const CrashFilterSettings& settings);

// Gives the calling thread its own alternate signal stack, so a stack overflow on it still
// reaches the handler (the thread that installed the filter has one already). Call on the
// thread when it starts, and RemoveThreadSignalStack before it ends.
void InstallThreadSignalStack();
void RemoveThreadSignalStack();

// Tells the handler that the UI loop has run. A crash relaunch that crashes before that (or
// within its first seconds) is not relaunched again, so a crash at start-up cannot loop.
void MarkUiLoopRunning();

// True when this process was started by the crash handler of a crashed one.
bool IsCrashRelaunch();

// The dump path the handler would use for a crash at `unix_seconds` (for tests and logs).
std::string DumpPathFor(long long unix_seconds);

}  // namespace crash
