// nim_comp::AudioManager over a module that lacks one entry point: nothing in it is called, the
// missing one is reported by name, and the manager answers false each time.
#include <gtest/gtest.h>

#include "fake_nim_audio.h"
#include "im/audio_manager.h"

namespace {

TEST(AudioManagerWithoutAnEntryPoint, StartsNothingAndAnswersFalse) {
  testing::internal::CaptureStdout();
  EXPECT_FALSE(nim_comp::AudioManager::GetInstance()->InitAudio(L"/data/account/"));
  const std::string printed = testing::internal::GetCapturedStdout();
  EXPECT_NE(printed.find("function [ nim_audio_reg_enum_capture_device_cb ] not found \n"), std::string::npos)
      << printed;
  EXPECT_FALSE(nim_comp::AudioManager::GetInstance()->InitAudio(L"/data/account/"));
  EXPECT_TRUE(FakeAudioCalls().empty());
}

}  // namespace
