// The real `talvo` started for a driven test: its own home, data and runtime folders, Qt
// offscreen, the driver library preloaded and listening at a socket in those folders, and
// (when given a service) the SDK pointed at that ServiceFixture's address and certificate.
//
//   talvo_test::ServiceFixture service;
//   ASSERT_TRUE(service.Start()) << service.error();
//   talvo_test::DrivenTalvo talvo(&service);
//   const pid_t pid = talvo.Start();
//   ASSERT_TRUE(talvo.driver().WaitForWindow("LoginForm"));
//   ...
//   EXPECT_TRUE(talvo.WaitForExitCode(pid, 0));
#pragma once

#include <sys/types.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "client/talvo_driver.h"
#include "e2e/app/talvo_launcher.h"

namespace talvo_test {

class ServiceFixture;

class DrivenTalvo {
 public:
  static constexpr char kDriverLibrary[] = "libtalvo_test_driver.so";

  explicit DrivenTalvo(const ServiceFixture* service = nullptr);

  // Starts the program (see TalvoLauncher::Start).
  pid_t Start(const std::vector<std::string>& args = {});
  TalvoDriver& driver() { return driver_; }
  TalvoLauncher& launcher() { return launcher_; }
  std::string SocketPath() const { return launcher_.root() + "/driver.sock"; }

  // Until the process ends with `code` (a child or an adopted copy); says how it ended else.
  ::testing::AssertionResult WaitForExitCode(pid_t pid, int code,
                                             std::chrono::milliseconds timeout = std::chrono::seconds(20));

 private:
  TalvoLauncher launcher_;
  TalvoDriver driver_{SocketPath()};
};

}  // namespace talvo_test
