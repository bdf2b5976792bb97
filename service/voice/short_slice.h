// The fair scheduler's shortest slice for the calling thread, at its own nice: its wakeups then
// come before threads on the default slice without a larger share of the processor, which no
// unprivileged call may take. For threads whose work is short and wakes on a packet.
#pragma once

#include <string>

namespace talvo::service::voice {

// Empty when granted; else why not (a kernel without slices refuses; the thread runs on all
// the same).
std::string AskShortSlice();

}  // namespace talvo::service::voice
