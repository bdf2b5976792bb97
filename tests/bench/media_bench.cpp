// The media core's costs, run by hand: build/bin/media_bench
//   BM_OpusEncode / BM_OpusDecode / BM_SealAndOpen: one 20 ms frame (50 a second per stream).
//   BM_DirectTone: the baseline, a tone encoded and decoded in-process with no network and no
//     jitter buffer; its counter latency_ms is the frame's own 20 ms.
//   BM_TwoEnginesThroughRelay: a tone from one engine to another through the service's relay
//     on loopback for 3 s; counters: the median one-way latency from the traces (capture to
//     play-out), the receiver's jitter-buffer delay, and the process's CPU (both engines and
//     the relay) in percent of one core.
//   BM_EightStreamsMemory: resident memory added by an engine playing 8 streams.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/media/frame_source.h"
#include "platform/media/media_engine.h"
#include "platform/media/opus_codec.h"
#include "platform/media/pcm.h"
#include "platform/media/protocol/media_packet.h"
#include "relay_harness.h"
#include "scoped_temp_dir.h"

namespace {

// Read fills interleaved stereo, hence twice kFrameSamples, and the downmix leaves one value per
// sample time for the one-channel encoders. The codec benchmarks build this frame once, outside
// their timed loops, so each iteration gets identical input and the tone's generation is not
// counted.
std::vector<std::int16_t> MonoTone() {
  media::ToneSource tone(1000, 0, 0);
  std::vector<std::int16_t> stereo(2 * media::kFrameSamples), mono(media::kFrameSamples);
  tone.Read(stereo);
  media::DownmixStereo(stereo, mono);
  return mono;
}

void BM_OpusEncode(benchmark::State& state) {
  auto encoder = media::OpusFrameEncoder::Create(1);
  const auto frame = MonoTone();
  for (auto _ : state) benchmark::DoNotOptimize(encoder->Encode(frame));
}
BENCHMARK(BM_OpusEncode);

void BM_OpusDecode(benchmark::State& state) {
  auto encoder = media::OpusFrameEncoder::Create(1);
  auto decoder = media::OpusFrameDecoder::Create();
  // Encoded once before the loop, so only decoding is timed. The decoder is kept across
  // iterations.
  const auto packet = encoder->Encode(MonoTone());
  std::vector<std::int16_t> out(media::kFrameSamples);
  for (auto _ : state) benchmark::DoNotOptimize(decoder->Decode(packet, out));
}
BENCHMARK(BM_OpusDecode);

void BM_SealAndOpen(benchmark::State& state) {
  const auto key = media_protocol::NewSessionKey();
  // 80 bytes per 20 ms frame correspond to 80 * 8 * 50 = 32,000 bits a second of payload.
  const std::vector<std::uint8_t> payload(80, 7);
  std::uint64_t counter = 1;
  for (auto _ : state) {
    // The counter rises with each iteration, so no two packets sealed under this key carry the
    // same header. Opening must use the same key and direction as sealing.
    const auto packet = media_protocol::SealPacket({1, counter++, 2, 3, 4}, payload, key,
                                                   media_protocol::Direction::kToRelay);
    benchmark::DoNotOptimize(media_protocol::OpenPacket(packet, key, media_protocol::Direction::kToRelay));
  }
}
BENCHMARK(BM_SealAndOpen);

void BM_DirectTone(benchmark::State& state) {
  auto encoder = media::OpusFrameEncoder::Create(1);
  auto decoder = media::OpusFrameDecoder::Create();
  const auto frame = MonoTone();
  std::vector<std::int16_t> out(media::kFrameSamples);
  for (auto _ : state) decoder->Decode(encoder->Encode(frame), out);
  state.counters["latency_ms"] = media::kFrameMs;
}
BENCHMARK(BM_DirectTone);

// User plus system time of the whole process, all threads included, so only the difference between
// two calls is of use. The microseconds are summed before the division: 1 s + 0 s and 300,000 +
// 200,000 us give 1.5.
double CpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Maps each frame's ts to its t_us. A ts that occurs again keeps the time of its last line, and a
// file that cannot be opened gives an empty map.
std::map<std::int64_t, std::int64_t> TraceTimes(const std::string& path) {
  std::map<std::int64_t, std::int64_t> times;
  std::ifstream file(path);
  std::string line;
  while (std::getline(file, line)) {
    // {"event":"...","t_us":T,"stream":S,"ts":TS}
    const auto t = line.find("\"t_us\":"), ts = line.find("\"ts\":");
    // Without this check npos + 5 would wrap round to 4, and stoll would be handed text from near
    // the start of the line.
    if (t == std::string::npos || ts == std::string::npos) continue;
    // The offsets are the lengths of the quoted keys with their colons, 5 and 7; stoll stops at
    // the comma or brace after the number.
    times[std::stoll(line.substr(ts + 5))] = std::stoll(line.substr(t + 7));
  }
  return times;
}

void BM_TwoEnginesThroughRelay(benchmark::State& state) {
  for (auto _ : state) {
    // Declared before the engines, so the folder is removed only after they are gone, even on an
    // early exit.
    ScopedTempDir dir;
    talvo_test::RelayHarness relay;
    const auto [a_session, b_session, stream] = relay.SpeakerAndListener("zego:1");
    media::EngineOptions a_options, b_options;
    a_options.ends.input = {media::InputEnd::Kind::kTone, 1000};
    a_options.ends.output = {media::OutputEnd::Kind::kNull};
    a_options.ends.trace_path = dir.path() + "a.trace";
    b_options.ends.input = {media::InputEnd::Kind::kSilence};
    b_options.ends.output = {media::OutputEnd::Kind::kNull};
    b_options.ends.trace_path = dir.path() + "b.trace";
    auto a = media::MediaEngine::Create(a_options);
    auto b = media::MediaEngine::Create(b_options);
    // The listener is set up before the speaker publishes, so that it is ready for the first
    // frames.
    b->OpenSession(b_session);
    b->StartPlaying(stream);
    a->OpenSession(a_session);
    a->StartPublishing(stream, false);
    // Taken after the set-up, and read again before the teardown, so neither counts towards the
    // CPU figure.
    const double cpu_start = CpuSeconds();
    const auto wall_start = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(3));  // a fixed run, measured
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall_start).count();
    // For example, 0.15 s of CPU time over 3 s is 5 percent. Several busy threads can bring it
    // above 100.
    state.counters["cpu_percent_of_core"] = 100 * (CpuSeconds() - cpu_start) / wall;
    // Both engines are destroyed before their traces are read, so neither is still writing to
    // them.
    a.reset();
    b.reset();
    const auto captured = TraceTimes(dir.path() + "a.trace");
    std::vector<double> latencies;
    for (const auto& [ts, played] : TraceTimes(dir.path() + "b.trace")) {
      // Frames are paired by ts; one found in only one trace is left out. Captured at 1,000,000 us
      // and played at 1,065,000 us gives 65 ms.
      auto found = captured.find(ts);
      if (found != captured.end()) latencies.push_back((played - found->second) / 1000.0);
    }
    std::sort(latencies.begin(), latencies.end());
    // With an even count this takes the upper of the two middle values; -1 means no frame was
    // paired.
    state.counters["latency_ms"] = latencies.empty() ? -1 : latencies[latencies.size() / 2];
    state.counters["frames"] = static_cast<double>(latencies.size());
  }
}
// One iteration, since the run's length is fixed by its sleep. Real time is reported because the
// main thread uses hardly any CPU while it sleeps.
BENCHMARK(BM_TwoEnginesThroughRelay)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// Reads the VmRSS line of Linux's procfs: stol skips the padding and stops before the unit, so
// "VmRSS:    5120 kB" gives 5120. Returns 0 when the line or the file is missing.
long ResidentKiB() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  }
  return 0;
}

