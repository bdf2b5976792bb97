// Media engines talking through the service's real relay over loopback UDP: a tone sent by one
// is found at the other, muting silences it, an unmute brings it back at its level without a
// burst, two publishers hear each other only, forged packets reach nobody, and the paced ends
// keep real time.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <json/json.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <fstream>
#include <cmath>
#include <condition_variable>
#include <map>
#include <numbers>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "goertzel.h"
#include "platform/media/media_engine.h"
#include "platform/media/wav_file.h"
#include "relay_harness.h"
#include "scoped_env.h"
#include "scoped_temp_dir.h"
#include "wait_until.h"

namespace {

namespace mp = media_protocol;
using media::MediaEngine;
using talvo::service::voice::DropReason;
using talvo_test::WaitUntil;
using namespace std::chrono_literals;

constexpr double kHeard = 2000;  // amplitude of a tone that is there (-24 dBFS; sent at -6)
constexpr double kAbsent = 300;  // and of one that is not

media::InputEnd Tone(double hz) {
  media::InputEnd setting;
  setting.kind = media::InputEnd::Kind::kTone;
  setting.tone_hz = hz;
  return setting;
}

media::OutputEnd FileOutput(const std::string& path) {
  return {media::OutputEnd::Kind::kFile, path};
}

// An engine whose log lines the test can read.
struct TestEngine {
  TestEngine(media::InputEnd input, media::OutputEnd output, std::string trace = "") {
    media::EngineOptions options;
    options.ends.input = std::move(input);
    options.ends.output = std::move(output);
    options.ends.trace_path = std::move(trace);
    options.log = [this](const std::string& line) {
      std::lock_guard<std::mutex> lock(mutex);
      log.push_back(line);
    };
    engine = MediaEngine::Create(std::move(options));
  }
  std::vector<std::string> Log() {
    std::lock_guard<std::mutex> lock(mutex);
    return log;
  }
  MediaEngine* operator->() { return engine.get(); }

