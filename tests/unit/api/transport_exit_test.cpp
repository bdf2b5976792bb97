// A request still under way when the process exits. The transport's stop at exit must not call
// back into a program that is being torn down, and what the request held must be freed all the
// same: in the sanitizer build the leak check at exit fails the process otherwise.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "api/transport_post.h"
#include "unit/platform/nim/local_tls_server.h"
#include "wait_until.h"

namespace {

using talvo_test::LocalTlsServer;

constexpr int kCalledBack = 3;
constexpr int kNeverArrived = 4;

TEST(TransportExitTest, ARequestInFlightAtExitIsFreedWithoutCallingBack) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        LocalTlsServer server([](const auto&) { return LocalTlsServer::Response::Hang(); });
        talvo_test::ScopedServiceEnv env(server.address(), server.ca_file());
        // Captures a block of its own, as a sender's callback does.
        const std::string owner(64, 'o');
        PostToTransport("https://api.talvo.example/v1/ruzerazo/list", nullptr,
                        [owner](bool, int, const std::string&) { std::_Exit(kCalledBack); },
                        [](nim_http::HttpRequestHandle) {});
        if (!talvo_test::WaitUntil([&] { return server.requests().size() == 1; })) {
          std::_Exit(kNeverArrived);
        }
        // Out without unwinding: the server still holds the request unanswered.
        std::exit(0);
      },
      testing::ExitedWithCode(0), "");
}

}  // namespace
