// Steps of a test's set-up that mostly wait (peer processes starting and logging in, the program
// starting beside them), run side by side, each on a thread of its own, instead of one after the
// other. GoogleTest records a failure on any thread in the running test, but
// ASSERT_NO_FATAL_FAILURE sees only its own thread's: check ::testing::Test::HasFatalFailure()
// afterwards.
#pragma once

#include <functional>
#include <thread>
#include <vector>

namespace talvo_test {

// Runs every step, each on its own thread, and returns once all have ended.
inline void SideBySide(const std::vector<std::function<void()>>& steps) {
  std::vector<std::jthread> threads;
  threads.reserve(steps.size());
  for (const auto& step : steps) {
    if (step) threads.emplace_back(step);
  }
}

}  // namespace talvo_test
