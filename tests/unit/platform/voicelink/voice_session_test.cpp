// The voice session on its own thread, without a service: the configured address decides where
// the link goes, a service that is not there fails the login, events may call the session
// back, and none runs once the session is destroyed.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

#include "platform/media/protocol/voice_control.h"
#include "platform/voicelink/voice_session.h"
#include "refusing_port.h"
#include "scoped_env.h"

namespace {

namespace vc = voice_control;
using namespace std::chrono_literals;

using talvo_test::RefusingPort;

struct Codes {
  std::mutex mutex;
  std::condition_variable cv;
  std::vector<int> codes;

  void Add(int code) {
    std::lock_guard lock(mutex);
    codes.push_back(code);
    cv.notify_all();
  }
  bool WaitFor(std::size_t count) {
    std::unique_lock lock(mutex);
    return cv.wait_for(lock, 10s, [&] { return codes.size() >= count; });
  }
};

voicelink::LoginParams AnyLogin() {
  return voicelink::LoginParams::Agora(vc::kAgoraAppId, 66001, "100002");
}

TEST(VoiceSessionTest, TheConfiguredAddressDecidesAndAnAbsentServiceFailsTheLogin) {
  RefusingPort refusing;
  struct Case {
    const char* address;
    int code;
  };
  const std::string refusing_address = refusing.address();
  const Case cases[] = {
      {refusing_address.c_str(), vc::kCodeLinkFailed},
      {"no port here", vc::kCodeNoAddress},
      {"127.0.0.1:99999", vc::kCodeNoAddress},
  };
  for (const Case& c : cases) {
    ScopedEnv address("TALVO_SERVICE_ADDR", c.address);
    Codes codes;
    voicelink::SessionOptions options;
    options.log = [](const std::string&) {};
    options.events.login = [&](int code, const std::vector<std::string>&) { codes.Add(code); };
    auto session = voicelink::VoiceSession::Create(std::move(options));
    session->Login(AnyLogin());
    ASSERT_TRUE(codes.WaitFor(1)) << c.address;
    EXPECT_EQ(codes.codes, std::vector<int>{c.code}) << c.address;
    EXPECT_FALSE(session->IsLoggedIn());
  }
}

TEST(VoiceSessionTest, EventsMayCallBackAndNoneRunsAfterTheSessionIsGone) {
  RefusingPort refusing;
  for (int round = 0; round < 50; ++round) {
    Codes codes;
    std::atomic<bool> gone{false};
    std::atomic<int> late{0};
    voicelink::SessionOptions options;
    options.log = [](const std::string&) {};
    options.target = wslink::LinkTarget{"127.0.0.1", refusing.address().substr(10),
                                        vc::kLinkHost, vc::kLinkPath, ""};
    // The events reach the session through a plain pointer: it stays valid until the destructor
    // has returned, which is when events stop.
    voicelink::VoiceSession* raw = nullptr;
    options.events.login = [&](int code, const std::vector<std::string>&) {
      if (gone) ++late;
      codes.Add(code);
      // Calling the session from its own event neither blocks nor re-enters.
      raw->Play("x");
      raw->Login(AnyLogin());
    };
    options.events.play = [&](const std::string&, int code) {
      if (gone) ++late;
      codes.Add(code);
    };
    auto session = voicelink::VoiceSession::Create(std::move(options));
    raw = session.get();
    session->Login(AnyLogin());
    if (round % 2 == 0) ASSERT_TRUE(codes.WaitFor(2));  // half the rounds end mid-way
    session.reset();
    gone = true;
    EXPECT_EQ(late, 0) << round;
  }
}

}  // namespace
