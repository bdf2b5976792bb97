// A private PulseAudio server for a test: its own runtime folder and socket, a null sink
// "talvo_out" (the speaker) and a pipe source "talvo_mic" (the microphone, fed through a
// FIFO), no default configuration, no autospawn, stopped with the fixture. Clients reach it
// through PULSE_SERVER, which the fixture sets for its lifetime. With kTwoOfEach it has two
// of each instead: null sinks "speaker" and "headset", pipe sources "mic" and "mic2" (the
// first of each the default), whose descriptions hold blanks and characters beyond ASCII.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <numbers>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "goertzel.h"
#include "platform/base/path_util.h"
#include "scoped_env.h"
#include "scoped_temp_dir.h"
#include "wait_until.h"

extern char** environ;

namespace talvo_test {

// How long a sound may take to come or go, or a device stream to open or close: through the
// relay, the jitter buffers and the sound server. On a loaded machine (the sanitizer build beside
// other tests) a tone through the sound server took more than 3 s; a wait ends as soon as its
// condition holds.
inline constexpr auto kDeviceSoundChange = std::chrono::seconds(15);

// The full path of a program on PATH, or "".
inline std::string FindProgram(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/bin:/bin";
  std::size_t start = 0;
  while (start <= dirs.size()) {
    const std::size_t end = std::min(dirs.find(':', start), dirs.size());
    const std::string candidate = dirs.substr(start, end - start) + "/" + name;
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
    start = end + 1;
  }
  return "";
}

// A child process started directly (no shell) with its output in a file; killed and reaped
// when the object goes.
class ChildProcess {
 public:
  ChildProcess(const std::vector<std::string>& argv, const std::string& output_path) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, output_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    std::vector<char*> args;
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    if (posix_spawn(&pid_, args[0], &actions, nullptr, args.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
  }
  ~ChildProcess() { Stop(); }
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  bool started() const { return pid_ > 0; }
  bool Running() {
    if (pid_ <= 0) return false;
    if (waitpid(pid_, &status_, WNOHANG) == pid_) pid_ = -1;
    return pid_ > 0;
  }
  // SIGTERM, then SIGKILL when it has not ended within 5 s.
  void Stop() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    if (!WaitUntil([this] { return !Running(); }, std::chrono::seconds(5))) {
      kill(pid_, SIGKILL);
      waitpid(pid_, &status_, 0);
      pid_ = -1;
    }
  }

 private:
  pid_t pid_ = -1;
  int status_ = 0;
};

class PulseDaemon {
 public:
  static constexpr char kSink[] = "talvo_out";
  static constexpr char kSource[] = "talvo_mic";
  enum class Layout { kOneOfEach, kTwoOfEach };
  struct Device {
    const char* name;
    const char* description;
  };
  static constexpr Device kSpeaker{"speaker", "Speaker «主»"};
  static constexpr Device kHeadset{"headset", "Headset 耳机 2"};
  static constexpr Device kMic{"mic", "Mic «主»"};
  static constexpr Device kMic2{"mic2", "Mic 麦克风 2"};

  explicit PulseDaemon(Layout layout = Layout::kOneOfEach) : binary_(FindProgram("pulseaudio")), layout_(layout) {}
  ~PulseDaemon() { Stop(); }

  bool available() const { return !binary_.empty(); }
  const std::string& error() const { return error_; }
  std::string server() const { return "unix:" + dir_.path() + "native"; }
  std::string log_path() const { return dir_.path() + "pulseaudio.log"; }

  // Starts the server and waits (bounded) until clients can connect.
  bool Start() {
    const std::string runtime = dir_.path();
    home_.emplace("HOME", runtime.c_str());
    runtime_dir_.emplace("XDG_RUNTIME_DIR", runtime.c_str());
    config_dir_.emplace("XDG_CONFIG_HOME", runtime.c_str());
    pulse_server_.emplace("PULSE_SERVER", server().c_str());
    // The devices come before the socket, so a client that can connect finds them.
    std::vector<std::string> argv{binary_, "--daemonize=no", "-n", "--exit-idle-time=-1", "--disable-shm=yes",
                                  "--use-pid-file=no", "--log-target=stderr"};
    const auto sink = [&](const std::string& name, const std::string& description) {
      argv.push_back("--load=module-null-sink sink_name=" + name + " sink_properties=\"device.description='" +
                     description + "'\"");
    };
    const auto source = [&](const std::string& name, const std::string& description, int index) {
      argv.push_back("--load=module-pipe-source source_name=" + name + " file=" + fifo_path(index) +
                     " format=s16le rate=48000 channels=1 source_properties=\"device.description='" + description +
                     "'\"");
    };
    if (layout_ == Layout::kOneOfEach) {
      sink(kSink, "Talvo-Speaker");
      source(kSource, "Talvo-Mic", 0);
    } else {
      sink(kSpeaker.name, kSpeaker.description);
      sink(kHeadset.name, kHeadset.description);
      source(kMic.name, kMic.description, 0);
      source(kMic2.name, kMic2.description, 1);
    }
    argv.push_back("--load=module-native-protocol-unix auth-anonymous=1 socket=" + runtime + "native");
    process_.emplace(argv, log_path());
    if (!process_->started()) return Fail("pulseaudio did not start");
    if (!WaitUntil([&] { return Accepting(runtime + "native") || !process_->Running(); },
                   std::chrono::seconds(10)) ||
        !process_->Running()) {
      return Fail("pulseaudio did not come up; see " + log_path());
    }
    if (layout_ == Layout::kTwoOfEach) {
      // The first of each is the default, whatever the server would pick.
      for (const auto& [command, device] : {std::pair{"set-default-sink", kSpeaker.name}, {"set-default-source", kMic.name}}) {
        ChildProcess pactl({FindProgram("pactl"), command, device}, runtime + "pactl-default.out");
        if (!WaitUntil([&] { return !pactl.Running(); }, std::chrono::seconds(5))) return Fail("pactl did not answer");
      }
    }
    return true;
  }

