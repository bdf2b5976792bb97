// CPU added by music mixing on a publishing client, run by hand (not by ctest):
//   build/bin/music_mixing_bench
// The real program, driven on the host seat of its Zego room on a private PulseAudio server (its
// microphone a tone), heard by a voice_peer, as the mixing end-to-end tests set it up. Its
// process's CPU time (user and system, /proc/PID/stat) is measured over windows of kWindow,
// publishing without mixing (the baseline) and mixing a player, in turn, kRounds times each in
// the same run; the medians are printed in percent of one core, and their difference. Once with
// the test player, once with a desktop player (paplay playing a WAV file).
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include "e2e/music/music_e2e_support.h"

namespace music_mixing_bench {

using namespace music_e2e;

constexpr auto kWindow = std::chrono::seconds(60);
constexpr int kRounds = 3;

// The process's CPU time so far, in seconds (0 when it cannot be read).
double CpuSeconds(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  const std::size_t end_of_name = text.rfind(')');
  if (end_of_name == std::string::npos) return 0;
  std::istringstream fields(text.substr(end_of_name + 2));
  std::string field;
  double utime = 0;
  double stime = 0;
  // After the name: state is field 3; utime and stime are fields 14 and 15.
  for (int n = 3; n <= 15 && fields >> field; ++n) {
    if (n == 14) utime = std::stod(field);
    if (n == 15) stime = std::stod(field);
  }
  return (utime + stime) / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

// The percent of one core the process used over one window.
double CorePercent(pid_t pid) {
  const double before = CpuSeconds(pid);
  const auto started = std::chrono::steady_clock::now();
  std::this_thread::sleep_for(kWindow);  // a measuring window, not a wait for a condition
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  return 100.0 * (CpuSeconds(pid) - before) / wall;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

class MusicMixingBench : public MusicE2eTest {
 protected:
  void Measure(const std::string& player);
};

// The test player plays with a 40 ms buffer, which makes the kit's sink render (and its capture
// wake) every 5 ms; a desktop player (paplay) plays with the server's default buffer.
TEST_F(MusicMixingBench, CpuOfAPublishingClientWithAndWithoutMixing) { Measure(Player()); }

TEST_F(MusicMixingBench, CpuOfAPublishingClientWithAndWithoutMixingADesktopPlayer) {
  const std::string player = DesktopPlayer();
  if (player.empty()) GTEST_SKIP() << "paplay (pulseaudio-utils) is not installed";
  Measure(player);
}

void MusicMixingBench::Measure(const std::string& chosen) {
  ASSERT_NO_FATAL_FAILURE(OnTheHostSeat());
  const std::optional<pid_t> pid = driver().Pid();
  ASSERT_TRUE(pid.has_value());
  std::vector<double> baseline;
  std::vector<double> mixing;
  for (int round = 0; round < kRounds; ++round) {
    baseline.push_back(CorePercent(*pid));
    const std::string player = chosen == Player() ? chosen : DesktopPlayer();
    ASSERT_TRUE(Choose(player));
    ASSERT_TRUE(driver().WaitForText({kRoom, "btn_enable_aux"}, kStop, 20s));
    ASSERT_TRUE(B(kMusicHz, true));
    mixing.push_back(CorePercent(*pid));
    ASSERT_TRUE(driver().Click({kRoom, "btn_enable_aux"}));
    ASSERT_TRUE(driver().WaitForText({kRoom, "btn_enable_aux"}, kStart));
    StopDesktopPlayer();  // the kit starts it again with the next choice
    std::printf("round %d: publishing %.2f%%, mixing %.2f%% of a core\n", round + 1, baseline.back(), mixing.back());
  }
  std::printf("medians over %d rounds of %lld s: publishing %.2f%%, mixing %.2f%%, added %.2f%% of a core\n", kRounds,
              static_cast<long long>(kWindow.count()), Median(baseline), Median(mixing),
              Median(mixing) - Median(baseline));
}

}  // namespace music_mixing_bench
