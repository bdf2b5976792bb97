// The kit through its API: what it refuses leaves nothing set up; a fixed source (a tone) where
// no sound server routes; and on a private PulseAudio server the player's own stream taken into
// the kit's sink (another program's left alone), captured, and put back when the kit stops.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "goertzel.h"
#include "platform/audiohook/zego_audio_hook.h"
#include "platform/os/process.h"
#include "pulse_daemon.h"
#include "scoped_env.h"
#include "scoped_temp_dir.h"
#include "thread_use.h"
#include "wait_until.h"

namespace {

namespace hook = ZEGO::AUDIOHOOK;
using namespace std::chrono_literals;
using talvo_test::ChildProcess;
using talvo_test::FindProgram;
using talvo_test::PulseDaemon;
using talvo_test::ThreadIds;
using talvo_test::UseOf;
using talvo_test::WaitUntil;

const std::string kLibrary = std::string(TALVO_BIN_DIR) + "/ZegoMusicAudio.dll";
const std::string kPlayer = std::string(TALVO_BIN_DIR) + "/music_test_player";

// One block as the SDK asks for it: 20 ms of room.
struct Block {
  int length = 0, rate = 0, channels = 0;
  std::vector<std::int16_t> samples;
};
Block Take() {
  Block block;
  // 20 ms at 48000 Hz are 960 frames; with two channels of two bytes each that makes 3840 bytes.
  std::vector<unsigned char> data(3840);
  // Goes in as the room in the buffer and comes back as the bytes written, 0 when nothing is being
  // captured.
  block.length = static_cast<int>(data.size());
  hook::GetAUXData(data.data(), &block.length, &block.rate, &block.channels);
  block.samples.resize(static_cast<std::size_t>(block.length) / 2);
  std::memcpy(block.samples.data(), data.data(), block.samples.size() * 2);
  return block;
}
// The amplitude of `hz` in the left channel of the newest 100 ms taken, taking blocks until
// `wanted` holds for it.
bool Captures(double hz, const std::function<bool(double)>& wanted, double* seen) {
  // Gathers the samples of both channels, interleaved, over all the blocks taken so far.
  std::vector<std::int16_t> left;
  return WaitUntil([&] {
    for (const std::int16_t& s : Take().samples) left.push_back(s);  // interleaved: every second
    std::vector<std::int16_t> mono;
    // The newest 9600 values are 4800 frames, 100 ms at 48000 Hz. Blocks hold whole frames, so the
    // start index is even and steps of two stay on the left channel.
    for (std::size_t i = left.size() >= 9600 ? left.size() - 9600 : 0; i + 1 < left.size(); i += 2) mono.push_back(left[i]);
    *seen = mono.size() < 4800 ? 0 : talvo_test::ToneAmplitude(mono, hz);
    // Until there are 4800 samples, seen stays 0 and wanted is not asked, so a short start cannot
    // pass or fail the test by chance.
    return mono.size() >= 4800 && wanted(*seen);
  }, 15s);
}

class AudioHookTest : public ::testing::Test {
 protected:
  // Also runs when an ASSERT ends a test early, so no sink or moved stream is left for the next
  // one. A test that has already called it loses nothing by the second call.
  void TearDown() override { hook::UnInitAudioHook(); }
  ScopedTempDir dir_;
};

TEST_F(AudioHookTest, RefusedStartsSetNothingUpAndStrayCallsAreHarmless) {
  // Nothing initialised: everything refuses or does nothing.
  EXPECT_FALSE(hook::StartAudioHook(kPlayer.c_str(), kLibrary.c_str()));
  EXPECT_FALSE(hook::StartAudioRecord());
  EXPECT_TRUE(hook::StopAudioRecord());
  hook::UnInitAudioHook();

  // With a tone as the source, no sound server is needed, so the refusals below come from the
  // paths and not from missing routing.
  ScopedEnv source("TALVO_MUSIC_SOURCE", "tone:660");
  const std::string plain = dir_.path() + "plain";
  // Made executable below, so the content is all that is wrong with it as a library.
  std::ofstream(plain) << "x";
  ::chmod(plain.c_str(), 0755);
  // The reverse case: a true copy of the player whose mode lacks the execute bits.
  const std::string not_executable = dir_.path() + "player";
  std::filesystem::copy_file(kPlayer, not_executable);
  ::chmod(not_executable.c_str(), 0644);
  const struct {
    std::string player, library;
    const char* why;
  } cases[] = {
      {kPlayer, dir_.path() + "ZegoMusicAudio.dll", "no capture library"},
      {kPlayer, plain, "a capture library that is no library"},
      {kPlayer, dir_.path(), "a folder as the library"},
      {dir_.path() + "missing", kLibrary, "a missing player"},
      {dir_.path(), kLibrary, "a folder as the player"},
      {not_executable, kLibrary, "a player that is not executable"},
      {"", kLibrary, "no player"},
  };
  for (const auto& c : cases) {
    // Each row starts from a fresh init and ends with an uninit, so one refusal cannot influence
    // the next.
    ASSERT_TRUE(hook::InitAuidoHook());
    EXPECT_FALSE(hook::StartAudioHook(c.player.c_str(), c.library.c_str())) << c.why;
    // After a refused start there is nothing to record from: recording does not start and a read
    // gives 0 bytes.
    EXPECT_FALSE(hook::StartAudioRecord()) << c.why;
    EXPECT_EQ(Take().length, 0) << c.why;
    hook::UnInitAudioHook();
  }
  ASSERT_TRUE(hook::InitAuidoHook());
  // Null paths have to be refused just as the empty one in the table is.
  EXPECT_FALSE(hook::StartAudioHook(nullptr, kLibrary.c_str()));
  EXPECT_FALSE(hook::StartAudioHook(kPlayer.c_str(), nullptr));
}

TEST_F(AudioHookTest, WithoutASoundServerOnlyAFixedSourceCaptures) {
  ScopedEnv server("PULSE_SERVER", "unix:/nonexistent/talvo-test-no-server");
  {
    ScopedEnv source("TALVO_MUSIC_SOURCE", "");
    ASSERT_TRUE(hook::InitAuidoHook());
    EXPECT_FALSE(hook::StartAudioHook(kPlayer.c_str(), kLibrary.c_str())) << "nothing routes the player";
    hook::UnInitAudioHook();
  }
  ScopedEnv source("TALVO_MUSIC_SOURCE", "tone:660");
  ASSERT_TRUE(hook::InitAuidoHook());
  // The same call with the same paths now succeeds, because a fixed source does not depend on
  // routing the player's stream.
  ASSERT_TRUE(hook::StartAudioHook(kPlayer.c_str(), kLibrary.c_str()));
  ASSERT_TRUE(hook::StartAudioRecord());
  const Block block = Take();
  EXPECT_EQ(block.length, 3840);
  EXPECT_EQ(block.rate, 48000);
  EXPECT_EQ(block.channels, 2);
  double seen = 0;
  // Samples are 16-bit, at most 32767, so an amplitude above 10000 is a clear tone and not noise.
  EXPECT_TRUE(Captures(660, [](double a) { return a > 10000; }, &seen)) << seen;
  // A short request gets whole frames within it.
  std::vector<unsigned char> small(10);
  int length = static_cast<int>(small.size()), rate = 0, channels = 0;
  hook::GetAUXData(small.data(), &length, &rate, &channels);
  // A frame is 4 bytes, two channels of two bytes. Ten bytes hold two whole frames, so 8 are used
  // and the last two are left over.
  EXPECT_EQ(length, 8);

  EXPECT_TRUE(hook::StopAudioRecord());
  EXPECT_EQ(Take().length, 0) << "nothing after a stop";
  // Stopping again, like the second uninit below, succeeds or does nothing.
  EXPECT_TRUE(hook::StopAudioRecord());
  hook::UnInitAudioHook();
  hook::UnInitAudioHook();
  EXPECT_EQ(Take().length, 0);
}

// Adds a private PulseAudio server to the kit's fixture, along with helpers that read the server's
// state from the text pactl prints. Sinks are compared by number: SinkOf gives the one a process
// plays into, SinkNumber the one with a given name.
class AudioHookServerTest : public AudioHookTest {
 protected:
  void SetUp() override {
    // Skipping in SetUp keeps the test body from running, so a machine without the program reports
    // a skip and not a failure.
    if (!daemon_.available()) GTEST_SKIP() << "the pulseaudio program is not installed";
    ASSERT_TRUE(daemon_.Start()) << daemon_.error();
  }
  std::string Pactl(const std::string& what) { return talvo_test::PactlList(what, dir_.path()); }
  // The sink the stream of the named client plays into, "" without one.
  std::string SinkOf(const std::string& pid) {
    const std::string inputs = Pactl("sink-inputs");
    // The closing quote is part of the search, so pid 12 does not match 123.
    const std::size_t at = inputs.find("application.process.id = \"" + pid + "\"");
    if (at == std::string::npos) return "";
    // The sink is printed above the properties of its stream, so the search goes backwards to the
    // nearest one. "Sink: " is 6 characters long, which gives the offset below.
    const std::size_t begin = inputs.rfind("Sink: ", at);
    return inputs.substr(begin + 6, inputs.find('\n', begin) - begin - 6);
  }
  std::string SinkNumber(const std::string& name) {
    const std::string sinks = Pactl("sinks");
    const std::size_t at = sinks.find("Name: " + name);
    if (at == std::string::npos) return "";
    // The number stands in the heading above the name, so this search goes backwards too.
    const std::size_t begin = sinks.rfind("Sink #", at);
    return sinks.substr(begin + 6, sinks.find('\n', begin) - begin - 6);
  }
  // The names the kit gives its sinks contain this prefix, so a match means that something of the
  // kit is still loaded in the server.
  bool KitModules() { return Pactl("modules").find("talvo_music_") != std::string::npos; }
  // The kind of the kit's sink ("module-pipe-sink", "module-null-sink"), "" without one.
  std::string KitSinkModule() {
    const std::string modules = Pactl("modules");
    const std::size_t at = modules.find("sink_name=talvo_music_");
    if (at == std::string::npos) return "";
    // The module's name is printed above its argument, where the sink name was found.
    const std::size_t name = modules.rfind("Name: ", at);
    return modules.substr(name + 6, modules.find('\n', name) - name - 6);
  }
  // The test player, a private copy (other tests may run it meanwhile), playing; its pid.
  std::string PlayingPlayer(std::optional<ChildProcess>& player) {
    const std::string path = dir_.path() + "the_player";
    std::filesystem::copy_file(kPlayer, path);
    // The process is kept in the caller's optional, so that it outlives this helper and plays on
    // during the test.
    player.emplace(std::vector<std::string>{path}, dir_.path() + "player.out");
    std::vector<pid_t> ids;
    if (!WaitUntil([&] {
          ids = nos::FindProcessesByPath(path);
          // A running process is not enough: the kit needs a stream to move, so this waits until
          // the server lists one for it.
          return ids.size() == 1 && !SinkOf(std::to_string(ids[0])).empty();
        }, 15s)) {
      // An empty pid tells the caller that no stream appeared in time; the tests assert on it
      // before going on.
      return "";
    }
    return std::to_string(ids[0]);
  }

