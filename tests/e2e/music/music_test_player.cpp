// A music player for the mixing tests: plays a sine (660 Hz unless TALVO_TEST_PLAYER_HZ says
// otherwise) through the sound server of PULSE_SERVER until it is ended. Started without
// arguments, as the program starts a player. With TALVO_TEST_PLAYER_BURSTS=FILE it plays the
// sine 100 ms of every second instead, and appends to FILE the CLOCK_MONOTONIC time in
// nanoseconds at which it handed each burst's first chunk to the server (the latency bench). Copied as "KwMusic.exe" it plays nothing itself:
// it starts the "KwService.exe" of its folder when there is one (which then plays) and waits.
#include <fcntl.h>
#include <pulse/error.h>
#include <spawn.h>
#include <time.h>
#include <unistd.h>

#include <string>
#include <pulse/simple.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <numbers>
#include <vector>

extern char** environ;

int main() {
  char self[4096];
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  const std::string path = n > 0 ? std::string(self, static_cast<std::size_t>(n)) : std::string();
  const std::string folder = path.substr(0, path.rfind('/') + 1);
  if (path.ends_with("/KwMusic.exe")) {
    const std::string service = folder + "KwService.exe";
    if (access(service.c_str(), X_OK) == 0) {
      pid_t pid = 0;
      char* argv[] = {const_cast<char*>(service.c_str()), nullptr};
      posix_spawn(&pid, service.c_str(), nullptr, nullptr, argv, environ);
    }
    while (true) pause();
  }
  const char* hz_text = std::getenv("TALVO_TEST_PLAYER_HZ");
  const double hz = hz_text ? std::atof(hz_text) : 660.0;
  constexpr int kRate = 48000;
  const pa_sample_spec format{PA_SAMPLE_S16LE, kRate, 2};
  pa_buffer_attr attr{};
  attr.maxlength = UINT32_MAX;
  attr.tlength = kRate / 50 * 4 * 2;  // 40 ms
  attr.prebuf = UINT32_MAX;
  attr.minreq = UINT32_MAX;
  attr.fragsize = UINT32_MAX;
  int error = 0;
  pa_simple* stream = pa_simple_new(nullptr, "music test player", PA_STREAM_PLAYBACK, nullptr, "music", &format,
                                    nullptr, &attr, &error);
  if (!stream) {
    std::fprintf(stderr, "music test player: %s\n", pa_strerror(error));
    return 1;
  }
  const char* bursts = std::getenv("TALVO_TEST_PLAYER_BURSTS");
  constexpr std::uint64_t kChunksPerSecond = 50;
  constexpr std::uint64_t kBurstChunks = 5;  // 100 ms
  std::vector<std::int16_t> chunk(kRate / 50 * 2);  // 20 ms, stereo
  std::uint64_t position = 0;
  for (std::uint64_t n = 0;; ++n) {
    const bool sounding = !bursts || n % kChunksPerSecond < kBurstChunks;
    for (std::size_t i = 0; i < chunk.size(); i += 2) {
      const auto sample = static_cast<std::int16_t>(16384 * std::sin(2 * std::numbers::pi * hz * position++ / kRate));
      chunk[i] = chunk[i + 1] = sounding ? sample : 0;
    }
    // Blocks at the server's pace: the player plays in real time.
    if (pa_simple_write(stream, chunk.data(), chunk.size() * 2, &error) < 0) break;
    if (bursts && n % kChunksPerSecond == 0) {
      timespec now{};
      clock_gettime(CLOCK_MONOTONIC, &now);
      const std::string line = std::to_string(now.tv_sec * 1'000'000'000LL + now.tv_nsec) + "\n";
      const int fd = open(bursts, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
      if (fd >= 0) {
        [[maybe_unused]] const auto written = write(fd, line.data(), line.size());
        close(fd);
      }
    }
  }
  pa_simple_free(stream);
  return 0;
}
