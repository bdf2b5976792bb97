// The media engine on real sound devices: a private PulseAudio server with a null sink as the
// speaker and a pipe source as the microphone, started and stopped by the test.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "goertzel.h"
#include "platform/media/media_engine.h"
#include "platform/media/wav_file.h"
#include "pulse_daemon.h"
#include "relay_harness.h"
#include "scoped_temp_dir.h"
#include "wait_until.h"

namespace {

using media::DeviceKind;
using media::MediaEngine;
using talvo_test::HeardTone;
using talvo_test::kDeviceSoundChange;
using talvo_test::PactlList;
using talvo_test::PulseDaemon;
using talvo_test::RawSamples;
using talvo_test::RecentTone;
using talvo_test::WaitUntil;
using namespace std::chrono_literals;

constexpr double kHeard = 2000;
constexpr double kAbsent = 300;

std::unique_ptr<MediaEngine> NewEngine(media::InputEnd input, media::OutputEnd output,
                                       std::vector<std::string>* log, std::mutex* mutex) {
  media::EngineOptions options;
  options.ends.input = std::move(input);
  options.ends.output = std::move(output);
  options.log = [log, mutex](const std::string& line) {
    std::lock_guard<std::mutex> lock(*mutex);
    log->push_back(line);
  };
  return MediaEngine::Create(std::move(options));
}

std::vector<std::int16_t> WavSamples(const std::string& path) {
  std::string error;
  auto wav = media::ReadWav(path, &error);
  return wav ? std::move(wav->samples) : std::vector<std::int16_t>{};
}
double HeardWavTone(const std::string& path, double hz) { return HeardTone(WavSamples(path), hz); }
double RecentWavTone(const std::string& path, double hz) { return RecentTone(WavSamples(path), hz); }

class PulseDeviceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!daemon_.available()) GTEST_SKIP() << "the pulseaudio program is not installed; device tests skipped";
    ASSERT_TRUE(daemon_.Start()) << daemon_.error();
  }

  std::vector<std::string> Log() {
    std::lock_guard<std::mutex> lock(mutex_);
    return log_;
  }

  PulseDaemon daemon_;
  ScopedTempDir dir_;
  std::mutex mutex_;
  std::vector<std::string> log_;
};

TEST_F(PulseDeviceTest, ListsDevicesAndSetsTheirVolumes) {
  auto engine = NewEngine({}, {}, &log_, &mutex_);
  ASSERT_TRUE(engine);
  EXPECT_TRUE(engine->HasSoundServer());
  EXPECT_TRUE(Log().empty());
  const auto inputs = engine->Devices(DeviceKind::kInput);
  const auto outputs = engine->Devices(DeviceKind::kOutput);
  // The sink's monitor is not an input; ids are names, names are descriptions.
  EXPECT_EQ(inputs, (std::vector<media::AudioDevice>{{PulseDaemon::kSource, "Talvo-Mic"}}));
  EXPECT_EQ(outputs, (std::vector<media::AudioDevice>{{PulseDaemon::kSink, "Talvo-Speaker"}}));
  EXPECT_EQ(engine->DefaultDevice(DeviceKind::kOutput), PulseDaemon::kSink);
  EXPECT_FALSE(engine->DefaultDevice(DeviceKind::kInput).empty());

  for (DeviceKind kind : {DeviceKind::kInput, DeviceKind::kOutput}) {
    const std::string id = kind == DeviceKind::kInput ? PulseDaemon::kSource : PulseDaemon::kSink;
    EXPECT_EQ(engine->DeviceVolume(kind, id), 100);
    EXPECT_TRUE(engine->SetDeviceVolume(kind, id, 40));
    EXPECT_EQ(engine->DeviceVolume(kind, id), 40);
    EXPECT_FALSE(engine->SetDeviceVolume(kind, "no_such_device", 40));
    EXPECT_EQ(engine->DeviceVolume(kind, "no_such_device"), std::nullopt);
    EXPECT_FALSE(engine->SelectDevice(kind, "no_such_device"));
    EXPECT_TRUE(engine->SelectDevice(kind, id));
    EXPECT_EQ(engine->SelectedDevice(kind), id);
    // An id past the SDKs' 512-byte buffers, beginning with a listed one (as a cut would leave
    // it, or a stored id of another machine): no device is taken for it, nothing changes.
    const std::string too_long = id + std::string(600, 'x');
    EXPECT_FALSE(engine->SelectDevice(kind, too_long));
    EXPECT_EQ(engine->SelectedDevice(kind), id);
    EXPECT_FALSE(engine->SetDeviceVolume(kind, too_long, 10));
    EXPECT_EQ(engine->DeviceVolume(kind, too_long), std::nullopt);
    EXPECT_EQ(engine->DeviceVolume(kind, id), 40);
  }
  EXPECT_EQ(engine->DeviceVolume(DeviceKind::kOutput, ""), 40);  // the default device
  EXPECT_FALSE(engine->SelectDevice(DeviceKind::kInput, std::string(PulseDaemon::kSink) + ".monitor"));
}

