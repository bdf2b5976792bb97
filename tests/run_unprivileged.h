// Runs a check as an ordinary user. File permissions do not stop root, so under root the check
// runs in a forked child that has become "nobody" and owns `folder` (and everything in it), so
// that only the mode bits a test sets decide what it may read and write. The child is a plain
// fork: the folder it works in is the parent's, which the parent removes.
#pragma once

#include <gtest/gtest.h>
#include <sys/types.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace talvo_test {

inline constexpr uid_t kNobodyId = 65534;

template <typename Check>
void RunUnprivileged(const std::string& folder, Check check) {
  if (geteuid() != 0) {
    check();
    return;
  }
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    ASSERT_EQ(lchown(entry.path().c_str(), kNobodyId, kNobodyId), 0) << entry.path();
  }
  ASSERT_EQ(chown(folder.c_str(), kNobodyId, kNobodyId), 0);
  GTEST_FLAG_SET(death_test_style, "fast");
  EXPECT_EXIT(
      {
        if (setgid(kNobodyId) != 0 || setuid(kNobodyId) != 0) _exit(2);
        check();
        _exit(testing::Test::HasFailure() ? 1 : 0);
      },
      testing::ExitedWithCode(0), "");
}

}  // namespace talvo_test