  PulseDaemon daemon_;
};

TEST_F(AudioHookServerTest, ThePlayersStreamIsTakenCapturedAndPutBackAnotherProgramsIsLeft) {
  // The player and another program playing the same way (a copy: another file). Private
  // copies: other tests may run the test player meanwhile.
  const std::string player_path = dir_.path() + "the_player";
  const std::string other_program = dir_.path() + "other_player";
  std::filesystem::copy_file(kPlayer, player_path);
  std::filesystem::copy_file(kPlayer, other_program);
  ChildProcess player({player_path}, dir_.path() + "player.out");
  ChildProcess other({other_program}, dir_.path() + "other.out");
  std::vector<pid_t> player_ids, other_ids;
  ASSERT_TRUE(WaitUntil([&] {
    player_ids = nos::FindProcessesByPath(player_path);
    other_ids = nos::FindProcessesByPath(other_program);
    return player_ids.size() == 1 && other_ids.size() == 1 && !SinkOf(std::to_string(player_ids[0])).empty() &&
           !SinkOf(std::to_string(other_ids[0])).empty();
  }, 15s)) << Pactl("sink-inputs");
  const std::string player_pid = std::to_string(player_ids[0]);
  const std::string other_pid = std::to_string(other_ids[0]);
  // The sink the streams play into before the kit starts, noted now to compare against after the
  // move and after the return.
  const std::string output = SinkNumber(PulseDaemon::kSink);

  ScopedEnv source("TALVO_MUSIC_SOURCE", "");
  ASSERT_TRUE(hook::InitAuidoHook());
  ASSERT_TRUE(hook::StartAudioHook(player_path.c_str(), kLibrary.c_str()));
  EXPECT_TRUE(KitModules());
  // An empty answer would differ from output as well, so the stream must also be present, in some
  // other sink.
  EXPECT_TRUE(WaitUntil([&] { return SinkOf(player_pid) != output && !SinkOf(player_pid).empty(); }, 10s))
      << Pactl("sink-inputs");
  EXPECT_EQ(SinkOf(other_pid), output) << "another program's stream stays";
  EXPECT_EQ(nos::FindProcessesByPath(player_path).size(), 1u) << "a running player is not started again";

  ASSERT_TRUE(hook::StartAudioRecord());
  double seen = 0;
  // The test player plays 660 Hz. The limit is half of that for the fixed source.
  EXPECT_TRUE(Captures(660, [](double a) { return a > 5000; }, &seen)) << seen;

  hook::UnInitAudioHook();
  EXPECT_EQ(Take().length, 0);
  // The kit has to move the stream back before its own sink goes. The move may show up a little
  // later, hence the wait.
  EXPECT_TRUE(WaitUntil([&] { return SinkOf(player_pid) == output; }, 10s)) << Pactl("sink-inputs");
  EXPECT_FALSE(KitModules()) << Pactl("modules");
  hook::UnInitAudioHook();
}

TEST_F(AudioHookServerTest, APlayerThatDoesNotRunIsStartedAndItsStreamTaken) {
  ScopedEnv source("TALVO_MUSIC_SOURCE", "");
  const std::string own_player = dir_.path() + "own_player";
  std::filesystem::copy_file(kPlayer, own_player);
  // The private copy is not running yet, so a process found for this path later is the one the kit
  // started.
  ASSERT_EQ(nos::FindProcessIdByPath(own_player), 0);
  ASSERT_TRUE(hook::InitAuidoHook());
  ASSERT_TRUE(hook::StartAudioHook(own_player.c_str(), kLibrary.c_str()));
  pid_t started = 0;
  // Assigns the pid inside the condition, so started holds it as soon as the wait ends.
  ASSERT_TRUE(WaitUntil([&] { return (started = nos::FindProcessIdByPath(own_player)) != 0; }, 10s));
  const std::string output = SinkNumber(PulseDaemon::kSink);
  EXPECT_TRUE(WaitUntil([&] {
    const std::string sink = SinkOf(std::to_string(started));
    return !sink.empty() && sink != output;
  }, 15s)) << Pactl("sink-inputs");
  ASSERT_TRUE(hook::StartAudioRecord());
  double seen = 0;
  EXPECT_TRUE(Captures(660, [](double a) { return a > 5000; }, &seen)) << seen;
  hook::UnInitAudioHook();
  // The player the kit started outlives it and plays on in the normal output.
  EXPECT_TRUE(WaitUntil([&] { return SinkOf(std::to_string(started)) == output; }, 10s));
  // Nothing else ends this process, since the test did not start it through ChildProcess.
  nos::KillProcessesByPath(own_player);
}

// The sound comes through the server's pipe, taken by each read on the reader's own thread:
// the kit's thread sleeps while the music plays (a record stream woke it for every fragment
// the server sent, 30 to 100 times a second; now a few times in the two seconds).
TEST_F(AudioHookServerTest, TheReadsTakeTheSoundFromAPipeWithoutWakingTheKit) {
  std::optional<ChildProcess> player;
  const std::string pid = PlayingPlayer(player);
  ASSERT_FALSE(pid.empty()) << Pactl("sink-inputs");
  ScopedEnv source("TALVO_MUSIC_SOURCE", "");
  // Has to be taken before the kit starts: the threads that are new afterwards count as the kit's.
  const std::set<std::string> before = ThreadIds();
  ASSERT_TRUE(hook::InitAuidoHook());
  ASSERT_TRUE(hook::StartAudioHook((dir_.path() + "the_player").c_str(), kLibrary.c_str()));
  ASSERT_TRUE(hook::StartAudioRecord());
  EXPECT_EQ(KitSinkModule(), "module-pipe-sink");
  std::set<std::string> kit;
  for (const std::string& id : ThreadIds()) {
    if (!before.contains(id)) kit.insert(id);
  }
  // With no threads in the set, the count of wake-ups below would pass without measuring anything.
  ASSERT_FALSE(kit.empty());
  double seen = 0;
  // Waits until the sound flows, so that the switches of the start-up are not counted.
  ASSERT_TRUE(Captures(660, [](double a) { return a > 5000; }, &seen)) << seen;
  // Over two seconds of the player's sound, read as it comes.
  const long switches_before = UseOf(kit).switches;
  std::size_t frames = 0;
  ASSERT_TRUE(WaitUntil([&] {
    const Block block = Take();
    // Blocks of pure silence do not count, so the two seconds consist of sound that really
    // arrived.
    if (std::any_of(block.samples.begin(), block.samples.end(), [](std::int16_t s) { return s != 0; })) {
      frames += block.samples.size() / 2;
    }
    // A full block adds 960 frames, so 96000 frames take at least 100 full blocks.
    return frames >= 2 * 48000;
  }, 20s)) << frames;
  // Waking for each fragment, at 30 a second or more, would give at least 60 switches in two
  // seconds; 40 leaves room for a few stray ones.
  EXPECT_LT(UseOf(kit).switches - switches_before, 40) << "wake-ups of the kit's threads";
  hook::UnInitAudioHook();
  EXPECT_TRUE(WaitUntil([&] { return SinkOf(pid) == SinkNumber(PulseDaemon::kSink); }, 10s)) << Pactl("sink-inputs");
  EXPECT_FALSE(KitModules()) << Pactl("modules");
}

// Where no pipe can be made (its folder cannot be), the kit records its sink's monitor instead.
TEST_F(AudioHookServerTest, WithoutAPlaceForThePipeTheSinksMonitorIsRecorded) {
  std::optional<ChildProcess> player;
  const std::string pid = PlayingPlayer(player);
  ASSERT_FALSE(pid.empty()) << Pactl("sink-inputs");
  ScopedEnv source("TALVO_MUSIC_SOURCE", "");
  // Names a folder that does not exist, so the pipe has no place. It is set after the player has
  // started, which therefore ran with the usual value.
  ScopedEnv runtime("XDG_RUNTIME_DIR", (dir_.path() + "missing").c_str());
  ASSERT_TRUE(hook::InitAuidoHook());
  ASSERT_TRUE(hook::StartAudioHook((dir_.path() + "the_player").c_str(), kLibrary.c_str()));
  ASSERT_TRUE(hook::StartAudioRecord());
  // The fallback uses another kind of sink, but capture, return of the stream and clean-up must
  // look the same from outside.
  EXPECT_EQ(KitSinkModule(), "module-null-sink");
  double seen = 0;
  EXPECT_TRUE(Captures(660, [](double a) { return a > 5000; }, &seen)) << seen;
  hook::UnInitAudioHook();
  // Nothing may be read after the uninit, with the monitor as with the pipe.
  EXPECT_EQ(Take().length, 0);
  EXPECT_TRUE(WaitUntil([&] { return SinkOf(pid) == SinkNumber(PulseDaemon::kSink); }, 10s)) << Pactl("sink-inputs");
  EXPECT_FALSE(KitModules()) << Pactl("modules");
}

}  // namespace