  void Stop() {
    StopMicrophone();
    if (process_) process_->Stop();
  }

  // Feeds the pipe source a sine at half scale, 20 ms at a time in real time, until stopped.
  void StartMicrophone(double hz) { StartMicrophones({hz}); }
  // With kTwoOfEach: a tone for each pipe source ("mic", "mic2"), each on its own clock.
  void StartMicrophones(const std::vector<double>& tones) {
    StopMicrophone();
    running_ = true;
    for (std::size_t index = 0; index < tones.size(); ++index) Feed(tones[index], static_cast<int>(index));
  }
  void StopMicrophone() {
    running_ = false;
    for (std::thread& mic : mics_) {
      if (mic.joinable()) mic.join();
    }
    mics_.clear();
  }

 private:
  void Feed(double hz, int index) {
    mics_.emplace_back([this, hz, index] {
      const int fd = open(fifo_path(index).c_str(), O_WRONLY | O_NONBLOCK);
      if (fd < 0) return;
      std::vector<std::int16_t> chunk(960);
      std::uint64_t position = 0;
      auto next = std::chrono::steady_clock::now();
      while (running_) {
        for (auto& sample : chunk) {
          sample = static_cast<std::int16_t>(16384 * std::sin(2 * std::numbers::pi * hz * position++ / 48000.0));
        }
        // A full pipe (the source not reading yet) loses the chunk, as a microphone would.
        [[maybe_unused]] const auto written = write(fd, chunk.data(), chunk.size() * 2);
        next += std::chrono::milliseconds(20);
        std::this_thread::sleep_until(next);  // the microphone's own clock
      }
      close(fd);
    });
  }
  std::string fifo_path(int index) const { return dir_.path() + "mic" + std::to_string(index) + ".fifo"; }
  // True once the server listens on its socket.
  static bool Accepting(const std::string& socket_path) {
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    socket_path.copy(address.sun_path, sizeof address.sun_path - 1);
    const bool ok = fd >= 0 && connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    if (fd >= 0) close(fd);
    return ok;
  }
  bool Fail(const std::string& why) {
    error_ = why;
    return false;
  }

  std::string binary_;
  ScopedTempDir dir_;
  std::optional<ScopedEnv> home_, runtime_dir_, config_dir_, pulse_server_;
  std::optional<ChildProcess> process_;
  std::string error_;
  Layout layout_;
  std::atomic<bool> running_{false};
  std::vector<std::thread> mics_;
};

// Raw 48 kHz mono samples from a file that another program is still writing (parec's).
inline std::vector<std::int16_t> RawSamples(const std::string& path) {
  // In blocks: the tests read the growing file again and again while they wait.
  const std::string bytes = nbase::ReadFileToString(path).value_or(std::string());
  std::vector<std::int16_t> samples(bytes.size() / 2);
  std::copy_n(bytes.data(), samples.size() * 2, reinterpret_cast<char*>(samples.data()));
  return samples;
}

// Tones in the last 100 ms of what a player played (nothing while there are fewer samples).
inline constexpr std::size_t kRecentSamples = 4800;  // 100 ms
inline constexpr std::size_t kPieceSamples = 960;    // 20 ms: whole periods of every test tone

inline std::span<const std::int16_t> RecentSamples(std::span<const std::int16_t> samples) {
  return samples.size() < kRecentSamples ? std::span<const std::int16_t>() : samples.last(kRecentSamples);
}

// The amplitude of `hz` over all of the last 100 ms: fine enough that a tone 300 Hz away reads
// as nothing, for a tone that must be absent.
inline double RecentTone(const std::vector<std::int16_t>& samples, double hz) {
  return ToneAmplitude(RecentSamples(samples), hz);
}

// Heard: the strongest amplitude of `hz` among the 20 ms pieces of the last 100 ms (5 ms apart)
// that hold no gap. Under load a player falls behind: a device stream underruns and the server
// plays digital silence in its place, a stream starts late or stops for a while. Read across
// such a gap, a tone that plays reads as weaker (the silence, the phase jump behind it); a gap
// is two silent samples in a row, which a played tone never has.
inline double HeardTone(const std::vector<std::int16_t>& samples, double hz) {
  const auto recent = RecentSamples(samples);
  const auto whole = [](std::span<const std::int16_t> piece) {
    for (std::size_t i = 0; i + 1 < piece.size(); ++i) {
      if (piece[i] == 0 && piece[i + 1] == 0) return false;
    }
    return true;
  };
  double strongest = 0;
  for (std::size_t at = 0; at + kPieceSamples <= recent.size(); at += kPieceSamples / 4) {
    const auto piece = recent.subspan(at, kPieceSamples);
    if (whole(piece)) strongest = std::max(strongest, ToneAmplitude(piece, hz));
  }
  return strongest;
}

// What `pactl list WHAT` says about the server's streams (the server of PULSE_SERVER), to see a
// client's device streams. `dir` takes the output.
inline std::string PactlList(const std::string& what, const std::string& dir) {
  ChildProcess pactl({FindProgram("pactl"), "list", what}, dir + "pactl.out");
  WaitUntil([&] { return !pactl.Running(); }, std::chrono::seconds(5));
  std::ifstream file(dir + "pactl.out");
  return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

}  // namespace talvo_test
