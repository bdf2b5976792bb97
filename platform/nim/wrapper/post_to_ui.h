// The wrapper hands every SDK result to the program's UI thread (thread id 0 of the thread
// manager), where the program's handlers run.
#pragma once

#include "platform/base/framework_thread.h"

namespace nim {

inline constexpr int kUiThreadId = 0;

// False when the UI thread is not registered (the task is dropped).
inline bool PostToUi(nbase::StdClosure task) {
  return nbase::ThreadManager::PostTask(kUiThreadId, std::move(task));
}

}  // namespace nim