void BM_EightStreamsMemory(benchmark::State& state) {
  for (auto _ : state) {
    talvo_test::RelayHarness relay;
    media::EngineOptions options;
    options.ends.input = {media::InputEnd::Kind::kSilence};
    options.ends.output = {media::OutputEnd::Kind::kNull};
    auto listener = media::MediaEngine::Create(options);
    const auto session = relay.NewSession("zego:1");
    listener->OpenSession(session);
    // Taken with the relay running and the listener's session open, so their memory is not part of
    // the difference.
    const long idle = ResidentKiB();
    std::vector<std::unique_ptr<media::MediaEngine>> publishers;
    // The listener has already been created with silence; from here on the options serve only the
    // publishers.
    options.ends.input = {media::InputEnd::Kind::kTone, 500};
    for (int i = 0; i < 8; ++i) {
      const auto publisher = relay.NewSession("zego:1");
      const std::uint32_t stream = relay.AddStream(publisher.session_id);
      relay.Play(session.session_id, stream);
      listener->StartPlaying(stream);
      // Kept in the vector so that all eight go on publishing until the memory has been read.
      publishers.push_back(media::MediaEngine::Create(options));
      publishers.back()->OpenSession(publisher);
      publishers.back()->StartPublishing(stream, false);
    }
    std::this_thread::sleep_for(std::chrono::seconds(2));  // a fixed run, measured
    // The publishers count too; this is an upper bound for the listener alone.
    state.counters["rss_added_kib_9_engines"] = static_cast<double>(ResidentKiB() - idle);
  }
}
BENCHMARK(BM_EightStreamsMemory)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
