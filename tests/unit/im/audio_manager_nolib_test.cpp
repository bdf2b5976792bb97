// nim_comp::AudioManager in a program folder without the audio module's library: InitAudio
// answers false, each time, and the missing entry point is reported by name.
#include <gtest/gtest.h>

#include <filesystem>

#include "im/audio_manager.h"
#include "im/session/ring.h"
#include "log_capture.h"
#include "scoped_temp_dir.h"
#include "platform/nim/wrapper/sdk_loader.h"

namespace {

TEST(AudioManagerWithoutTheLibrary, AnswersFalseAndTriesAgainNextTime) {
  ASSERT_FALSE(std::filesystem::exists(nim::SdkLoader::LibraryPath(nim::SdkLibrary::kNimAudio)));
  testing::internal::CaptureStdout();
  EXPECT_FALSE(nim_comp::AudioManager::GetInstance()->InitAudio(L"/data/account/"));
  EXPECT_FALSE(nim_comp::AudioManager::GetInstance()->InitAudio(L"/data/account/"));
  const std::string printed = testing::internal::GetCapturedStdout();
  EXPECT_NE(printed.find("function [ nim_audio_init_module ] not found \n"), std::string::npos) << printed;
  EXPECT_FALSE(nim::SdkLoader::IsLoaded(nim::SdkLibrary::kNimAudio));
}

}  // namespace

namespace {

TEST(RingWithoutTheLibrary, InitAnswersFalseWithTheLogLineAndPlayDoesNothing) {
  ScopedTempDir dir;
  talvo_test::LogCapture log(dir.path() + "app.log");
  nim_comp::Ring ring;
  EXPECT_FALSE(ring.Init(nullptr));
  EXPECT_EQ(log.Count("MCIWndCreateW error 127"), 1) << log.Text();
  ring.Play(nim_comp::kRingNewMessage);
  EXPECT_EQ(log.Count("MCIWndOpen error"), 0) << log.Text();
}

}  // namespace
