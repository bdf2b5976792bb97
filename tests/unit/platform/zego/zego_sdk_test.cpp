// The Zego SDK stand-in on a scripted room: its threads, answers, limits and codes.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <cmath>
#include <numbers>

#include "goertzel.h"
#include "platform/media/wav_file.h"
#include "scoped_temp_dir.h"
#include "zego_test_sink.h"

namespace zego_test {
namespace {

using talvo_test::RoomScript;
using talvo_test::WaitUntil;

// Each step waits for its event before the next begins, so the list is settled when it is copied.
// Comparing with the test's own thread also catches a callback run directly inside an SDK call.
TEST_F(ZegoSdkTest, EveryCallbackRunsOnTheOneSdkThread) {
  Init();
  LoginOk({StreamOf(1), StreamOf(2)});
  ASSERT_TRUE(LIVEROOM::StartPublishing("", StreamOf(0).c_str(), 2, ""));
  ASSERT_TRUE(sink_.WaitFor("publish 0 " + StreamOf(0)));
  ASSERT_TRUE(LIVEROOM::StartPlayingStream(StreamOf(1).c_str(), nullptr, nullptr));
  ASSERT_TRUE(sink_.WaitFor("play 0 " + StreamOf(1)));
  // The update is raised from the test's thread, and its callback must still arrive on the SDK's
  // thread.
  probe_->WithRoom([](talvo_test::Room& room) { room.StreamsAdded({StreamOf(3)}); });
  ASSERT_TRUE(sink_.WaitFor("streams 2001 " + StreamOf(3)));

  const std::vector<Event> events = sink_.events();
  ASSERT_EQ(events.size(), 5u);
  for (const Event& event : events) {
    EXPECT_EQ(event.thread, events.front().thread) << event.text;
    EXPECT_NE(event.thread, std::this_thread::get_id()) << event.text;
  }
  EXPECT_EQ(probe_->Count("login " + std::string(kToken) + " r1"), 1);
}

TEST_F(ZegoSdkTest, CallsBeforeInitSdkAreRefused) {
  EXPECT_FALSE(LIVEROOM::LoginRoom("r1", 1, ""));
  EXPECT_FALSE(LIVEROOM::StartPlayingStream(StreamOf(1).c_str(), nullptr, nullptr));
  EXPECT_FALSE(LIVEROOM::EnableMic(true));
  EXPECT_FALSE(LIVEROOM::UnInitSDK());
  EXPECT_EQ(LIVEROOM::GetCaptureSoundLevel(), 0.0f);
  unsigned char short_sign[16] = {};
  // A 16-byte sign is refused, and the failed attempt does not stop the proper start that follows.
  EXPECT_FALSE(LIVEROOM::InitSDK(1, short_sign, 16));
  Init();
  // The sign has its full 32 bytes here, so its length is not what gets this call refused.
  EXPECT_FALSE(LIVEROOM::InitSDK(12345, kSign, 32));  // started already
}

TEST_F(ZegoSdkTest, LoginOutcomes) {
  Init();
  EXPECT_FALSE(LIVEROOM::LoginRoom("", 1, ""));
  EXPECT_FALSE(LIVEROOM::LoginRoom("r1", 3, ""));
  // The service's refusals and the link's failures reach OnLoginRoom as they are, without streams.
  for (int code : {1003, 1002, 2001, 2002}) {
    SCOPED_TRACE(code);
    // The script is set before each login, as it decides the answer. It lists a stream even though
    // the login fails, to show that a failed login passes none on.
    talvo_test::RoomScript script;
    script.login_code = code;
    script.login_streams = {StreamOf(1)};
    probe_->set_script(script);
    ASSERT_TRUE(LIVEROOM::LoginRoom("r1", 1, ""));
    ASSERT_TRUE(sink_.WaitFor("login " + std::to_string(code) + " r1"));
    // Out of the room again: nothing plays and a new login is allowed.
    EXPECT_FALSE(LIVEROOM::StartPlayingStream(StreamOf(1).c_str(), nullptr, nullptr));
  }
  // Without this reset the last failure code would still be in force for the logins below.
  probe_->set_script({});
  LoginOk({StreamOf(1)});
  EXPECT_FALSE(LIVEROOM::LoginRoom("r2", 1, "")) << "one room at a time";
  EXPECT_TRUE(LIVEROOM::LogoutRoom());
  EXPECT_FALSE(LIVEROOM::StartPlayingStream(StreamOf(1).c_str(), nullptr, nullptr));
  EXPECT_TRUE(LIVEROOM::LoginRoom("r2", 1, ""));
  // No script is set between the two logins, so r2 reports the same stream as the first room did.
  EXPECT_TRUE(sink_.WaitFor("login 0 r2 " + StreamOf(1) + "/" + kToken));
}

// Places are taken by the call itself and not by the service's answer: the loop waits for no play
// event, yet the thirteenth stream is already refused.
TEST_F(ZegoSdkTest, AtMostTwelveStreamsPlayAtOnce) {
  Init();
  LoginOk();
  for (int i = 1; i <= 12; ++i) {
    ASSERT_TRUE(LIVEROOM::StartPlayingStream(StreamOf(i).c_str(), nullptr, nullptr)) << i;
  }
  EXPECT_FALSE(LIVEROOM::StartPlayingStream(StreamOf(13).c_str(), nullptr, nullptr));
  // One already played is accepted again without taking another place.
  EXPECT_TRUE(LIVEROOM::StartPlayingStream(StreamOf(5).c_str(), nullptr, nullptr));
  EXPECT_FALSE(LIVEROOM::StartPlayingStream(StreamOf(13).c_str(), nullptr, nullptr));
  // Stopping one frees its place; stopping it twice is refused the second time.
  EXPECT_TRUE(LIVEROOM::StopPlayingStream(StreamOf(5).c_str()));
  EXPECT_FALSE(LIVEROOM::StopPlayingStream(StreamOf(5).c_str()));
  // With stream 5 stopped, 11 places are in use; stream 13 takes the twelfth, so stream 14 finds
  // none.
  EXPECT_TRUE(LIVEROOM::StartPlayingStream(StreamOf(13).c_str(), nullptr, nullptr));
  EXPECT_FALSE(LIVEROOM::StartPlayingStream(StreamOf(14).c_str(), nullptr, nullptr));
  int dummy = 0;
  EXPECT_FALSE(LIVEROOM::StartPlayingStream(StreamOf(14).c_str(), &dummy, nullptr)) << "no video";
  EXPECT_FALSE(LIVEROOM::StartPlayingStream("", nullptr, nullptr));
  EXPECT_TRUE(sink_.WaitFor("play 0 " + StreamOf(13)));
}

// One answer of the service, given to a publication and a play alike, and the state each must
// report for it.
struct StateCase {
  int service_code;
  int publish_state;
  int play_state;
};

TEST_F(ZegoSdkTest, PublishAndPlayStatesFollowTheAnswers) {
  Init();
  LoginOk();
  // 0 started; the link's failures ask for a retry (7); the service's refusals: publish 3,
  // play 6 (no such stream).
  const StateCase cases[] = {{0, 0, 0}, {1007, 3, 6}, {1008, 3, 6}, {2001, 7, 7}, {2002, 7, 7}};
  int n = 100;
  for (const StateCase& c : cases) {
    SCOPED_TRACE(c.service_code);
    talvo_test::RoomScript script;
    script.publish_code = c.service_code;
    script.play_code = c.service_code;
    probe_->set_script(script);
    // Every case takes two ids not used before, 101 and 102 first and 109 and 110 last, so a wait
    // cannot be met by an event of an earlier case.
    const std::string own = StreamOf(++n), other = StreamOf(++n);
    ASSERT_TRUE(LIVEROOM::StartPublishing("", own.c_str(), 2, ""));
    ASSERT_TRUE(LIVEROOM::StartPlayingStream(other.c_str(), nullptr, nullptr));
    // Both answers are awaited before StopPlayingStream is tried, because whether the stream
    // counts as played depends on the answer.
    EXPECT_TRUE(sink_.WaitFor("publish " + std::to_string(c.publish_state) + " " + own));
    EXPECT_TRUE(sink_.WaitFor("play " + std::to_string(c.play_state) + " " + other));
    if (c.play_state != 0) {
      // Not played: not stoppable, and its place is free.
      EXPECT_FALSE(LIVEROOM::StopPlayingStream(other.c_str()));
    } else {
      EXPECT_TRUE(LIVEROOM::StopPlayingStream(other.c_str()));
    }
  }
}

// Three publications go through the switch settings in turn: capture stereo alone gives mono,
// capture stereo with two channels gives stereo, and two channels alone give mono again.
TEST_F(ZegoSdkTest, StereoPublicationNeedsBothSwitches) {
  Init();
  LoginOk();
  AUDIODEVICE::EnableCaptureStereo(1);
  ASSERT_TRUE(LIVEROOM::StartPublishing("", StreamOf(1).c_str(), 2, ""));
  EXPECT_TRUE(LIVEROOM::SetAudioChannelCount(2));
  // The refused value leaves the count at 2, as the stereo publication just below shows.
  EXPECT_FALSE(LIVEROOM::SetAudioChannelCount(3));
  ASSERT_TRUE(LIVEROOM::StartPublishing("", StreamOf(2).c_str(), 2, ""));
  AUDIODEVICE::EnableCaptureStereo(0);
  ASSERT_TRUE(LIVEROOM::StartPublishing("", StreamOf(3).c_str(), 2, ""));
  // Only the last publication is awaited. The switches change right after each call, so the first
  // two must keep the settings that held when they were made.
  ASSERT_TRUE(sink_.WaitFor("publish 0 " + StreamOf(3)));
  EXPECT_EQ(probe_->Count("publish " + StreamOf(1)), 1);
  EXPECT_EQ(probe_->Count("publish " + StreamOf(2) + " stereo"), 1);
  EXPECT_EQ(probe_->Count("publish " + StreamOf(3)), 1);
}

TEST_F(ZegoSdkTest, RoomEventsAfterTheLogin) {
  Init();
  LoginOk({StreamOf(1)});
  probe_->WithRoom([](talvo_test::Room& room) {
    room.StreamsAdded({StreamOf(2), StreamOf(3)});
    room.StreamsRemoved({StreamOf(1)});
    room.Link(false);
    room.Link(true);
  });
  // The reconnect is the last of the four events, so once it has arrived the earlier ones can be
  // checked without waiting.
  ASSERT_TRUE(sink_.WaitFor("reconnect 0"));
  EXPECT_TRUE(sink_.Has("streams 2001 " + StreamOf(2) + " " + StreamOf(3)));
  EXPECT_TRUE(sink_.Has("streams 2002 " + StreamOf(1)));
  EXPECT_TRUE(sink_.Has("broken 2001"));
  // The service ends the session: the room is lost, with the service's word or the refusal's code.
  ASSERT_TRUE(LIVEROOM::StartPlayingStream(StreamOf(2).c_str(), nullptr, nullptr));
  probe_->WithRoom([](talvo_test::Room& room) { room.Ended("account"); });
  ASSERT_TRUE(sink_.WaitFor("disconnect 3001"));
  EXPECT_FALSE(LIVEROOM::StartPlayingStream(StreamOf(3).c_str(), nullptr, nullptr));
  EXPECT_FALSE(LIVEROOM::StartPublishing("", StreamOf(0).c_str(), 2, ""));
  // No LogoutRoom is needed first: a session ended by the service leaves the client free to log in
  // again.
  LoginOk();
  // A numeric word becomes the disconnect code as it is, whereas "account" above was reported as
  // 3001.
  probe_->WithRoom([](talvo_test::Room& room) { room.Ended("1003"); });
  EXPECT_TRUE(sink_.WaitFor("disconnect 1003"));
}

// Switching off a feature the SDK lacks succeeds, since nothing has to be done, and switching it
// on is refused. Only InitSDK has run; none of these calls needs a room.
TEST_F(ZegoSdkTest, SwitchesAnswerAsAnAudioOnlySdk) {
  Init();
  EXPECT_TRUE(LIVEROOM::EnableCamera(false, 0));
  EXPECT_FALSE(LIVEROOM::EnableCamera(true, 0));
  EXPECT_TRUE(LIVEROOM::EnableNoiseSuppress(false));
  EXPECT_FALSE(LIVEROOM::EnableNoiseSuppress(true));
  EXPECT_TRUE(LIVEROOM::EnableMic(false));
  EXPECT_TRUE(LIVEROOM::EnableMic(true));
  EXPECT_TRUE(LIVEROOM::EnableLoopback(false));
  EXPECT_TRUE(LIVEROOM::EnableAux(false));
  EXPECT_TRUE(LIVEROOM::MuteAux(true));
  EXPECT_TRUE(LIVEROOM::SetPlayVolume(100, nullptr));
  // An id must name a stream being played, while the null id above is accepted with nothing
  // playing.
  EXPECT_FALSE(LIVEROOM::SetPlayVolume(100, StreamOf(1).c_str())) << "not played";
  EXPECT_TRUE(LIVEROOM::SetLatencyMode(LIVEROOM::ZEGO_LATENCY_MODE_NORMAL2));
}

TEST_F(ZegoSdkTest, DevicesWithoutASoundServer) {
  Init();
  char id[512];
  // The buffer is filled with 'x' so that the terminator found below must have been written by the
  // call. In the same way, length starts at the buffer's size and count at -1, and both must come
  // back as 0.
  std::memset(id, 'x', sizeof id);
  unsigned int length = 512;
  LIVEROOM::GetDefaultAudioDeviceId(AV::AudioDevice_Input, id, &length);
  EXPECT_EQ(length, 0u);
  EXPECT_EQ(id[0], '\0');
  int count = -1;
  EXPECT_EQ(LIVEROOM::GetAudioDeviceList(AV::AudioDevice_Output, count), nullptr);
  EXPECT_EQ(count, 0);
  EXPECT_FALSE(LIVEROOM::SetAudioDevice(AV::AudioDevice_Output, "any"));
  EXPECT_EQ(LIVEROOM::GetMicDeviceVolume(""), -1);
  EXPECT_EQ(LIVEROOM::GetSpeakerSimpleVolume("any"), -1);
}

// The level is that of the sound going out, so it needs both a running publication and a
// microphone that is switched on.
TEST_F(ZegoSdkTest, CaptureLevelFollowsWhatIsSent) {
  Init();
  LoginOk();
  EXPECT_EQ(LIVEROOM::GetCaptureSoundLevel(), 0.0f) << "nothing is sent before publishing";
  ASSERT_TRUE(LIVEROOM::StartPublishing("", StreamOf(1).c_str(), 2, ""));
  ASSERT_TRUE(sink_.WaitFor("publish 0 " + StreamOf(1)));
  // The tone input is loud: well above the floor within a few frames.
  EXPECT_TRUE(WaitUntil([] { return LIVEROOM::GetCaptureSoundLevel() > 50.0f; }));
  ASSERT_TRUE(LIVEROOM::EnableMic(false));
  // Read straight after the switch without waiting: the level must drop at once and not linger at
  // that of the last frame.
  EXPECT_EQ(LIVEROOM::GetCaptureSoundLevel(), 0.0f) << "a switched-off microphone sends nothing";
}

TEST_F(ZegoSdkTest, AuxIsAskedOnTheAudioThreadEveryTwentyMilliseconds) {
  Init();
  LoginOk();
  ASSERT_TRUE(LIVEROOM::StartPublishing("", StreamOf(1).c_str(), 2, ""));
  ASSERT_TRUE(sink_.WaitFor("publish 0 " + StreamOf(1)));
  // The clock starts before the aux is switched on, so the measured time cannot be shorter than
  // the span of the calls.
  const auto start = std::chrono::steady_clock::now();
  ASSERT_TRUE(LIVEROOM::EnableAux(true));
  // 26 calls have 25 gaps between them, nominally 500 ms; the bound of 400 ms below leaves room
  // for uneven pacing.
  ASSERT_TRUE(WaitUntil([&] { return sink_.aux_calls >= 26; }));
  const auto elapsed = std::chrono::steady_clock::now() - start;
  // 25 intervals of 20 ms; paced by the clock, not faster.
  EXPECT_GE(elapsed, std::chrono::milliseconds(400));
  EXPECT_EQ(sink_.aux_capacity, 2 * 2 * 960) << "20 ms of 48 kHz stereo 16-bit";
  EXPECT_NE(sink_.aux_thread.load(), std::this_thread::get_id());
  EXPECT_NE(sink_.aux_thread.load(), sink_.events().front().thread) << "not the callback thread";
}

// The aux heard locally only while not muted (the output is a WAV file).
TEST_F(ZegoSdkTest, MuteAuxKeepsTheAuxOutOfLocalPlayout) {
  ScopedTempDir dir;
  const std::string out = dir.path() + "out.wav";
  // Both variables are set before Init, so they are in place when the engine starts. With a silent
  // input, a tone found in the output file can come only from the aux.
  ScopedEnv output("TALVO_VOICE_OUTPUT", ("file:" + out).c_str());
  ScopedEnv input("TALVO_VOICE_INPUT", "silence");
  Init();
  LoginOk();
  // The fill keeps its own phase: the engine's thread may still ask for the aux after this body
  // returns, until the fixture's tear-down stops it, when a local of this frame is gone.
  sink_.aux_fill = [phase = 0L](unsigned char* data, int* length, int* rate, int* channels) mutable {
    auto* samples = reinterpret_cast<std::int16_t*>(data);
    const int n = 480;  // 10 ms of 48 kHz mono
    for (int i = 0; i < n; ++i, ++phase) {
      // At 1000 Hz a cycle takes 48 samples, so one fill holds ten whole cycles, with a peak of
      // 12000.
      samples[i] = static_cast<std::int16_t>(12000 * std::sin(2 * std::numbers::pi * 1000 * phase / 48000.0));
    }
    *length = n * 2;
    *rate = 48000;
    *channels = 1;
  };
  ASSERT_TRUE(LIVEROOM::StartPublishing("", StreamOf(1).c_str(), 2, ""));
  ASSERT_TRUE(sink_.WaitFor("publish 0 " + StreamOf(1)));
  ASSERT_TRUE(LIVEROOM::EnableAux(true));
  // Amplitude of the 1000 Hz tone from sample `from` to the end of the file. -1 stands for a file
  // that cannot be read yet or is too short, which keeps the wait below going.
  auto tail_amplitude = [&out](std::size_t from) {
    std::string error;
    auto wav = media::ReadWav(out, &error);
    if (!wav || wav->samples.size() <= from) return -1.0;
    std::span<const std::int16_t> samples(wav->samples);
    return talvo_test::ToneAmplitude(samples.subspan(from), 1000);
  };
  // How many samples the file holds so far, or 0 while it cannot be read. The engine is still
  // writing it, so each call reads it afresh.
  auto written = [&out] {
    std::string error;
    auto wav = media::ReadWav(out, &error);
    return wav ? wav->samples.size() : std::size_t{0};
  };
  ASSERT_TRUE(LIVEROOM::MuteAux(false));
  std::size_t from = written();
  // The first 4800 samples after the switch are skipped as a transition. At least 9600 new ones
  // must be there, so more than 4800 are left to measure.
  ASSERT_TRUE(WaitUntil([&] { return written() > from + 9600 && tail_amplitude(from + 4800) > 1000; }))
      << tail_amplitude(from + 4800);
  ASSERT_TRUE(LIVEROOM::MuteAux(true));
  // From a little after the switch on: silence, while the aux is still asked for (and sent).
  const int calls = sink_.aux_calls;
  // Sound already on its way when the mute came may still be written, so the measured stretch
  // begins 4800 samples further on.
  from = written() + 4800;
  ASSERT_TRUE(WaitUntil([&] { return written() > from + 9600; }));
  EXPECT_LT(tail_amplitude(from), 50.0);
  // More than ten further requests show that the silence comes from the mute and not from an aux
  // that has stopped.
  EXPECT_GT(sink_.aux_calls, calls + 10);
}

}  // namespace
}  // namespace zego_test