TEST_F(PulseDeviceTest, MicrophoneAndSpeakerCarryTheVoiceThroughTheRelay) {
  talvo_test::RelayHarness relay;
  const auto p_session = relay.NewSession("zego:100001");  // on the devices
  const auto t_session = relay.NewSession("zego:100001");  // a tone and a file
  const std::uint32_t p_stream = relay.AddStream(p_session.session_id);
  const std::uint32_t t_stream = relay.AddStream(t_session.session_id);
  ASSERT_TRUE(relay.Play(p_session.session_id, t_stream));
  ASSERT_TRUE(relay.Play(t_session.session_id, p_stream));

  auto devices = NewEngine({}, {}, &log_, &mutex_);
  media::InputEnd tone{media::InputEnd::Kind::kTone, 1000};
  const std::string heard = dir_.path() + "t.wav";
  auto tone_engine = NewEngine(tone, {media::OutputEnd::Kind::kFile, heard}, &log_, &mutex_);
  ASSERT_TRUE(devices && tone_engine);
  ASSERT_TRUE(devices->SelectDevice(DeviceKind::kInput, PulseDaemon::kSource));
  ASSERT_TRUE(devices->SelectDevice(DeviceKind::kOutput, PulseDaemon::kSink));

  // What the speaker plays, recorded from its monitor.
  const std::string monitor = dir_.path() + "monitor.raw";
  talvo_test::ChildProcess parec({talvo_test::FindProgram("parec"), "-d", std::string(PulseDaemon::kSink) + ".monitor",
                                  "--raw", "--format=s16le", "--rate=48000", "--channels=1", "--latency-msec=20"},
                                 monitor);
  ASSERT_TRUE(parec.started());

  daemon_.StartMicrophone(700);
  ASSERT_TRUE(devices->OpenSession(p_session));
  ASSERT_TRUE(devices->StartPlaying(t_stream));
  devices->StartPublishing(p_stream, false);
  ASSERT_TRUE(tone_engine->OpenSession(t_session));
  ASSERT_TRUE(tone_engine->StartPlaying(p_stream));
  tone_engine->StartPublishing(t_stream, false);

  // The microphone's 700 Hz reaches the other client; the other client's 1 kHz reaches the speaker.
  EXPECT_TRUE(WaitUntil([&] { return HeardWavTone(heard, 700) > kHeard; }, kDeviceSoundChange))
      << "700 Hz at the far end: " << HeardWavTone(heard, 700);
  EXPECT_TRUE(WaitUntil([&] { return HeardTone(RawSamples(monitor), 1000) > kHeard; }, kDeviceSoundChange))
      << "1 kHz at the speaker: " << HeardTone(RawSamples(monitor), 1000);
  EXPECT_LT(RecentTone(RawSamples(monitor), 700), kAbsent);  // no echo of one's own voice
  EXPECT_GT(devices->CaptureLevel(media::LevelScale::kZego), 50);
  EXPECT_TRUE(Log().empty()) << Log().front();

  const std::string streams = PactlList("source-outputs", dir_.path()) + PactlList("sink-inputs", dir_.path());
  EXPECT_NE(streams.find("Talvo capture"), std::string::npos);
  EXPECT_NE(streams.find("Talvo playback"), std::string::npos);

  // Loopback capture: the speaker's monitor goes out too, so the far end hears its own tone.
  EXPECT_LT(RecentWavTone(heard, 1000), kAbsent);
  devices->SetLoopbackCapture(true);
  EXPECT_TRUE(WaitUntil([&] { return HeardWavTone(heard, 1000) > kHeard; }, kDeviceSoundChange)) << HeardWavTone(heard, 1000);
  devices->SetLoopbackCapture(false);
  EXPECT_TRUE(WaitUntil([&] { return RecentWavTone(heard, 1000) < kAbsent; }, kDeviceSoundChange));

  // Muting the microphone closes it; unmuting opens it again.
  devices->SetMicMuted(true);
  EXPECT_TRUE(WaitUntil([&] { return PactlList("source-outputs", dir_.path()).find("Talvo capture") == std::string::npos; }, kDeviceSoundChange));
  EXPECT_TRUE(WaitUntil([&] { return RecentWavTone(heard, 700) < kAbsent; }, kDeviceSoundChange));
  devices->SetMicMuted(false);
  EXPECT_TRUE(WaitUntil([&] { return HeardWavTone(heard, 700) > kHeard; }, kDeviceSoundChange));

  // Leaving closes both devices.
  devices->CloseSession();
  EXPECT_TRUE(WaitUntil([&] {
    const std::string now = PactlList("source-outputs", dir_.path()) + PactlList("sink-inputs", dir_.path());
    return now.find("Talvo capture") == std::string::npos && now.find("Talvo playback") == std::string::npos;
  }, kDeviceSoundChange)) << PactlList("source-outputs", dir_.path()) + PactlList("sink-inputs", dir_.path());
  EXPECT_TRUE(WaitUntil([&] { return RecentWavTone(heard, 700) < kAbsent; }, kDeviceSoundChange));
}

