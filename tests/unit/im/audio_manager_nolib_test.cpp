// nim_comp::AudioManager in a program folder without the audio module's library: InitAudio
// answers false, each time, and the missing entry point is reported by name.
#include <gtest/gtest.h>

#include <filesystem>

#include "im/audio_manager.h"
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
