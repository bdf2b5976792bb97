// The music-capture kit's own cost, run by hand (not by ctest):
//   build/bin/music_capture_bench [test|desktop] [seconds]
// On a private PulseAudio server a player plays (the test player, which asks for a 40 ms buffer,
// or paplay with the server's default one); the kit routes and records it while a reader takes
// 20 ms every 20 ms as the SDK does. Printed, over a window of the reader alone and then one with
// the kit: the CPU time of the kit's threads in percent of one core and their wake-ups a second,
// the reader's CPU time in both windows, and what the reads got (silent: the player's own gaps
// or a dry ring; short: less than asked). Without the program around it, the kit's figures are
// not lost in the program's noise.
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/audiohook/zego_audio_hook.h"
#include "pulse_daemon.h"
#include "scoped_env.h"
#include "scoped_temp_dir.h"
#include "thread_use.h"
#include "tone_wav.h"
#include "wait_until.h"

namespace {

namespace hook = ZEGO::AUDIOHOOK;
using namespace std::chrono_literals;
using talvo_test::ChildProcess;
using talvo_test::FindProgram;
using talvo_test::PulseDaemon;
using talvo_test::ThreadIds;
using talvo_test::ThreadUse;
using talvo_test::UseOf;

}  // namespace

int main(int argc, char** argv) {
  const std::string which = argc > 1 ? argv[1] : "desktop";
  const int seconds = argc > 2 ? std::atoi(argv[2]) : 30;
  ScopedTempDir dir;
  PulseDaemon daemon;
  if (!daemon.available() || !daemon.Start()) {
    std::fprintf(stderr, "no private PulseAudio server: %s\n", daemon.error().c_str());
    return 1;
  }
  std::string player_path;
  std::optional<ChildProcess> player;
  if (which == "test") {
    player_path = dir.path() + "music_test_player";
    std::filesystem::copy_file(std::string(TALVO_BIN_DIR) + "/music_test_player", player_path);
  } else {
    player_path = FindProgram("paplay");
    const std::string wav = dir.path() + "music.wav";
    talvo_test::WriteToneWav(wav, 660, 2 * seconds + 30);  // plays through both windows
    player.emplace(std::vector<std::string>{player_path, wav}, dir.path() + "paplay.out");
    if (!talvo_test::WaitUntil([&] { return talvo_test::PactlList("sink-inputs", dir.path()).find("paplay") != std::string::npos; }, 10s)) {
      std::fprintf(stderr, "paplay did not start playing\n");
      return 1;
    }
  }
  ScopedEnv source("TALVO_MUSIC_SOURCE", "");
  // The SDK's pace: 20 ms every 20 ms; each read notes how much it got of what it asked.
  std::atomic<bool> reading{true};
  std::atomic<long> reads{0}, silent{0}, short_reads{0};
  std::atomic<long> steady{0};  // full reads of music in a row
  std::atomic<pid_t> reader_tid{0};
  std::thread reader([&] {
    reader_tid = ::gettid();
    std::vector<unsigned char> data(3840);
    auto next = std::chrono::steady_clock::now();
    while (reading) {
      int length = static_cast<int>(data.size());
      hook::GetAUXData(data.data(), &length, nullptr, nullptr);
      ++reads;
      if (length > 0 && std::all_of(data.begin(), data.begin() + length, [](unsigned char b) { return b == 0; })) {
        ++silent;
      }
      if (length < static_cast<int>(data.size())) ++short_reads;
      const bool music = length == static_cast<int>(data.size()) &&
                         std::any_of(data.begin(), data.end(), [](unsigned char b) { return b != 0; });
      steady = music ? steady + 1 : 0;
      next += 20ms;
      std::this_thread::sleep_until(next);
    }
  });
  talvo_test::WaitUntil([&] { return reader_tid.load() != 0; }, 5s);
  const std::string reader_thread = std::to_string(reader_tid.load());
  // A window of the reader alone (the SDK's thread wakes as often without the kit).
  ThreadUse reader_start = UseOf({reader_thread});
  auto began = std::chrono::steady_clock::now();
  std::this_thread::sleep_for(std::chrono::seconds(seconds));  // the measuring window
  double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
  const double reader_alone = 100 * (UseOf({reader_thread}).cpu_seconds - reader_start.cpu_seconds) / wall;

  const std::set<std::string> before = ThreadIds();
  hook::InitAuidoHook();
  const std::string library = std::string(TALVO_BIN_DIR) + "/ZegoMusicAudio.dll";
  if (!hook::StartAudioHook(player_path.c_str(), library.c_str()) || !hook::StartAudioRecord()) {
    std::fprintf(stderr, "the kit did not start\n");
    reading = false;
    reader.join();
    return 1;
  }
  std::set<std::string> kit;
  for (const std::string& tid : ThreadIds()) {
    if (!before.contains(tid)) kit.insert(tid);
  }
  // Measured once the start-up burst is drained: half a second of full reads of music.
  if (!talvo_test::WaitUntil([&] { return steady.load() >= 25; }, 10s)) {
    std::fprintf(stderr, "the kit gave no steady music within 10 s\n");
    reading = false;
    reader.join();
    return 1;
  }
  const ThreadUse kit_start = UseOf(kit);
  reader_start = UseOf({reader_thread});
  const long silent_before = silent, short_before = short_reads, reads_before = reads;
  began = std::chrono::steady_clock::now();
  std::this_thread::sleep_for(std::chrono::seconds(seconds));  // the measuring window
  wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
  const ThreadUse kit_end = UseOf(kit);
  ThreadUse used{kit_end.cpu_seconds - kit_start.cpu_seconds, kit_end.switches - kit_start.switches};
  const double reader_with_kit = 100 * (UseOf({reader_thread}).cpu_seconds - reader_start.cpu_seconds) / wall;
  std::printf("%s player, %d s windows: the kit's threads (%zu) %.3f%% of a core, %.1f wake-ups/s; the reader "
              "%.3f%% alone, %.3f%% with the kit; added %.3f%%; reads %ld (silent %ld, short %ld)\n",
              which.c_str(), seconds, kit.size(), 100 * used.cpu_seconds / wall, used.switches / wall, reader_alone,
              reader_with_kit, 100 * used.cpu_seconds / wall + reader_with_kit - reader_alone, reads - reads_before,
              silent - silent_before, short_reads - short_before);
  reading = false;
  reader.join();
  hook::UnInitAudioHook();
  if (player) player->Stop();
  return 0;
}
