// Writes a minidump of the running process from inside a fatal-signal handler.
//
// Everything here is async-signal-safe: system calls and fixed static buffers only, no
// allocation, no stdio, no locks. The buffers make the writer non-reentrant: one dump at a
// time, which the crash handler guarantees.
#pragma once

#include <sys/types.h>
#include <ucontext.h>

#include <cstdint>

namespace crash {

struct CrashInfo {
  int signal = 0;
  int code = 0;                   // si_code
  uint64_t fault_address = 0;     // si_addr
  pid_t thread_id = 0;            // the crashing thread
  const ucontext_t* context = nullptr;  // its registers, as the signal handler received them
};

// Computes the parts of the dump that do not change during the run (system information).
// Call once, outside any signal handler, before the first WriteMiniDump.
void PrepareMiniDumpWriter();

// Writes header, system info, exception, thread list, module list (modules the crash
// address or the crashing thread's stack point into, with their build ids), memory list
// (that stack), misc info (the process id) and the process's memory map. False when the file
// could not be written completely.
bool WriteMiniDump(int fd, const CrashInfo& info);

}  // namespace crash
