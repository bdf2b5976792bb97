// What the wrapper posts to the UI thread runs only while the SDK instance that reported it is
// current: nim::Client::Cleanup ends the instance, and whatever it reported that still waits in
// the UI thread's queue is skipped there.
#pragma once

#include <cstdint>

#include "platform/base/framework_thread.h"

namespace nim {

std::uint64_t SdkGeneration();
// Called by nim::Client::Cleanup once the SDK has stopped.
void EndSdkGeneration();
// Posts `task` to the UI thread; it is skipped there when Cleanup came between.
bool PostToUiInGeneration(nbase::StdClosure task);
// The tasks posted so far by PostToUiInGeneration: while it stays the same, nothing of the
// wrapper's was posted after the last one.
std::uint64_t UiPostsSoFar();

}  // namespace nim
