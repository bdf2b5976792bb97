// The voice client's costs, run by hand: build/bin/voice_client_bench. Each client is a
// voice_peer process (the room session's voice road on the Zego engine) in room 100001 of a
// talvo-service on loopback; the figures are printed.
//   Latency: one way, A's capture to B's play-out, from both clients' media traces (median),
//     split into the jitter buffer's share (arrival to play-out) and the rest; baseline in the
//     same run: the tone through a direct in-process path (encode, decode: one frame and the
//     work).
//   Cpu: A idle in the room (entered, off the seat, nobody speaking) against A publishing its
//     tone and playing B's, each over 5 s of A's play-out, in percent of one core.
//   Memory: A's resident memory idle in the room against A playing 8 streams.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/voice/voice_room_suite.h"
#include "platform/media/frame_source.h"
#include "platform/media/opus_codec.h"
#include "platform/media/pcm.h"

namespace talvo_test {
namespace {

double Median(std::vector<double> values) {
  if (values.empty()) return -1;
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// A process's CPU time (user and system) in seconds.
double CpuSeconds(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), {});
  std::istringstream fields(text.substr(text.rfind(')') + 2));
  std::string field;
  double utime = 0, stime = 0;
  for (int i = 3; fields >> field; ++i) {
    if (i == 14) utime = std::stod(field);
    if (i == 15) {
      stime = std::stod(field);
      break;
    }
  }
  return (utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

double ResidentMiB(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024;
  }
  return 0;
}

// ts -> t_us of the trace's lines of `event`.
std::map<std::int64_t, std::int64_t> Trace(const std::string& path, const std::string& event) {
  std::map<std::int64_t, std::int64_t> times;
  std::ifstream file(path);
  std::string line;
  Json::CharReaderBuilder builder;
  while (std::getline(file, line)) {
    Json::Value value;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    if (!reader->parse(line.data(), line.data() + line.size(), &value, nullptr)) continue;
    if (value["event"].asString() == event) times[value["ts"].asInt64()] = value["t_us"].asInt64();
  }
  return times;
}

class VoiceClientBench : public VoiceRoomTest {
 protected:
  // Percent of one core `peer` uses over `ms` of its play-out.
  static double CpuPercent(const PeerProcess& peer, std::chrono::milliseconds ms) {
    const double cpu = CpuSeconds(peer.pid());
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(PlayedFor(peer, ms, ms + 5s));
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return 100 * (CpuSeconds(peer.pid()) - cpu) / wall;
  }
};

TEST_F(VoiceClientBench, Latency) {
  // Baseline: the tone's frame straight from the encoder to the decoder.
  media::ToneSource tone(1000, 0, 0);
  std::vector<std::int16_t> stereo(2 * media::kFrameSamples), mono(media::kFrameSamples), out(media::kFrameSamples);
  auto encoder = media::OpusFrameEncoder::Create(1);
  auto decoder = media::OpusFrameDecoder::Create();
  std::vector<double> direct;
  for (int i = 0; i < 250; ++i) {
    tone.Read(stereo);
    media::DownmixStereo(stereo, mono);
    const auto start = std::chrono::steady_clock::now();
    decoder->Decode(encoder->Encode(mono), out);
    direct.push_back(media::kFrameMs + std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }

  const std::string a_trace = dir_.path() + "a.trace", b_trace = dir_.path() + "b.trace";
  auto a = StartPeer({.name = "a", .input = "tone:1000", .env = {"TALVO_VOICE_TRACE=" + a_trace}});
  auto b = StartPeer({.name = "b", .env = {"TALVO_VOICE_TRACE=" + b_trace}});
  LogIn(*a, "13800000001");
  LogIn(*b, "13800000003");
  Enter(*a, kZegoRoom);
  Enter(*b, kZegoRoom);
  Do(*a, "seat");
  ASSERT_TRUE(WaitUntil([&] { return b->ToneNow(1000) > kHeard; }, 3s));
  ASSERT_TRUE(PlayedFor(*b, 5s));
  Do(*a, "leave");
  Do(*b, "leave");

  const auto captured = Trace(a_trace, "capture");
  const auto arrived = Trace(b_trace, "arrive");
  std::vector<double> one_way, jitter, rest;
  for (const auto& [ts, played] : Trace(b_trace, "play")) {
    const auto capture = captured.find(ts);
    const auto arrival = arrived.find(ts);
    if (capture == captured.end() || arrival == arrived.end()) continue;
    one_way.push_back((played - capture->second) / 1000.0);
    jitter.push_back((played - arrival->second) / 1000.0);
    rest.push_back((arrival->second - capture->second) / 1000.0);
  }
  ASSERT_GT(one_way.size(), 100u);
  const double median = Median(one_way);
  std::cout << "latency: direct in-process " << Median(direct) << " ms; A->B one way median " << median
            << " ms over " << one_way.size() << " frames (ratio " << median / Median(direct)
            << "); in the jitter buffer " << Median(jitter) << " ms; capture to arrival " << Median(rest)
            << " ms\n";
  EXPECT_LT(median, 150);
  EXPECT_LT(Median(rest), 60);
}

TEST_F(VoiceClientBench, Cpu) {
  auto a = StartPeer({.name = "a", .input = "tone:1000"});
  auto b = StartPeer({.name = "b", .input = "tone:1100"});
  LogIn(*a, "13800000001");
  LogIn(*b, "13800000003");
  Enter(*a, kZegoRoom);
  Enter(*b, kZegoRoom);
  ASSERT_TRUE(PlayedFor(*a, 1s));
  const double idle = CpuPercent(*a, 5s);
  Do(*a, "seat");
  Do(*b, "seat");
  ASSERT_TRUE(WaitUntil([&] { return a->ToneNow(1100) > kHeard && b->ToneNow(1000) > kHeard; }, 3s));
  const double busy = CpuPercent(*a, 5s);
  std::cout << "cpu of A: idle in the room " << idle << " %, publishing and playing one stream " << busy
            << " % of one core (ratio " << busy / std::max(idle, 0.01) << ")\n";
  EXPECT_LT(busy, 5);
}

TEST_F(VoiceClientBench, Memory) {
  auto a = StartPeer({.name = "a"});
  LogIn(*a, "13800000001");
  Enter(*a, kZegoRoom);
  ASSERT_TRUE(PlayedFor(*a, 2s));
  const double idle = ResidentMiB(a->pid());
  std::vector<std::unique_ptr<Publisher>> publishers;
  for (int i = 101; i <= 108; ++i) {
    const VoiceAccount account = Account("13700000" + std::to_string(i));
    ASSERT_TRUE(EnterRoom(account, kZegoRoom));
    publishers.push_back(std::make_unique<Publisher>(*service_, account, 400 + 100 * (i - 100)));
  }
  // Eight tones at half scale saturate the mix: each is still there, if lower.
  ASSERT_TRUE(WaitUntil([&] { return a->ToneNow(500) > 3 * kSilent && a->ToneNow(1200) > 3 * kSilent; }, 5s));
  ASSERT_TRUE(PlayedFor(*a, 3s));
  const double playing = ResidentMiB(a->pid());
  std::cout << "resident memory of A: idle in the room " << idle << " MiB, playing 8 streams " << playing
            << " MiB: " << playing - idle << " MiB more (ratio " << playing / idle << ")\n";
  EXPECT_LT(playing - idle, 20);
}

}  // namespace
}  // namespace talvo_test