  std::mutex mutex;
  std::vector<std::string> log;
  std::unique_ptr<MediaEngine> engine;
};

// The amplitude of `hz` in the last 100 ms written to a WAV output (0 while it is too short).
double RecentTone(const std::string& wav_path, double hz) {
  std::string error;
  const auto wav = media::ReadWav(wav_path, &error);
  constexpr std::size_t kWindow = 4800;
  if (!wav || wav->samples.size() < kWindow) return 0;
  return talvo_test::ToneAmplitude(
      std::span<const std::int16_t>(wav->samples.data() + wav->samples.size() - kWindow, kWindow), hz);
}

std::vector<Json::Value> TraceLines(const std::string& path) {
  std::ifstream file(path);
  std::vector<Json::Value> lines;
  std::string line;
  Json::CharReaderBuilder builder;
  while (std::getline(file, line)) {
    Json::Value value;
    std::string errors;
    std::istringstream in(line);
    if (Json::parseFromStream(builder, in, &value, &errors)) lines.push_back(value);
  }
  return lines;
}

TEST(MediaRelayTest, AToneSentByOneSessionIsHeardAtTheOtherAndStopsWhenMuted) {
  ScopedTempDir dir;
  talvo_test::RelayHarness relay;
  const auto [a_session, b_session, stream] = relay.SpeakerAndListener("zego:100001");

  const std::string heard = dir.path() + "b.wav";
  TestEngine a(Tone(1000), {media::OutputEnd::Kind::kNull}, dir.path() + "a.trace");
  TestEngine b({media::InputEnd::Kind::kSilence}, FileOutput(heard), dir.path() + "b.trace");
  ASSERT_TRUE(a.engine && b.engine);
  ASSERT_TRUE(b->OpenSession(b_session));
  ASSERT_TRUE(b->StartPlaying(stream));
  ASSERT_TRUE(a->OpenSession(a_session));
  EXPECT_EQ(a->CaptureLevel(media::LevelScale::kZego), 0);  // not publishing: nothing sent
  const auto start = std::chrono::steady_clock::now();
  a->StartPublishing(stream, false);

  ASSERT_TRUE(WaitUntil([&] { return RecentTone(heard, 1000) > kHeard; }, 2s))
      << "1 kHz at B: " << RecentTone(heard, 1000);
  const auto heard_after = std::chrono::steady_clock::now() - start;
  EXPECT_LT(heard_after, 1s);
  EXPECT_LT(RecentTone(heard, 700), kAbsent);
  // A half-scale sine is -9 dBFS: 82 on the Zego scale, 209 on Agora's.
  EXPECT_TRUE(WaitUntil([&] { return a->CaptureLevel(media::LevelScale::kZego) >= 75; }, 1s))
      << a->CaptureLevel(media::LevelScale::kZego);
  // The binding is captured by name: structured bindings cannot be captured implicitly
  // before clang 16.
  ASSERT_TRUE(WaitUntil([&, stream = stream] {
    const auto levels = b->PlayLevels(media::LevelScale::kAgora);
    return levels.size() == 1 && levels[0].stream == stream && levels[0].level > 150;
  }, 1s));
  EXPECT_TRUE(WaitUntil([&] { return a->Stats().keep_alives_sent >= 2; }, 2s));

  // Every frame B played was captured by A before it. One way, the median stays within the
  // jitter buffer's 200 ms bound and 100 ms besides, even on a loaded machine, where late
  // frames make the buffer grow (on a quiet one it is under 100 ms).
  // Both engines go on while the traces are read: B's first, so that every frame it names was
  // sent (and written to A's trace) before A's is read.
  const std::vector<Json::Value> b_trace = TraceLines(dir.path() + "b.trace");
  std::map<std::int64_t, std::int64_t> captured;
  for (const auto& line : TraceLines(dir.path() + "a.trace")) {
    EXPECT_EQ(line["event"].asString(), "capture");
    EXPECT_EQ(line["stream"].asUInt(), stream);
    captured[line["ts"].asInt64()] = line["t_us"].asInt64();
  }
  std::vector<std::int64_t> latencies_us;
  std::map<std::int64_t, std::int64_t> arrived;
  for (const auto& line : b_trace) {
    EXPECT_EQ(line["stream"].asUInt(), stream);
    if (line["event"].asString() == "arrive") {
      arrived[line["ts"].asInt64()] = line["t_us"].asInt64();
      continue;
    }
    EXPECT_EQ(line["event"].asString(), "play");
    EXPECT_TRUE(arrived.contains(line["ts"].asInt64())) << "frame " << line["ts"].asInt64() << " played unarrived";
    EXPECT_LE(arrived[line["ts"].asInt64()], line["t_us"].asInt64());
    auto found = captured.find(line["ts"].asInt64());
    ASSERT_NE(found, captured.end()) << "frame " << line["ts"].asInt64() << " was never sent";
    latencies_us.push_back(line["t_us"].asInt64() - found->second);
    EXPECT_GT(latencies_us.back(), 0) << "frame " << line["ts"].asInt64();
  }
  ASSERT_GT(latencies_us.size(), 10u);
  std::nth_element(latencies_us.begin(), latencies_us.begin() + latencies_us.size() / 2, latencies_us.end());
  EXPECT_LT(latencies_us[latencies_us.size() / 2], (media::kJitterMaxMs + 100) * 1000);

  // Muted: B hears silence soon, and A's level is 0.
  const auto muted_at = std::chrono::steady_clock::now();
  a->SetMicMuted(true);
  ASSERT_TRUE(WaitUntil([&] { return RecentTone(heard, 1000) < kAbsent; }, 2s));
  EXPECT_LT(std::chrono::steady_clock::now() - muted_at, 1s);
  EXPECT_EQ(a->CaptureLevel(media::LevelScale::kZego), 0);
  const auto sent_while_muted = a->Stats().frames_sent;
  a->SetMicMuted(false);
  ASSERT_TRUE(WaitUntil([&] { return RecentTone(heard, 1000) > kHeard; }, 2s));
  EXPECT_GT(a->Stats().frames_sent, sent_while_muted);

  // Off the seat: not publishing, so B goes quiet and A's level is 0 again.
  a->StopPublishing();
  ASSERT_TRUE(WaitUntil([&] { return RecentTone(heard, 1000) < kAbsent; }, 2s));
  EXPECT_EQ(a->CaptureLevel(media::LevelScale::kAgora), 0);
  EXPECT_EQ(relay.Dropped(DropReason::kBadTag), 0u);
  EXPECT_EQ(relay.Dropped(DropReason::kReplayed), 0u);
}

// Samples of silence at the end of a WAV output (0 while it cannot be read).
std::size_t SilentTail(const std::string& wav_path) {
  const auto wav = media::ReadWav(wav_path, nullptr);
  if (!wav) return 0;
  std::size_t silent = 0;
  for (auto it = wav->samples.rbegin(); it != wav->samples.rend() && std::abs(*it) < 100; ++it) ++silent;
  return silent;
}

// Each unmute starts the tone again at the listener; the first 200 ms after it, window by window,
// and their loudest sample stay within 1 dB above the level the tone is heard at all along (an
// encoder kept across the pause made them 4 to 5 dB louder for about 150 ms), and the median
// window of the best of them within 1 dB below it.
TEST(MediaRelayTest, AnUnmuteSendsNoBurstTheFirst200MsStayWithin1DbOfTheSteadyTone) {
  ScopedTempDir dir;
  talvo_test::RelayHarness relay;
  const auto [a_session, b_session, stream] = relay.SpeakerAndListener("zego:100001");
  const std::string heard = dir.path() + "b.wav";
  TestEngine a(Tone(1000), {media::OutputEnd::Kind::kNull});
  TestEngine b({media::InputEnd::Kind::kSilence}, FileOutput(heard));
  ASSERT_TRUE(a.engine && b.engine);
  ASSERT_TRUE(b->OpenSession(b_session));
  ASSERT_TRUE(b->StartPlaying(stream));
  ASSERT_TRUE(a->OpenSession(a_session));
  a->StartPublishing(stream, false);
  ASSERT_TRUE(WaitUntil([&] { return RecentTone(heard, 1000) > kHeard; }, 2s));

  constexpr int kUnmutes = 3;
  constexpr std::size_t kPauseSamples = 48000 / 2;  // half a second muted each time
  constexpr std::size_t kSettledSamples = 48000 / 2;
  auto samples = [&] {
    const auto wav = media::ReadWav(heard, nullptr);
    return wav ? wav->samples.size() : 0;
  };
  // Where B's output stood at each mute and each unmute: the stretches of tone lie between.
  std::vector<std::size_t> muted_at, unmuted_at;
  for (int i = 0; i < kUnmutes; ++i) {
    // Heard again, then long enough for a steady level, then muted until B heard a pause of
    // silence.
    ASSERT_TRUE(WaitUntil([&] { return RecentTone(heard, 1000) > kHeard; }, 5s)) << "unmute " << i;
    const std::size_t from = samples();
    ASSERT_TRUE(WaitUntil([&] { return samples() >= from + kSettledSamples; }, 5s));
    a->SetMicMuted(true);
    muted_at.push_back(samples());
    // A's capture took the mute in (its level fell to 0), not only went quiet: a loop starved
    // for half a second on a loaded machine sends nothing either, but keeps its encoder.
    ASSERT_TRUE(WaitUntil([&] {
      return a->CaptureLevel(media::LevelScale::kZego) == 0 && SilentTail(heard) >= kPauseSamples;
    }, 5s)) << "unmute " << i;
    unmuted_at.push_back(samples());
    a->SetMicMuted(false);
  }
  const std::size_t from = samples();
  ASSERT_TRUE(WaitUntil([&] { return samples() >= from + kSettledSamples && RecentTone(heard, 1000) > kHeard; }, 5s));

  const auto wav = media::ReadWav(heard, nullptr);
  ASSERT_TRUE(wav);
  const std::vector<std::int16_t>& pcm = wav->samples;
  constexpr std::size_t kWindow = 480;    // 10 ms: ten periods of the tone
  constexpr std::size_t kFirst = 9600;    // the first 200 ms after an unmute
  auto tone_at = [&](std::size_t at) {
    return talvo_test::ToneAmplitude(std::span<const std::int16_t>(pcm.data() + at, kWindow), 1000);
  };
  // Each stretch of tone: from the first sound after the start or an unmute (all sound from
  // before the mute had played out: B heard half a second of silence) to the next mute. A late
  // frame on a loaded machine may leave a gap inside one, which is no new start.
  muted_at.push_back(pcm.size());
  unmuted_at.insert(unmuted_at.begin(), 0);
  std::vector<std::pair<std::size_t, std::size_t>> stretches;
  for (std::size_t k = 0; k < unmuted_at.size(); ++k) {
    std::size_t start = unmuted_at[k];
    while (start < muted_at[k] && std::abs(pcm[start]) < 100) ++start;
    stretches.emplace_back(start, muted_at[k]);
  }
  ASSERT_GE(stretches.back().second - stretches.back().first, kSettledSamples / 2);
  // The steady level: the upper quartile of the 10 ms windows past each stretch's first 200 ms.
  // On a loaded machine a late frame is concealed (quieter: the jitter buffer's matter, not the
  // encoder's), so no single window can stand for it; a quartile holds while most are clean.
  std::vector<double> settled;
  for (const auto& [start, end] : stretches) {
    for (std::size_t at = start + kFirst; at + kWindow <= end; at += kWindow) settled.push_back(tone_at(at));
  }
  ASSERT_GE(settled.size(), 20u);
  std::nth_element(settled.begin(), settled.begin() + settled.size() * 3 / 4, settled.end());
  const double steady = settled[settled.size() * 3 / 4];
  ASSERT_GT(steady, kHeard);
  const double one_db = std::pow(10.0, 1.0 / 20);
  double best_median = 0;
  for (std::size_t k = 1; k < stretches.size(); ++k) {
    const std::size_t start = stretches[k].first;
    ASSERT_LE(start + kFirst, stretches[k].second) << "unmute " << k;
    double loudest_window = 0;
    int loudest_sample = 0;
    for (std::size_t at = start; at + kWindow <= start + kFirst; at += kWindow / 2) {
      loudest_window = std::max(loudest_window, tone_at(at));
    }
    for (std::size_t n = start; n < start + kFirst; ++n) loudest_sample = std::max(loudest_sample, std::abs(int{pcm[n]}));
    // Concealment only makes sound quieter, so no unmute may be louder, load or not.
    EXPECT_LE(loudest_window, steady * one_db) << "unmute " << k << ": tone " << loudest_window << " against " << steady;
    EXPECT_LE(loudest_sample, steady * one_db) << "unmute " << k << ": peak " << loudest_sample << " against " << steady;
    std::vector<double> windows;
    for (std::size_t at = start; at + kWindow <= start + kFirst; at += kWindow) windows.push_back(tone_at(at));
    std::nth_element(windows.begin(), windows.begin() + windows.size() / 2, windows.end());
    best_median = std::max(best_median, windows[windows.size() / 2]);
  }
  // Nor quieter: an encoder that starts low or fades in does so at every unmute, while late
  // frames on a loaded machine strike one unmute or another at random. So the best of the
  // unmutes has its median 10 ms window at most 1 dB below the steady level.
  EXPECT_GE(best_median, steady / one_db) << "median tone " << best_median << " against " << steady;
}

TEST(MediaRelayTest, TwoPublishersEachHearTheOtherOnly) {
  ScopedTempDir dir;
  talvo_test::RelayHarness relay;
  const auto a_session = relay.NewSession("agora:100002");
  const auto b_session = relay.NewSession("agora:100002");
  const std::uint32_t a_stream = relay.AddStream(a_session.session_id);
  const std::uint32_t b_stream = relay.AddStream(b_session.session_id);
  ASSERT_TRUE(relay.Play(a_session.session_id, b_stream));
  ASSERT_TRUE(relay.Play(b_session.session_id, a_stream));
  TestEngine a(Tone(700), FileOutput(dir.path() + "a.wav"));
  TestEngine b(Tone(1100), FileOutput(dir.path() + "b.wav"));
  for (auto [engine, session, own, other] :
       {std::tuple{&a, &a_session, a_stream, b_stream}, std::tuple{&b, &b_session, b_stream, a_stream}}) {
    ASSERT_TRUE((*engine)->OpenSession(*session));
    ASSERT_TRUE((*engine)->StartPlaying(other));
    (*engine)->StartPublishing(own, false);
  }
  ASSERT_TRUE(WaitUntil([&] {
    return RecentTone(dir.path() + "a.wav", 1100) > kHeard && RecentTone(dir.path() + "b.wav", 700) > kHeard;
  }, 3s));
  EXPECT_LT(RecentTone(dir.path() + "a.wav", 700), kAbsent);
  EXPECT_LT(RecentTone(dir.path() + "b.wav", 1100), kAbsent);
  // A stereo publication is heard as well.
  a->StartPublishing(a_stream, true);
  ASSERT_TRUE(WaitUntil([&] { return RecentTone(dir.path() + "b.wav", 700) > kHeard; }, 2s));
}

TEST(MediaRelayTest, AuxIsSentWithTheMicrophoneOffAndPlayedLocallyOnlyWhenAsked) {
  ScopedTempDir dir;
  talvo_test::RelayHarness relay;
  const auto [a_session, b_session, stream] = relay.SpeakerAndListener("zego:100001");
  const std::string a_heard = dir.path() + "a.wav", b_heard = dir.path() + "b.wav";
  TestEngine a({media::InputEnd::Kind::kSilence}, FileOutput(a_heard));
  TestEngine b({media::InputEnd::Kind::kSilence}, FileOutput(b_heard));
  ASSERT_TRUE(b->OpenSession(b_session));
  ASSERT_TRUE(b->StartPlaying(stream));
  ASSERT_TRUE(a->OpenSession(a_session));
  a->SetMicEnabled(false);
  // Music at 44.1 kHz stereo, -10 dBFS.
  a->SetAuxSource([position = std::uint64_t{0}](media::AuxRequest& request) mutable {
    auto* samples = reinterpret_cast<std::int16_t*>(request.data);
    for (int i = 0; i < 882; ++i, ++position) {  // 20 ms
      samples[2 * i] = samples[2 * i + 1] =
          static_cast<std::int16_t>(10000 * std::sin(2 * std::numbers::pi * 500 * position / 44100.0));
    }
    request.length = 882 * 4;
    request.sample_rate = 44100;
    request.channels = 2;
  });
  a->StartPublishing(stream, false);
  ASSERT_TRUE(WaitUntil([&] { return RecentTone(b_heard, 500) > kHeard; }, 2s));
  EXPECT_GT(a->CaptureLevel(media::LevelScale::kZego), 0);
  EXPECT_LT(RecentTone(a_heard, 500), kAbsent);  // not heard locally unless asked
  a->SetAuxLocalPlayout(true);
  ASSERT_TRUE(WaitUntil([&] { return RecentTone(a_heard, 500) > kHeard; }, 2s));

  // B's volume for the stream: half, then nothing.
  ASSERT_TRUE(WaitUntil([&] { return RecentTone(b_heard, 500) > 8000; }, 2s)) << RecentTone(b_heard, 500);
  ASSERT_TRUE(b->SetPlayVolume(stream, 50));
  ASSERT_TRUE(WaitUntil([&] { return std::abs(RecentTone(b_heard, 500) - 5000) < 1000; }, 2s))
      << RecentTone(b_heard, 500);
  ASSERT_TRUE(b->SetPlayVolume(stream, 0));
  ASSERT_TRUE(WaitUntil([&] { return RecentTone(b_heard, 500) < kAbsent; }, 2s));
  EXPECT_FALSE(b->SetPlayVolume(stream + 1, 50));

  // Without the aux and with the microphone off nothing is sent.
  a->SetAuxSource(nullptr);
  ASSERT_TRUE(WaitUntil([&] { return RecentTone(a_heard, 500) < kAbsent; }, 2s));
  const auto sent = a->Stats().frames_sent;
  const auto captured = a->Stats().frames_captured;
  ASSERT_TRUE(WaitUntil([&] { return a->Stats().frames_captured >= captured + 10; }, 2s));
  EXPECT_EQ(a->CaptureLevel(media::LevelScale::kZego), 0);
  EXPECT_LE(a->Stats().frames_sent, sent + 1);
}

TEST(MediaRelayTest, LoopbackCaptureSendsWhatIsPlayed) {
  ScopedTempDir dir;
  talvo_test::RelayHarness relay;
  const auto a_session = relay.NewSession("agora:100002");  // plays B, is played by C
  const auto b_session = relay.NewSession("agora:100002");
  const auto c_session = relay.NewSession("agora:100002");
  const std::uint32_t a_stream = relay.AddStream(a_session.session_id);
  const std::uint32_t b_stream = relay.AddStream(b_session.session_id);
  ASSERT_TRUE(relay.Play(a_session.session_id, b_stream));
  ASSERT_TRUE(relay.Play(c_session.session_id, a_stream));
  const std::string c_heard = dir.path() + "c.wav";
  TestEngine a({media::InputEnd::Kind::kSilence}, {media::OutputEnd::Kind::kNull});
  TestEngine b(Tone(700), {media::OutputEnd::Kind::kNull});
  TestEngine c({media::InputEnd::Kind::kSilence}, FileOutput(c_heard));
  ASSERT_TRUE(c->OpenSession(c_session) && c->StartPlaying(a_stream));
  ASSERT_TRUE(b->OpenSession(b_session));
  b->StartPublishing(b_stream, false);
  ASSERT_TRUE(a->OpenSession(a_session) && a->StartPlaying(b_stream));
  a->StartPublishing(a_stream, false);
  // A's silent microphone reaches C, without what A hears.
  ASSERT_TRUE(WaitUntil([&] { return c->Stats().frames_received > 25; }, 3s));
  EXPECT_LT(RecentTone(c_heard, 700), kAbsent);
  a->SetLoopbackCapture(true);
  ASSERT_TRUE(WaitUntil([&] { return RecentTone(c_heard, 700) > kHeard; }, 2s)) << RecentTone(c_heard, 700);
  a->SetLoopbackCapture(false);
  ASSERT_TRUE(WaitUntil([&] { return RecentTone(c_heard, 700) < kAbsent; }, 2s));
}

class RawSender {
 public:
  explicit RawSender(std::uint16_t port) : fd_(socket(AF_INET, SOCK_DGRAM, 0)) {
    to_.sin_family = AF_INET;
    to_.sin_port = htons(port);
    to_.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  }
  ~RawSender() { close(fd_); }
  void Send(const std::vector<std::uint8_t>& packet) {
    sendto(fd_, packet.data(), packet.size(), 0, reinterpret_cast<const sockaddr*>(&to_), sizeof to_);
  }

