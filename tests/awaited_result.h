// One value that an asynchronous callback delivers and a test waits for, with a bound.
#pragma once

#include <gtest/gtest.h>

#include <mutex>
#include <utility>

#include "wait_until.h"

namespace talvo_test {

template <typename T>
struct Result {
  std::mutex mutex;
  bool done = false;
  T value{};
  void Set(T v) {
    std::lock_guard lock(mutex);
    value = std::move(v);
    done = true;
  }
  // The value once set; a failed expectation and the default value when it never comes.
  T Wait() {
    EXPECT_TRUE(WaitUntil([&] {
      std::lock_guard lock(mutex);
      return done;
    }));
    std::lock_guard lock(mutex);
    return value;
  }
};

}  // namespace talvo_test
