// A voice room through the room session on sound devices: a private PulseAudio server started
// and stopped by the test, a pipe source as A's microphone and a null sink as A's speaker; B on
// a tone and a file. A's microphone is heard at B, B at A's speaker, and A's devices close when
// A leaves the room.
#include <gtest/gtest.h>

#include <string>

#include "pulse_daemon.h"
#include "voice_room_suite.h"

namespace talvo_test {
namespace {

class VoiceRoomDeviceTest : public VoiceRoomTest {
 protected:
  void SetUp() override {
    VoiceRoomTest::SetUp();
    if (!daemon_.available()) GTEST_SKIP() << "the pulseaudio program is not installed; device tests skipped";
    ASSERT_TRUE(daemon_.Start()) << daemon_.error();
  }
  // The client's streams at the server.
  std::string DeviceStreams() {
    return PactlList("source-outputs", dir_.path()) + PactlList("sink-inputs", dir_.path());
  }

  PulseDaemon daemon_;
};

TEST_F(VoiceRoomDeviceTest, TheMicrophoneIsHeardTheSpeakerPlaysTheRoomAndLeavingClosesBoth) {
  auto a = StartPeer({.name = "a",
                      .input = "device",
                      .env = {"TALVO_VOICE_OUTPUT=device", "PULSE_SERVER=" + daemon_.server()}});
  auto b = StartPeer({.name = "b", .input = "tone:1100"});
  LogIn(*a, "13800000001");
  LogIn(*b, "13800000003");
  Enter(*a, kZegoRoom);
  Enter(*b, kZegoRoom);

  // What A's speaker plays, recorded from its monitor.
  const std::string monitor = dir_.path() + "monitor.raw";
  ChildProcess parec({FindProgram("parec"), "-d", std::string(PulseDaemon::kSink) + ".monitor", "--raw",
                      "--format=s16le", "--rate=48000", "--channels=1", "--latency-msec=20"},
                     monitor);
  ASSERT_TRUE(parec.started());
  daemon_.StartMicrophone(700);
  Do(*a, "seat");
  Do(*b, "seat");
  EXPECT_TRUE(WaitUntil([&] { return b->ToneNow(700) > kHeard; }, kDeviceSoundChange))
      << b->ToneNow(700) << a->OutputText();
  // A's speaker stream underruns on a loaded machine and the server plays silence in the gaps:
  // the tone is read in the gap-free stretches of what was played.
  EXPECT_TRUE(WaitUntil([&] { return HeardTone(RawSamples(monitor), 1100) > kHeard; }, kDeviceSoundChange))
      << HeardTone(RawSamples(monitor), 1100);
  const std::string streams = DeviceStreams();
  EXPECT_NE(streams.find("Talvo capture"), std::string::npos) << streams;
  EXPECT_NE(streams.find("Talvo playback"), std::string::npos) << streams;

  FallsSilent(*a, *b, "leave", 700);
  EXPECT_TRUE(WaitUntil([&] {
    const std::string now = DeviceStreams();
    return now.find("Talvo capture") == std::string::npos && now.find("Talvo playback") == std::string::npos;
  }, kDeviceSoundChange)) << DeviceStreams();
  ASSERT_TRUE(PlayedFor(*b, 1s));
  EXPECT_EQ(Late(*a), 0) << a->OutputText();
}

}  // namespace
}  // namespace talvo_test