// The microphone closed at once after it was opened (a quick mute and unmute, a publication
// stopped as it starts), before the server confirmed it, is closed on the server all the same.
TEST_F(PulseDeviceTest, AMicrophoneClosedAsItOpensIsClosedOnTheServerToo) {
  talvo_test::RelayHarness relay;
  const auto session = relay.NewSession("zego:100001");
  const std::uint32_t stream = relay.AddStream(session.session_id);
  auto engine = NewEngine({}, {}, &log_, &mutex_);
  ASSERT_TRUE(engine);
  ASSERT_TRUE(engine->SelectDevice(DeviceKind::kInput, PulseDaemon::kSource));
  ASSERT_TRUE(engine->OpenSession(session));
  const auto captures = [&] {
    const std::string list = PactlList("source-outputs", dir_.path());
    const std::string name = "media.name = \"Talvo capture\"";
    int count = 0;
    for (auto at = list.find(name); at != std::string::npos; at = list.find(name, at + 1)) ++count;
    return count;
  };
  engine->StartPublishing(stream, false);
  for (int i = 0; i < 3; ++i) {
    engine->SetMicMuted(true);
    engine->SetMicMuted(false);
  }
  // The server takes one connection's requests in order: once the last microphone is open,
  // every earlier one has been made, and closed.
  EXPECT_TRUE(WaitUntil([&] { return captures() == 1; }, kDeviceSoundChange)) << PactlList("source-outputs", dir_.path());
  engine->StopPublishing();
  EXPECT_TRUE(WaitUntil([&] { return captures() == 0; }, kDeviceSoundChange)) << PactlList("source-outputs", dir_.path());
  EXPECT_TRUE(Log().empty()) << Log().front();
}

TEST_F(PulseDeviceTest, LosingTheServerFallsBackToSilenceAndNull) {
  talvo_test::RelayHarness relay;
  const auto session = relay.NewSession("zego:100001");
  const std::uint32_t stream = relay.AddStream(session.session_id);
  auto engine = NewEngine({}, {}, &log_, &mutex_);
  ASSERT_TRUE(engine);
  ASSERT_TRUE(engine->HasSoundServer()) << Log().front();
  ASSERT_TRUE(engine->OpenSession(session));
  engine->StartPublishing(stream, false);
  // The speaker asks for frames.
  ASSERT_TRUE(WaitUntil([&] { return engine->Stats().frames_played > 10; }, kDeviceSoundChange));
  daemon_.Stop();
  ASSERT_TRUE(WaitUntil([&] { return !Log().empty(); }, kDeviceSoundChange));
  EXPECT_NE(Log().front().find("sound server lost"), std::string::npos) << Log().front();
  // The paced ends take over: play-out goes on without a speaker, and frames still go out.
  const auto after = engine->Stats();
  EXPECT_TRUE(WaitUntil([&] {
    const auto now = engine->Stats();
    return now.frames_played > after.frames_played + 10 && now.frames_sent > after.frames_sent + 10;
  }, kDeviceSoundChange));
  EXPECT_FALSE(engine->HasSoundServer());
  EXPECT_TRUE(engine->Devices(DeviceKind::kInput).empty());
  EXPECT_EQ(Log().size(), 1u);
}

}  // namespace
