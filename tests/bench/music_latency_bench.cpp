// Music latency against the microphone's, run by hand (not by ctest):
//   build/bin/music_latency_bench
// The real program on the host seat of its Zego room on a private PulseAudio server, heard by a
// voice_peer, as the mixing end-to-end tests set it up. One burst player (the test player: 100 ms
// of 1 kHz each second, noting when it hands each burst to the sound server) is heard by B twice
// in the same run: first through A's microphone (the server's default source is the monitor of
// the user's output, where the player plays), then mixed as music (the kit moves the player into
// its own sink; A's microphone muted). For each burst, the time from its hand-over to the first
// 10 ms of B's play-out that carries it; the medians of both roads and their difference.
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "e2e/music/music_e2e_support.h"
#include "scoped_env.h"

namespace music_latency_bench {

using namespace music_e2e;

constexpr int kBursts = 20;
constexpr std::size_t kWindowSamples = 480;  // 10 ms at 48 kHz

std::int64_t MonotonicNs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return now.tv_sec * 1'000'000'000LL + now.tv_nsec;
}

// The hand-over times the player noted so far.
std::vector<std::int64_t> Bursts(const std::string& path) {
  std::vector<std::int64_t> times;
  std::ifstream file(path);
  std::int64_t ns = 0;
  while (file >> ns) times.push_back(ns);
  return times;
}

// The 1 kHz amplitude of the last 10 ms B played (0 while its file is shorter), read from the
// file's end only: the whole file would cost more than the resolution sought.
double TailTone(const std::string& wav) {
  constexpr std::size_t kHeader = 44;
  const int fd = ::open(wav.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 0;
  struct stat info {};
  std::vector<std::int16_t> tail(kWindowSamples);
  double tone = 0;
  if (::fstat(fd, &info) == 0 && static_cast<std::size_t>(info.st_size) >= kHeader + tail.size() * 2) {
    // Whole samples only: the end may hold half of one being written.
    const off_t end = kHeader + (info.st_size - kHeader) / 2 * 2;
    if (::pread(fd, tail.data(), tail.size() * 2, end - static_cast<off_t>(tail.size() * 2)) ==
        static_cast<ssize_t>(tail.size() * 2)) {
      tone = talvo_test::ToneAmplitude(tail, kMicHz);
    }
  }
  ::close(fd);
  return tone;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0 : values[values.size() / 2];
}

class MusicLatencyBench : public MusicE2eTest {
 protected:
  void SetUp() override {
    MusicE2eTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    bursts_ = dir_.path() + "bursts";
    wav_ = dir_.path() + "b.wav";
    // The player the bench starts, and the one the program starts, play bursts of 1 kHz.
    for (const auto& [name, value] : {std::pair<std::string, std::string>{"TALVO_TEST_PLAYER_BURSTS", bursts_},
                                      {"TALVO_TEST_PLAYER_HZ", "1000"}}) {
      env_.push_back(std::make_unique<ScopedEnv>(name.c_str(), value.c_str()));
      talvo_.launcher().SetEnv(name, value);
    }
    // A's microphone is the server's default source: what the user's output plays.
    talvo_.launcher().SetEnv("TALVO_VOICE_INPUT", "device");
    ChildProcess pactl({FindProgram("pactl"), "set-default-source", std::string(PulseDaemon::kSink) + ".monitor"},
                       dir_.path() + "pactl.out");
    ASSERT_TRUE(WaitUntil([&] { return !pactl.Running(); }, 5s));
  }

  // The latency of each of the next `count` bursts B hears, in ms; a burst B does not hear within
  // 900 ms is left out (and counted in `missed_`).
  std::vector<double> Latencies(int count) {
    std::vector<double> ms;
    std::size_t seen = Bursts(bursts_).size();
    for (int n = 0; n < count; ++n) {
      if (!WaitUntil([&] { return Bursts(bursts_).size() > seen; }, 3s)) break;
      const std::vector<std::int64_t> times = Bursts(bursts_);
      const std::int64_t handed = times[seen];
      seen = times.size();
      std::int64_t heard = 0;
      WaitUntil([&] {
        if (TailTone(wav_) <= kHeard) return false;
        heard = MonotonicNs();
        return true;
      }, 900ms);
      if (heard == 0) {
        ++missed_;
        continue;
      }
      ms.push_back(static_cast<double>(heard - handed) / 1e6);
    }
    return ms;
  }

  std::string bursts_, wav_;
  std::vector<std::unique_ptr<ScopedEnv>> env_;
  int missed_ = 0;
};

TEST_F(MusicLatencyBench, MusicAgainstMicrophoneFromTheSamePlayer) {
  ChildProcess player({Player()}, dir_.path() + "player.out");
  ASSERT_TRUE(player.started());
  ASSERT_NO_FATAL_FAILURE(OnTheHostSeat());
  const std::vector<double> microphone = Latencies(kBursts);
  const int missed_by_microphone = missed_;

  // Muted, a burst goes by unheard; then the same player (the program ends the bench's copy and
  // starts its own) is mixed.
  ASSERT_TRUE(driver().Click({kRoom, "btn_mute_local"}));
  missed_ = 0;
  ASSERT_TRUE(WaitUntil([&] { return Latencies(1).empty() && missed_ == 1; }, 10s)) << "still heard when muted";
  missed_ = 0;
  ASSERT_TRUE(Choose(Player()));
  ASSERT_TRUE(driver().WaitForText({kRoom, "btn_enable_aux"}, kStop, 20s));
  ASSERT_TRUE(WaitUntil([&] { return TailTone(wav_) > kHeard; }, 5s)) << "the music is not heard";
  const std::vector<double> music = Latencies(kBursts);

  for (std::size_t n = 0; n < std::max(microphone.size(), music.size()); ++n) {
    std::printf("burst %2zu: microphone %s ms, music %s ms\n", n + 1,
                n < microphone.size() ? std::to_string(microphone[n]).c_str() : "-",
                n < music.size() ? std::to_string(music[n]).c_str() : "-");
  }
  std::printf("medians over %zu and %zu bursts (%d and %d unheard): microphone %.1f ms, music %.1f ms, "
              "music later by %.1f ms\n",
              microphone.size(), music.size(), missed_by_microphone, missed_, Median(microphone), Median(music),
              Median(music) - Median(microphone));
  EXPECT_GE(microphone.size(), static_cast<std::size_t>(kBursts / 2));
  EXPECT_GE(music.size(), static_cast<std::size_t>(kBursts / 2));
}

}  // namespace music_latency_bench