 private:
  int fd_;
  sockaddr_in to_{};
};

TEST(MediaRelayTest, ForgedAndBrokenPacketsReachNobody) {
  ScopedTempDir dir;
  talvo_test::RelayHarness relay;
  const auto a_session = relay.NewSession("zego:100001");  // the publisher, played by B
  const auto b_session = relay.NewSession("zego:100001");
  const auto c_session = relay.NewSession("zego:100001");  // another member
  const auto d_session = relay.NewSession("zego:100009");  // another room
  const std::uint32_t a_stream = relay.AddStream(a_session.session_id);
  const std::uint32_t d_stream = relay.AddStream(d_session.session_id);
  ASSERT_TRUE(relay.Play(b_session.session_id, a_stream));
  EXPECT_FALSE(relay.Play(b_session.session_id, d_stream));

  TestEngine b({media::InputEnd::Kind::kSilence}, FileOutput(dir.path() + "b.wav"));
  ASSERT_TRUE(b->OpenSession(b_session));
  ASSERT_TRUE(b->StartPlaying(a_stream));
  ASSERT_TRUE(b->StartPlaying(d_stream));  // B would play it, but the relay never sends it

  RawSender raw(relay.port());
  auto seal = [](const media::SessionParams& from, std::uint64_t counter, std::uint32_t stream,
                 std::vector<std::uint8_t> payload, const mp::SessionKey& key) {
    return mp::SealPacket({from.session_id, counter, stream, 1, 960}, payload, key, mp::Direction::kToRelay);
  };
  const std::vector<std::uint8_t> rubbish(40, 0x55);
  // Another member sends on A's stream; someone without A's key sends as A; the other room's
  // publisher sends its own stream; short, long and unknown datagrams.
  raw.Send(seal(c_session, 1, a_stream, rubbish, c_session.key));
  raw.Send(seal(a_session, 1, a_stream, rubbish, mp::NewSessionKey()));
  raw.Send(seal(d_session, 1, d_stream, rubbish, d_session.key));
  raw.Send(std::vector<std::uint8_t>(10, 1));
  raw.Send(std::vector<std::uint8_t>(mp::kMaxPacketSize + 10, 1));
  auto unknown = seal(a_session, 2, a_stream, rubbish, a_session.key);
  unknown[0] = 7;
  raw.Send(unknown);
  // A's genuine packet (with an undecodable payload) passes once; its replay does not.
  const auto genuine = seal(a_session, 3, a_stream, rubbish, a_session.key);
  raw.Send(genuine);
  raw.Send(genuine);
  ASSERT_TRUE(WaitUntil([&] {
    return relay.Dropped(DropReason::kReplayed) == 1 && relay.Dropped(DropReason::kShort) == 1 &&
           relay.Dropped(DropReason::kLong) == 1 && relay.Dropped(DropReason::kUnknownVersion) == 1;
  }, 2s));
  EXPECT_EQ(relay.Dropped(DropReason::kForeignStream), 1u);
  EXPECT_EQ(relay.Dropped(DropReason::kBadTag), 1u);
  EXPECT_EQ(relay.Forwarded(), 1u);
  // B got exactly the one genuine frame, and played it as concealment, without harm.
  ASSERT_TRUE(WaitUntil([&] { return b->Stats().frames_received == 1; }, 2s));
  EXPECT_TRUE(WaitUntil([&] { return b->Stats().frames_played > 50; }, 3s));
  EXPECT_EQ(b->Stats().frames_received, 1u);
  // The relay logs the counts at its next sweep.
  EXPECT_TRUE(WaitUntil([&] {
    for (const auto& line : relay.log()) {
      if (line.find("bad tag") != std::string::npos) return true;
    }
    return false;
  }, 3s));
}

TEST(MediaEngineTest, PacedEndsKeepRealTime) {
  ScopedTempDir dir;
  TestEngine engine(Tone(440), FileOutput(dir.path() + "out.wav"));
  ASSERT_TRUE(engine.engine);
  const auto start = std::chrono::steady_clock::now();
  const auto base = engine->Stats();
  ASSERT_TRUE(WaitUntil([&] { return engine->Stats().frames_captured >= base.frames_captured + 25; }, 3s));
  const auto elapsed = std::chrono::steady_clock::now() - start;
  // 25 frames of 20 ms: half a second, never faster.
  EXPECT_GE(elapsed, 480ms);
  EXPECT_LT(elapsed, 2s);
  const auto stats = engine->Stats();
  EXPECT_NEAR(static_cast<double>(stats.frames_played), static_cast<double>(stats.frames_captured), 2);
  // The output file grows by a frame each tick.
  std::string error;
  const auto wav = media::ReadWav(dir.path() + "out.wav", &error);
  ASSERT_TRUE(wav) << error;
  EXPECT_NEAR(static_cast<double>(wav->samples.size()), stats.frames_played * 960.0, 2 * 960.0);
}

// Keep-alives go by the clock: a loop that stalled past the interval (on a loaded machine) and
// skips the ticks it cannot catch up sends one in the tick that ends the stall, not a
// second's worth of ticks later. The aux source runs on the engine's loop at each tick: it
// stalls one tick and holds the next until the test has counted what reached the relay's
// port, a socket of the test's own.
TEST(MediaEngineTest, AKeepAliveIsDueByTheClockAfterTheLoopStalled) {
  const int relay = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK, 0);
  ASSERT_GE(relay, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  ASSERT_EQ(bind(relay, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(getsockname(relay, reinterpret_cast<sockaddr*>(&address), &size), 0);
  auto keep_alives = [relay] {
    int count = 0;
    std::array<std::uint8_t, mp::kMaxPacketSize> packet;
    for (ssize_t n; (n = recv(relay, packet.data(), packet.size(), 0)) >= 0;) {
      mp::PacketHeader header;
      if (mp::ReadHeader({packet.data(), static_cast<std::size_t>(n)}, &header) == mp::HeaderCheck::kOk &&
          header.stream == mp::kKeepAliveStream) {
        ++count;
      }
    }
    return count;
  };

  enum class Stage { kOpen, kStall, kStalled, kHeld, kReleased };
  std::mutex mutex;
  std::condition_variable changed;
  Stage stage = Stage::kOpen;
  TestEngine engine({media::InputEnd::Kind::kSilence}, {media::OutputEnd::Kind::kNull});
  ASSERT_TRUE(engine.engine);
  engine->SetAuxSource([&](media::AuxRequest& request) {
    request.length = 0;
    std::unique_lock lock(mutex);
    if (stage == Stage::kStall) {
      stage = Stage::kStalled;
      lock.unlock();
      std::this_thread::sleep_for(media::kKeepAliveInterval + 300ms);  // the stall itself
      return;
    }
    if (stage != Stage::kStalled) return;
    stage = Stage::kHeld;
    changed.notify_all();
    changed.wait_for(lock, 10s, [&] { return stage == Stage::kReleased; });
  });
  media::SessionParams params;
  params.session_id = 7;
  params.relay_port = ntohs(address.sin_port);
  ASSERT_TRUE(engine->OpenSession(params));
  {
    std::unique_lock lock(mutex);
    stage = Stage::kStall;
    EXPECT_TRUE(changed.wait_for(lock, 10s, [&] { return stage == Stage::kHeld; }));
  }
  // The one of the opening, and the one the stalled tick owed.
  EXPECT_EQ(keep_alives(), 2);
  {
    std::lock_guard lock(mutex);
    stage = Stage::kReleased;
  }
  changed.notify_all();
  engine.engine.reset();
  close(relay);
}

TEST(MediaEngineTest, WithoutASoundServerDeviceEndsFallBackWithOneLogLine) {
  ScopedTempDir dir;
  ScopedEnv server("PULSE_SERVER", ("unix:" + dir.path() + "no-such-server").c_str());
  TestEngine engine(media::InputEnd{}, media::OutputEnd{});
  ASSERT_TRUE(engine.engine);
  const auto log = engine.Log();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_NE(log[0].find("no sound server"), std::string::npos) << log[0];
  EXPECT_NE(log[0].find("input silence, output null"), std::string::npos) << log[0];
  EXPECT_FALSE(engine->HasSoundServer());
  EXPECT_TRUE(engine->Devices(media::DeviceKind::kInput).empty());
  EXPECT_FALSE(engine->SelectDevice(media::DeviceKind::kOutput, "anything"));
  EXPECT_EQ(engine->DeviceVolume(media::DeviceKind::kInput, ""), std::nullopt);
  // Silence and no output, still paced.
  ASSERT_TRUE(WaitUntil([&] { return engine->Stats().frames_captured >= 5 && engine->Stats().frames_played >= 5; }, 2s));
  EXPECT_EQ(engine->CaptureLevel(media::LevelScale::kZego), 0);
  EXPECT_EQ(engine.Log().size(), 1u);
}

TEST(MediaEngineTest, ASessionNeedsAUsableRelayAddress) {
  TestEngine engine({media::InputEnd::Kind::kSilence}, {media::OutputEnd::Kind::kNull});
  ASSERT_TRUE(engine.engine);
  for (const auto& [host, port] : {std::pair<std::string, std::uint16_t>{"127.0.0.1", 0}, {"not-an-address", 5000}}) {
    media::SessionParams params;
    params.session_id = 1;
    params.relay_host = host;
    params.relay_port = port;
    EXPECT_FALSE(engine->OpenSession(params)) << host;
    EXPECT_FALSE(engine->HasSession());
  }
  ASSERT_EQ(engine.Log().size(), 2u);
  EXPECT_NE(engine.Log()[1].find("not-an-address:5000"), std::string::npos) << engine.Log()[1];
  // Without a session nothing is sent, whatever is asked.
  engine->StartPublishing(3, false);
  EXPECT_TRUE(engine->IsPublishing());
  EXPECT_EQ(engine->CaptureLevel(media::LevelScale::kZego), 0);
  EXPECT_EQ(engine->Stats().frames_sent, 0u);
}

TEST(MediaEngineTest, AMissingWavInputIsSilenceWithOneLogLine) {
  ScopedTempDir dir;
  media::InputEnd input{media::InputEnd::Kind::kFile};
  input.path = dir.path() + "missing.wav";
  TestEngine engine(input, {media::OutputEnd::Kind::kNull});
  ASSERT_TRUE(engine.engine);
  const auto log = engine.Log();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_NE(log[0].find("missing.wav"), std::string::npos);
  EXPECT_NE(log[0].find("silence"), std::string::npos);
}

}  // namespace
