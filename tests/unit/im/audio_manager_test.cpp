// nim_comp::AudioManager with the real audio module next to the program: the login's start
// runs the module for the account's folder, whose clips then go to its "audio/" folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <mutex>
#include <optional>

#include "im/audio_manager.h"
#include "platform/nim/wrapper/nim_audio.h"
#include "scoped_env.h"
#include "scoped_temp_dir.h"
#include "ui_thread_fixture.h"
#include "wait_until.h"

namespace {

TEST(AudioManagerTest, StartsTheModuleForTheAccountFolderOnce) {
  talvo_test::TestUiThread ui;
  ScopedEnv input("TALVO_VOICE_INPUT", "silence");
  ScopedEnv output("TALVO_VOICE_OUTPUT", "null");
  ScopedTempDir dir;
  auto* manager = nim_comp::AudioManager::GetInstance();
  ASSERT_TRUE(manager->InitAudio(std::filesystem::path(dir.path() + "account/").wstring()));
  EXPECT_TRUE(std::filesystem::is_directory(dir.path() + "account/audio"));
  EXPECT_TRUE(manager->InitAudio(L""));  // started: a later call changes nothing

  // The module runs: a capture is accepted and answered, and cancelling leaves no clip.
  std::mutex mutex;
  std::optional<int> cancelled;
  ASSERT_TRUE(nim_audio::Audio::RegCancelAudioCb([&](int code) {
    std::lock_guard lock(mutex);
    cancelled = code;
  }));
  ASSERT_TRUE(nim_audio::Audio::StartCapture("c", "r"));
  ASSERT_TRUE(nim_audio::Audio::CancelAudio());
  ASSERT_TRUE(talvo_test::WaitUntil([&] {
    std::lock_guard lock(mutex);
    return cancelled.has_value();
  }));
  EXPECT_EQ(*cancelled, 200);
  EXPECT_TRUE(std::filesystem::is_empty(dir.path() + "account/audio"));
  nim_audio::Audio::Cleanup();
}

}  // namespace
