// The program's UI thread for tests without a UI: a worker loop registered under kThreadUI,
// running from construction to destruction, where everything posted to the UI thread (toasts,
// the SDK's download completions) is delivered.
#pragma once

#include "app/threads.h"
#include "registered_test_thread.h"

namespace talvo_test {

class TestUiThread : public RegisteredTestThread {
 public:
  TestUiThread() : RegisteredTestThread(kThreadUI) { Start(); }

  // True when called on the (stand-in) UI thread.
  static bool IsCurrent() { return nbase::ThreadManager::QueryThreadId() == kThreadUI; }
};

}  // namespace talvo_test
