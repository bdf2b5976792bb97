// The program's UI thread for tests without a UI: a worker loop registered under kThreadUI,
// running from construction to destruction, where everything posted to the UI thread (toasts,
// the SDK's download completions) is delivered.
#pragma once

#include "registered_test_thread.h"

namespace talvo_test {

// Thread 0: the program's kThreadUI, and the thread the IM SDK wrapper posts completions to.
inline constexpr int kUiThreadId = 0;

class TestUiThread : public RegisteredTestThread {
 public:
  TestUiThread() : RegisteredTestThread(kUiThreadId) { Start(); }

  // True when called on the (stand-in) UI thread.
  static bool IsCurrent() { return nbase::ThreadManager::QueryThreadId() == kUiThreadId; }
};

}  // namespace talvo_test
