// The restart that the run-time argument "Restart" asks for, run when the process exits.
#pragma once

#include <string>

// " /Account:<account> " followed by " /ExitWhy:<reason> "; an item whose value is empty is
// left out, so neither value gives "".
std::wstring BuildRestartParams();

// Exit handler (atexit): starts the program again with BuildRestartParams() when "Restart" is
// set. The new copy waits for this process to let go of the single-instance lock.
void RelaunchOnExit();
