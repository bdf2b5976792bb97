// Both SDKs' device functions against a private PulseAudio server that the test starts: a null
// sink as the speaker and a pipe source as the microphone, listed, chosen and turned up and
// down through the SDKs; and the microphone's sound measured by the Zego SDK.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/agora/rtc_engine.h"
#include "platform/zego/zego_liveroom.h"
#include "platform/zego/zego_sdk.h"
#include "pulse_daemon.h"
#include "scripted_voice_room.h"

namespace talvo_test {
namespace {

using namespace ZEGO;
using namespace std::chrono_literals;

constexpr char kToken[] = "0123456789abcdef0123456789abcdef";

class SdkDeviceTest : public ::testing::Test {
 protected:
  // A skip or a failed assertion here keeps the test body from running, so the tests below can
  // count on a started server. A machine without the pulseaudio program skips; one where the
  // server does not start fails, with the daemon's own message.
  void SetUp() override {
    if (!daemon_.available()) GTEST_SKIP() << "the pulseaudio program is not installed; device tests skipped";
    ASSERT_TRUE(daemon_.Start()) << daemon_.error();
  }

  // Members are built in order of declaration and destroyed in reverse, so these settings are in
  // place before daemon_ exists and last until it is gone.
  ScopedEnv input_{"TALVO_VOICE_INPUT", "device"};
  ScopedEnv output_{"TALVO_VOICE_OUTPUT", "device"};
  ScopedEnv faults_{"TALVO_VOICE_FAULTS", nullptr};
  std::shared_ptr<RoomProbe> probe_ = std::make_shared<RoomProbe>();
  PulseDaemon daemon_;
};

// Keeps the latest login code and publish state for the test to poll. They are atomic so that a
// callback on another thread may write them, and start at -1 so that 0, the success code, is seen
// only after a callback has brought it.
class ZegoSink : public LIVEROOM::IRoomCallback, public LIVEROOM::ILivePublisherCallback {
 public:
  void OnInitSDK(int) override {}
  void OnLoginRoom(int code, const char*, const LIVEROOM::ZegoStreamInfo*, unsigned int) override { login = code; }
  void OnStreamUpdated(LIVEROOM::ZegoStreamUpdateType, LIVEROOM::ZegoStreamInfo*, unsigned int, const char*) override {}
  void OnPublishStateUpdate(int state, const char*) override { publish = state; }
  // A length of 0 hands back no aux data.
  void OnAuxCallback(unsigned char*, int* length, int*, int*) override { *length = 0; }
  std::atomic<int> login{-1}, publish{-1};
};

TEST_F(SdkDeviceTest, ZegoListsChoosesAndTurnsTheDevices) {
  // The factory is set through a free function and not on an object, so the end of the test has to
  // put it back to null.
  zego_sdk::SetRoomFactory(ScriptedRoomFactory(probe_));
  ZegoSink sink;
  LIVEROOM::SetRoomCallback(&sink);
  LIVEROOM::SetLivePublisherCallback(&sink);
  LIVEROOM::SetUser(kToken, "tester");
  unsigned char sign[32] = {};
  ASSERT_TRUE(LIVEROOM::InitSDK(1, sign, 32));

  int count = 0;
  AV::DeviceInfo* inputs = LIVEROOM::GetAudioDeviceList(AV::AudioDevice_Input, count);
  // PulseAudio gives a null sink a monitor source of its own, which stands beside the pipe source
  // at the server; a count of 1 shows that it was filtered out.
  ASSERT_EQ(count, 1) << "the monitor of the sink is left out";
  EXPECT_STREQ(inputs[0].szDeviceId, PulseDaemon::kSource);
  EXPECT_STREQ(inputs[0].szDeviceName, "Talvo-Mic");
  AV::DeviceInfo* outputs = LIVEROOM::GetAudioDeviceList(AV::AudioDevice_Output, count);
  ASSERT_EQ(count, 1);
  EXPECT_STREQ(outputs[0].szDeviceId, PulseDaemon::kSink);
  char id[512];
  unsigned int length = sizeof id;
  // The length goes in as the size of the buffer and comes back as the length of the id, without
  // its terminating null.
  LIVEROOM::GetDefaultAudioDeviceId(AV::AudioDevice_Output, id, &length);
  EXPECT_STREQ(id, PulseDaemon::kSink);
  EXPECT_EQ(length, std::strlen(PulseDaemon::kSink));
  length = 4;  // a short buffer: cut, and still ended
  LIVEROOM::GetDefaultAudioDeviceId(AV::AudioDevice_Output, id, &length);
  // Of the 4 bytes one goes to the terminating null, which leaves the first three characters of
  // the id.
  EXPECT_EQ(std::string(id), std::string(PulseDaemon::kSink).substr(0, 3));

  EXPECT_TRUE(LIVEROOM::SetAudioDevice(AV::AudioDevice_Input, PulseDaemon::kSource));
  EXPECT_TRUE(LIVEROOM::SetAudioDevice(AV::AudioDevice_Output, PulseDaemon::kSink));
  EXPECT_FALSE(LIVEROOM::SetAudioDevice(AV::AudioDevice_Input, "no_such_device"));
  LIVEROOM::SetMicDeviceVolume(PulseDaemon::kSource, 40);
  EXPECT_EQ(LIVEROOM::GetMicDeviceVolume(PulseDaemon::kSource), 40);
  LIVEROOM::SetSpeakerSimpleVolume(PulseDaemon::kSink, 70);
  EXPECT_EQ(LIVEROOM::GetSpeakerSimpleVolume(PulseDaemon::kSink), 70);
  EXPECT_EQ(LIVEROOM::GetMicDeviceVolume("no_such_device"), -1);
  // Back to full volume from the 40 set above, which would weaken the tone measured below.
  LIVEROOM::SetMicDeviceVolume(PulseDaemon::kSource, 100);

  // The microphone's tone is what the SDK measures once it sends.
  daemon_.StartMicrophone(1000);
  // True means only that the request was taken; the outcome comes later through the sink, so login
  // and then publishing are each waited for.
  ASSERT_TRUE(LIVEROOM::LoginRoom("r1", 1, ""));
  ASSERT_TRUE(WaitUntil([&] { return sink.login == 0; }));
  ASSERT_TRUE(LIVEROOM::StartPublishing("", (std::string(kToken) + "1").c_str(), 2, ""));
  ASSERT_TRUE(WaitUntil([&] { return sink.publish == 0; }));
  EXPECT_TRUE(WaitUntil([] { return LIVEROOM::GetCaptureSoundLevel() > 30.0f; }, 5s))
      << LIVEROOM::GetCaptureSoundLevel();
  daemon_.StopMicrophone();

  // The SDK is ended before the callbacks are cleared, and both happen while the local sink still
  // exists.
  EXPECT_TRUE(LIVEROOM::UnInitSDK());
  zego_sdk::SetRoomFactory(nullptr);
  LIVEROOM::SetRoomCallback(nullptr);
  LIVEROOM::SetLivePublisherCallback(nullptr);
}

TEST_F(SdkDeviceTest, AgoraDeviceManagerOverTheServer) {
  auto* engine = agora_sdk::RtcEngine::Create(ScriptedRoomFactory(probe_));
  ASSERT_NE(engine, nullptr);
  void* inter = nullptr;
  ASSERT_EQ(engine->queryInterface(agora::rtc::AGORA_IID_AUDIO_DEVICE_MANAGER, &inter), 0);
  auto* manager = static_cast<agora::rtc::IAudioDeviceManager*>(inter);
  char name[agora::rtc::MAX_DEVICE_ID_LENGTH], id[agora::rtc::MAX_DEVICE_ID_LENGTH];
  agora::rtc::IAudioDeviceCollection* recording = manager->enumerateRecordingDevices();
  ASSERT_EQ(recording->getCount(), 1);
  ASSERT_EQ(recording->getDevice(0, name, id), 0);
  EXPECT_STREQ(name, "Talvo-Mic");
  EXPECT_STREQ(id, PulseDaemon::kSource);
  // With one device the only valid index is 0; an index past the end gives a negative code.
  EXPECT_LT(recording->getDevice(1, name, id), 0);
  recording->release();
  // The device in use is the server's default until one is chosen.
  ASSERT_EQ(manager->getPlaybackDevice(id), 0);
  EXPECT_STREQ(id, PulseDaemon::kSink);
  EXPECT_EQ(manager->setRecordingDevice(PulseDaemon::kSource), 0);
  EXPECT_LT(manager->setPlaybackDevice("no_such_device"), 0);
  ASSERT_EQ(manager->getRecordingDevice(id), 0);
  EXPECT_STREQ(id, PulseDaemon::kSource);
  // Volumes 0..255 here, percent at the server.
  EXPECT_EQ(manager->setPlaybackDeviceVolume(255), 0);
  int volume = -1;
  ASSERT_EQ(manager->getPlaybackDeviceVolume(&volume), 0);
  EXPECT_EQ(volume, 255);
  EXPECT_EQ(manager->setRecordingDeviceVolume(102), 0);
  ASSERT_EQ(manager->getRecordingDeviceVolume(&volume), 0);
  // 102 of 255 is 40 percent. One percent is 2.55 steps here, so the tolerance of 3 allows for
  // rounding to a whole percent on the way.
  EXPECT_NEAR(volume, 102, 3);
  EXPECT_LT(manager->setRecordingDeviceVolume(256), 0);
  manager->release();
  engine->release(true);
}

}  // namespace
}  // namespace talvo_test
