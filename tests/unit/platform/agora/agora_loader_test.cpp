// The program's side of the Agora SDK: the library next to the program, its factory found by
// name, each call a new engine.
#include <gtest/gtest.h>

#include "platform/agora/agora_rtc_loader.h"
#include "scoped_env.h"

namespace {

using namespace agora::rtc;

TEST(AgoraLoaderTest, FindsTheFactoryByNameAndMakesEngines) {
  // The three variables are set before an engine is made, so the test needs neither a microphone
  // nor a sound server.
  ScopedEnv input("TALVO_VOICE_INPUT", "silence");
  ScopedEnv output("TALVO_VOICE_OUTPUT", "null");
  ScopedEnv pulse("PULSE_SERVER", "unix:/nonexistent/talvo-test-no-server");
  std::string error;
  const AgoraRtcEngineFactory factory = agora_loader::LoadFactory(&error);
  ASSERT_NE(factory, nullptr) << error;
  // A second call gives the same factory pointer, whereas each CreateEngine call gives an engine
  // of its own.
  EXPECT_EQ(agora_loader::LoadFactory(&error), factory) << "loaded once";
  IRtcEngine* first = agora_loader::CreateEngine(&error);
  IRtcEngine* second = agora_loader::CreateEngine(&error);
  ASSERT_NE(first, nullptr) << error;
  ASSERT_NE(second, nullptr);
  EXPECT_NE(first, second);
  RtcEngineContext context;
  context.appId = "7c3e19a0d54b4f2e8a61b09c3d7f25e4";
  EXPECT_EQ(first->initialize(context), 0);
  void* parameters = nullptr;
  ASSERT_EQ(first->queryInterface(AGORA_IID_RTC_ENGINE_PARAMETER, &parameters), 0);
  // A real call through the interface shows that the loaded library and the program agree on its
  // layout.
  EXPECT_EQ(static_cast<IRtcEngineParameter*>(parameters)->setInt("che.audio.playout.signal.volume", 100), 0);
  static_cast<IRtcEngineParameter*>(parameters)->release();
  // Each engine is released by itself, one without waiting and one with, so both forms run through
  // the loaded library.
  first->release(false);
  second->release(true);
}

}  // namespace
