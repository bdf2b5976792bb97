// Turns SIGTERM, SIGINT and SIGHUP into a call on the UI thread, so a termination request
// can leave the program the orderly way (windows closed, loop quit, threads stopped).
#pragma once

#include <functional>

namespace ui {

// From now on each of the three signals calls `on_signal` (with the signal number) on a later
// turn of the UI loop. Call on the UI thread once the toolkit has started.
void WatchTerminationSignals(std::function<void(int)> on_signal);
// Restores the signals' default actions; a later signal ends the process at once.
void StopWatchingTerminationSignals();

}  // namespace ui
