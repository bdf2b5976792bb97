// The program's threads and the one way work moves between them.
#pragma once

#include <cstdint>

#include "platform/base/framework_thread.h"

enum ThreadId {
  kThreadUI = 0,          // MainThread: every window lives here
  kThreadDatabase = 1,    // "Database Thread": reads the remembered logins at start
  kThreadGlobalMisc = 2,  // "Global Misc Thread": time-outs, log trimming, the gift-player pump
};

inline bool PostTask(ThreadId id, nbase::StdClosure task) {
  return nbase::ThreadManager::PostTask(id, std::move(task));
}

inline bool PostDelayedTask(ThreadId id, nbase::StdClosure task, int64_t delay_us) {
  return nbase::ThreadManager::PostDelayedTask(id, std::move(task), delay_us);
}

// `times` runs, or -1 until the weak owner or flag the task is bound to goes away.
template <typename F>
bool PostRepeatedTask(ThreadId id, const nbase::WeakCallback<F>& task, int64_t delay_us, int times) {
  return nbase::ThreadManager::PostRepeatedTask(id, task, delay_us, times);
}
inline bool PostRepeatedTask(ThreadId id, nbase::StdClosure task, int64_t delay_us, int times) {
  return nbase::ThreadManager::PostRepeatedTask(id, std::move(task), delay_us, times);
}

// The form without a thread id repeats on the calling thread.
template <typename F>
bool PostRepeatedTask(const nbase::WeakCallback<F>& task, int64_t delay_us, int times) {
  return nbase::ThreadManager::PostRepeatedTask(nbase::ThreadManager::QueryThreadId(), task,
                                                delay_us, times);
}
