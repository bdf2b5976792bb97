// nim_comp::AudioManager over a stand-in module that records its calls: the module is started
// with the folder, the six notices are registered once and only after it started, and a
// module that did not start is tried again at the next login.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fake_nim_audio.h"
#include "app/app_dirs.h"
#include "im/audio_manager.h"
#include "im/session/ring.h"
#include "platform/base/string_util.h"

namespace {

const std::vector<std::string> kRegistrations = {
    "nim_audio_reg_start_play_cb",   "nim_audio_reg_stop_play_cb",
    "nim_audio_reg_start_capture_cb", "nim_audio_reg_stop_capture_cb",
    "nim_audio_reg_cancel_audio_cb", "nim_audio_reg_enum_capture_device_cb",
};

TEST(AudioManagerTest, RegistersTheNoticesOnceAfterTheModuleStarted) {
  auto* manager = nim_comp::AudioManager::GetInstance();
  FakeAudioSetInitResult(false);
  EXPECT_FALSE(manager->InitAudio(L"/data/first/"));
  EXPECT_EQ(FakeAudioCalls(), std::vector<std::string>{"nim_audio_init_module /data/first/"});

  // The next login tries again; now the module starts and the notices follow in their order.
  FakeAudioSetInitResult(true);
  EXPECT_TRUE(manager->InitAudio(L"/data/second/"));
  std::vector<std::string> expected = {"nim_audio_init_module /data/first/", "nim_audio_init_module /data/second/"};
  expected.insert(expected.end(), kRegistrations.begin(), kRegistrations.end());
  EXPECT_EQ(FakeAudioCalls(), expected);

  // Started: later logins change nothing.
  EXPECT_TRUE(manager->InitAudio(L"/data/third/"));
  EXPECT_EQ(FakeAudioCalls(), expected);
}

}  // namespace

namespace {

// After the manager's test: the stand-in's calls are counted from its start.
TEST(RingTest, EachPlayAsksTheModuleForTheNewMessageSoundOfTheProgramFolder) {
  nim_comp::Ring ring;
  ASSERT_TRUE(ring.Init(nullptr));
  const std::size_t before = FakeAudioCalls().size();
  ring.Play(nim_comp::kRingNewMessage);
  ring.Play(nim_comp::kRingNewMessage);
  const std::string play = "nim_audio_play_sound " + nbase::WideToUTF8(GetModuleDir()) + "res/audio/new_message.wav";
  const std::vector<std::string> calls = FakeAudioCalls();
  ASSERT_EQ(calls.size(), before + 2);
  EXPECT_EQ(calls[before], play);
  EXPECT_EQ(calls[before + 1], play);
}

}  // namespace
