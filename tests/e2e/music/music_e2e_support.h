// What the music mixing and audio settings tests share: the program's user on the host seat of
// his Zego room through the test driver, a private PulseAudio server, B (a voice_peer) listening
// with its play-out in a file, the test player, and the mixing button and selection window.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "e2e/room/room_window_e2e_support.h"
#include "file_util.h"
#include "pulse_daemon.h"
#include "tone_wav.h"

namespace music_e2e {

using namespace room_window_e2e;
using talvo_test::ChildProcess;
using talvo_test::FindProgram;
using talvo_test::PulseDaemon;
using talvo_test::WaitUntil;

constexpr double kMicHz = 1000;
constexpr double kMusicHz = 660;
constexpr double kHeard = 3000;
constexpr double kSilent = 300;
constexpr auto kSoundChange = talvo_test::kDeviceSoundChange;
constexpr char kStart[] = "开启混音";
constexpr char kStop[] = "停止混音";
constexpr char kSelect[] = "SelectMusicPlayerForm";
constexpr char kSeated[] = "下麦";

extern "C" char** environ;

// B: a voice_peer (the program's room session and engines) that listens in the room, its
// play-out in a mono WAV file; commands on its standard input.
class Listener {
 public:
  Listener(const std::string& dir, const std::vector<std::string>& env) : wav_(dir + "b.wav") {
    ::signal(SIGPIPE, SIG_IGN);
    std::vector<std::string> environment;
    for (char** entry = environ; *entry; ++entry) environment.emplace_back(*entry);
    environment.insert(environment.end(), env.begin(), env.end());
    environment.push_back("TALVO_VOICE_OUTPUT=file:" + wav_);
    int input[2];
    if (::pipe2(input, O_CLOEXEC) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, input[0], 0);
    posix_spawn_file_actions_addopen(&actions, 1, (dir + "b.out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    std::string binary = std::string(TALVO_BIN_DIR) + "/voice_peer";
    std::vector<char*> args{binary.data(), nullptr};
    std::vector<char*> envp;
    for (std::string& e : environment) envp.push_back(e.data());
    envp.push_back(nullptr);
    if (posix_spawn(&pid_, binary.c_str(), &actions, nullptr, args.data(), envp.data()) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(input[0]);
    input_ = input[1];
  }
  ~Listener() {
    Send("quit");
    if (input_ >= 0) ::close(input_);
    if (pid_ > 0 && !WaitUntil([this] { return ::waitpid(pid_, nullptr, WNOHANG) == pid_; }, 10s)) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  bool started() const { return pid_ > 0; }
  void Send(const std::string& line) {
    const std::string text = line + "\n";
    [[maybe_unused]] const auto written = ::write(input_, text.data(), text.size());
  }
  // The amplitude of `hz` in the last `ms` of the play-out.
  double ToneNow(double hz, int ms = 100) const {
    const std::string bytes = talvo_test::ReadFile(wav_);
    constexpr std::size_t kHeader = 44;
    const std::size_t window = static_cast<std::size_t>(ms) * 48;
    if (bytes.size() < kHeader + window * 2) return 0;
    std::vector<std::int16_t> tail(window);
    std::memcpy(tail.data(), bytes.data() + ((bytes.size() - kHeader) / 2 - window) * 2 + kHeader, window * 2);
    return talvo_test::ToneAmplitude(tail, hz);
  }

 private:
  std::string wav_;
  pid_t pid_ = -1;
  int input_ = -1;
};

std::string BuiltPlayer() { return std::string(TALVO_BIN_DIR) + "/music_test_player"; }

class MusicE2eTest : public RoomLobbyE2eTest {
 protected:
  explicit MusicE2eTest(PulseDaemon::Layout layout = PulseDaemon::Layout::kOneOfEach)
      : daemon_(layout), output_(layout == PulseDaemon::Layout::kOneOfEach ? PulseDaemon::kSink : PulseDaemon::kSpeaker.name) {}
  void SetUp() override {
    if (!daemon_.available()) GTEST_SKIP() << "the pulseaudio program is not installed";
    ASSERT_TRUE(daemon_.Start()) << daemon_.error();
    talvo_.launcher().SetEnv("PULSE_SERVER", daemon_.server());
    talvo_.launcher().SetEnv("TALVO_VOICE_INPUT", "tone:" + std::to_string(static_cast<int>(kMicHz)));
    talvo_.launcher().SetEnv("TALVO_VOICE_OUTPUT", "null");
  }

  // B listens in the room: no seat, its play-out into a file.
  void StartListener(const std::string& input = "silence") {
    const std::string home = dir_.path() + "b/";
    ::mkdir(home.c_str(), 0700);
    b_ = std::make_unique<Listener>(
        dir_.path(), std::vector<std::string>{"TALVO_SERVICE_ADDR=" + service_->address(),
                                 "TALVO_SERVICE_CA=" + service_->cert_path().string(), "TALVO_VOICE_INPUT=" + input,
                                 "PULSE_SERVER=unix:/nonexistent/talvo-test-no-server", "HOME=" + home,
                                 "XDG_DATA_HOME=" + home, "XDG_CONFIG_HOME=" + home});
    ASSERT_TRUE(b_->started());
    // Each command waits for the one before; B's entry shows in what it hears.
    b_->Send("login 13800000003");
    b_->Send("enter " + std::string(kOwnRoomId));
  }

  // The program on the host seat of its own room, heard by B.
  void OnTheHostSeat(const std::string& listener_input = "silence") {
    ASSERT_NO_FATAL_FAILURE(StartListener(listener_input));
    ASSERT_NO_FATAL_FAILURE(EnterFromLobby(kOwnRoomHotRow, kOwnRoomTitle));
    ASSERT_TRUE(driver().WaitForVisible({kRoom, "box_loading"}, false, 20s));
    ASSERT_TRUE(driver().Click({kRoom, "speak_request"}));
    ASSERT_TRUE(driver().WaitForText({kRoom, "speak_request"}, kSeated));
    if (!B(kMicHz, true)) {
      // Seated muted: the user unmutes.
      ASSERT_TRUE(driver().Click({kRoom, "btn_mute_local"}));
    }
    ASSERT_TRUE(WaitUntil([&] { return b_->ToneNow(kMicHz) > kHeard; }, kSoundChange))
        << b_->ToneNow(kMicHz) << "\n" << talvo_test::PactlList("source-outputs", dir_.path()) << talvo_.launcher().Output();
    ASSERT_TRUE(driver().WaitForText({kRoom, "btn_enable_aux"}, kStart));
  }

  // Whether B hears (or no longer hears) the tone within the bound.
  bool B(double hz, bool heard, std::chrono::milliseconds within = kSoundChange) {
    return WaitUntil([&] { return heard ? b_->ToneNow(hz) > kHeard : b_->ToneNow(hz) < kSilent; }, within);
  }

  // The mixing button, the selection window, the path typed and confirmed.
  ::testing::AssertionResult Choose(const std::string& path) {
    if (auto r = driver().WaitForEnabled({kRoom, "btn_enable_aux"}, true); !r) return r;
    if (auto r = driver().Click({kRoom, "btn_enable_aux"}); !r) return r;
    if (auto r = driver().WaitForWindow(kSelect); !r) return r << "\n" << driver().Control({kRoom, "btn_enable_aux"})->enabled;
    // What the window offered: the last player capture started with.
    if (auto edit = driver().Control({kSelect, "edit_exe_path"})) prefilled_ = edit->text;
    if (auto r = driver().PressKeys({kSelect, "edit_exe_path"}, {"Ctrl+A", "Delete"}); !r) return r;
    if (!path.empty()) {
      if (auto r = driver().Type({kSelect, "edit_exe_path"}, path); !r) return r;
    }
    if (auto r = driver().Click({kSelect, "btn_confirm"}); !r) return r;
    return driver().WaitForWindowGone(kSelect);
  }

  // The daemon's sinks and streams as pactl lists them.
  std::string Short(const std::string& what) {
    ChildProcess pactl({FindProgram("pactl"), "list", "short", what}, dir_.path() + "pactl.out");
    WaitUntil([&] { return !pactl.Running(); }, 5s);
    return talvo_test::ReadFile(dir_.path() + "pactl.out");
  }
  bool KitSinkExists() { return Short("sinks").find("talvo_music_") != std::string::npos; }
  // The number of the sink a stream of the test player plays into ("" without one).
  std::string PlayerStreamSink() { return StreamSink("music test player"); }
  // The same for the first stream whose description holds `marker`.
  std::string StreamSink(const std::string& marker) {
    const std::string all = talvo_test::PactlList("sink-inputs", dir_.path());
    const std::size_t at = all.find(marker);
    if (at == std::string::npos) return "";
    const std::size_t begin = all.rfind("Sink: ", at);
    if (begin == std::string::npos) return "";
    return all.substr(begin + 6, all.find('\n', begin) - begin - 6);
  }
  std::string OutputSinkNumber() {
    for (const std::string& line : Lines(Short("sinks"))) {
      if (line.find(output_) != std::string::npos) return line.substr(0, line.find('\t'));
    }
    return "?";
  }
  static std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < text.size();) {
      const std::size_t end = std::min(text.find('\n', at), text.size());
      lines.push_back(text.substr(at, end - at));
      at = end + 1;
    }
    return lines;
  }
  // What the user's own output plays, recorded from its monitor.
  std::unique_ptr<ChildProcess> RecordOutput(const std::string& file, std::string device = "") {
    if (device.empty()) device = output_;
    return std::make_unique<ChildProcess>(
        std::vector<std::string>{FindProgram("parec"), "-d", device + ".monitor", "--raw",
                                 "--format=s16le", "--rate=48000", "--channels=1", "--latency-msec=20"},
        file);
  }

  PulseDaemon daemon_;
  std::string output_;  // the user's output device
  std::string prefilled_;  // the selection's path as the last Choose found it

  // The test's own copy of the test player: the program ends every process of a chosen path,
  // so tests running side by side must not share one.
  std::string Player() {
    const std::string path = dir_.path() + "music_test_player";
    if (!std::filesystem::exists(path)) std::filesystem::copy_file(BuiltPlayer(), path);
    return path;
  }
  // A player of the desktop: paplay (pulseaudio-utils) playing a WAV file of the music tone
  // again and again, from a launcher file of the test's own that the user names; its streams
  // are the player's by descent. It plays on while its marker file is there (StopDesktopPlayer
  // takes it away: the file under way still ends) and the server runs. "" without paplay.
  std::string DesktopPlayer() {
    const std::string paplay = FindProgram("paplay");
    if (paplay.empty()) return "";
    const std::string wav = dir_.path() + "desktop_music.wav";
    const std::string launcher = dir_.path() + "desktop_player";
    talvo_test::WriteFile(DesktopPlayerMarker(), "");
    if (std::filesystem::exists(launcher)) return launcher;
    talvo_test::WriteToneWav(wav, kMusicHz, 5);
    // Run by /bin/sh through desktop_shell, which leaves out what the tests preload into the
    // program: like any desktop player, it runs without them.
    talvo_test::WriteFile(launcher, "#!" + std::string(TALVO_BIN_DIR) + "/desktop_shell\nwhile [ -e \"" +
                                        DesktopPlayerMarker() + "\" ] && \"" + paplay + "\" \"" + wav +
                                        "\"; do :; done\n");
    ::chmod(launcher.c_str(), 0755);
    return launcher;
  }
  void StopDesktopPlayer() { std::filesystem::remove(DesktopPlayerMarker()); }
  std::string DesktopPlayerMarker() { return dir_.path() + "desktop_playing"; }
  ::ScopedTempDir dir_;
  std::unique_ptr<Listener> b_;
};

}  // namespace music_e2e
