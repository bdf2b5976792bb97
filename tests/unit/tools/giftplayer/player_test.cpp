// The player program run headless: what it takes, refuses, plays and when it ends.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "file_util.h"
#include "platform/os/folders.h"
#include "platform/os/gift_player_socket.h"
#include "platform/os/process.h"
#include "scoped_env.h"
#include "scoped_temp_dir.h"
#include "tools/giftplayer/player_queue.h"
#include "wait_until.h"

namespace {

using nos::GiftPlayerSendResult;
using talvo_test::WaitUntil;

// A 1x1 GIF of two frames shown 120 ms and 80 ms.
constexpr uint8_t kTwoFrameGif[] = {
    0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x01, 0x00, 0x01, 0x00, 0x80, 0x00, 0x00,  // header
    0xff, 0x00, 0x00, 0x00, 0x00, 0xff,                                            // colours
    0x21, 0xf9, 0x04, 0x08, 0x0c, 0x00, 0x00, 0x00,                                // 120 ms
    0x2c, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x01, 0x00, 0x00, 0x02, 0x02, 0x44, 0x01, 0x00,
    0x21, 0xf9, 0x04, 0x08, 0x08, 0x00, 0x00, 0x00,                                // 80 ms
    0x2c, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x01, 0x00, 0x00, 0x02, 0x02, 0x4c, 0x01, 0x00,
    0x3b};

// Builds the fixed record the player reads: name at 0, id at 50, path at 115, 375 bytes in all.
// The zero fill ends each text with NUL, so a name must stay under 50 bytes, an id under 65 and a
// path under 260.
std::vector<uint8_t> Record(const std::string& name, const std::string& id, const std::string& path) {
  std::vector<uint8_t> record(nos::kGiftPlayerRecordSize, 0);
  std::memcpy(record.data(), name.data(), name.size());
  std::memcpy(record.data() + 50, id.data(), id.size());
  std::memcpy(record.data() + 115, path.data(), path.size());
  return record;
}

// Linux gives an empty cmdline for a process that has ended but was not yet waited for, so such a
// process counts as ended here. Asking with signal 0 would still find it.
bool ProcessRuns(pid_t pid) {
  return !talvo_test::ReadFile("/proc/" + std::to_string(pid) + "/cmdline").empty();
}

TEST(PlayerPacketTest, ChecksSizesAndFields) {
  std::vector<uint8_t> good = Record("rose", "1", "/c/rose.gif");
  EXPECT_EQ(vremo::ParsePacket(good, good.size()).kind, vremo::PacketKind::kTask);
  EXPECT_EQ(vremo::ParsePacket(good, good.size()).task.path, "/c/rose.gif");
  const uint8_t quit[] = {'Q', 'U', 'I', 'T'};
  EXPECT_EQ(vremo::ParsePacket(quit, 4).kind, vremo::PacketKind::kQuit);
  // One byte short and one byte long are both refused. The size is passed apart from the data, so
  // it has to be judged before the fields are read.
  EXPECT_EQ(vremo::ParsePacket(good, 374).kind, vremo::PacketKind::kRejected);
  EXPECT_EQ(vremo::ParsePacket(good, 376).kind, vremo::PacketKind::kRejected);
  // Each round fills one whole field with 'x' so that no NUL is left in it. The end picks the
  // field: 50 is the name (offset 0, 50 bytes), 115 the id (offset 50, 65 bytes), 375 the path
  // (offset 115, 260 bytes).
  for (size_t field_end : {50u, 115u, 375u}) {
    std::vector<uint8_t> open = good;
    std::memset(open.data() + (field_end == 50 ? 0 : field_end == 115 ? 50 : 115), 'x',
                field_end == 50 ? 50 : field_end == 115 ? 65 : 260);
    EXPECT_EQ(vremo::ParsePacket(open, open.size()).kind, vremo::PacketKind::kRejected) << field_end;
  }
  // A path that is properly ended but empty is refused too, as it names nothing to play.
  std::vector<uint8_t> no_path = Record("rose", "1", "");
  EXPECT_EQ(vremo::ParsePacket(no_path, no_path.size()).kind, vremo::PacketKind::kRejected);
}

// Runs the real program against a private runtime folder. A test calls Start, talks to the player
// through its socket, and learns what happened from the reply and from the log file.
class PlayerProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A runtime folder is meant for its owner alone, so the mode is set before the socket path is
    // asked for.
    ASSERT_EQ(::chmod(dir_.path().c_str(), 0700), 0);
    socket_ = nos::GiftPlayerSocketPath(::getpid());
    ASSERT_FALSE(socket_.empty());
    gif_ = dir_.path() + "castle.gif";
    std::ofstream(gif_, std::ios::binary)
        .write(reinterpret_cast<const char*>(kTwoFrameGif), sizeof(kTwoFrameGif));
    log_ = dir_.path() + "player.log";
  }
  void TearDown() override {
    // A pid of 0 means Start never ran; kill with 0 would signal the test's own process group.
    if (pid_ > 0 && ProcessRuns(pid_)) ::kill(pid_, SIGKILL);
  }

  // The player ends when the process `client` does. Start returns only once the socket exists, so
  // that a test's first Send has something to reach. The offscreen platform lets Qt run without a
  // display.
  void Start(pid_t client) {
    ASSERT_TRUE(nos::StartProcess({nos::GetProgramDir() + "vremo", socket_, std::to_string(client)},
                                  &pid_, {"TALVO_GIFTPLAYER_LOG=" + log_, "QT_QPA_PLATFORM=offscreen"}));
    ASSERT_TRUE(WaitUntil([&] {
      struct stat info {};
      return ::lstat(socket_.c_str(), &info) == 0;
    }));
  }
  GiftPlayerSendResult Send(const std::vector<uint8_t>& packet) {
    return nos::SendToGiftPlayer(socket_, packet);
  }
  // Reads the log afresh at each call, so it can be polled while the player is still writing.
  int LogCount(const std::string& part) {
    std::string text = talvo_test::ReadFile(log_);
    int count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
  }

  // The order of these two matters: runtime_ takes its value from dir_, so dir_ must be built
  // first. Both are ready before SetUp asks for the socket path.
  ScopedTempDir dir_;
  ScopedEnv runtime_{"XDG_RUNTIME_DIR", dir_.path().c_str()};
  std::string socket_, gif_, log_;
  pid_t pid_ = 0;
};

TEST_F(PlayerProgramTest, PlaysEachFrameItsDelayAndRefusesBadInput) {
  Start(::getpid());
  EXPECT_EQ(Send(std::vector<uint8_t>(374)), GiftPlayerSendResult::kRefused);
  std::vector<uint8_t> open = Record("x", "1", gif_);
  std::memset(open.data(), 'x', 50);
  EXPECT_EQ(Send(open), GiftPlayerSendResult::kRefused);
  std::string junk = dir_.path() + "junk.gif";
  std::ofstream(junk) << "not a picture";
  // The reply only covers the form of the record. Whether the file can be played is found out
  // later, so junk and a folder are queued as well and their rejection shows only in the log.
  EXPECT_EQ(Send(Record("junk", "2", junk)), GiftPlayerSendResult::kQueued);
  EXPECT_EQ(Send(Record("folder", "3", dir_.path())), GiftPlayerSendResult::kQueued);
  EXPECT_EQ(Send(Record("castle", "6", gif_)), GiftPlayerSendResult::kQueued);
  // The good animation is sent last, and its end is awaited before the log is read and the other
  // events are counted.
  ASSERT_TRUE(WaitUntil([&] { return LogCount("\"event\":\"played\"") == 1; }));
  std::string text = talvo_test::ReadFile(log_);
  EXPECT_EQ(LogCount("{\"event\":\"started\",\"platform\":\"offscreen\",\"shaped\":false}"), 1) << text;
  // Two were refused on arrival, for their size and for the missing NUL, and two after queueing,
  // for the content and for being a folder. The three received are those that were queued.
  EXPECT_EQ(LogCount("\"event\":\"rejected\""), 4) << text;
  EXPECT_EQ(LogCount("\"reason\":\"size 374\""), 1) << text;
  EXPECT_EQ(LogCount("\"reason\":\"field without NUL\""), 1) << text;
  EXPECT_EQ(LogCount("\"reason\":\"not decodable\""), 1) << text;
  EXPECT_EQ(LogCount("\"reason\":\"not a regular file\""), 1) << text;
  EXPECT_EQ(LogCount("\"event\":\"received\""), 3) << text;
  EXPECT_EQ(LogCount("\"frames\":2"), 1) << text;
  // The first frame painted is noted once, for the animation played, between its receipt and
  // the end of its play, with the wait since receipt.
  EXPECT_EQ(LogCount("\"event\":\"first frame\""), 1) << text;
  const size_t first_at = text.find("{\"event\":\"first frame\",\"id\":\"6\"");
  ASSERT_NE(first_at, std::string::npos) << text;
  // A text that is not found gives npos, the largest value, so this comparison fails for a missing
  // line as well as for a wrong order.
  EXPECT_LT(text.find("{\"event\":\"received\",\"id\":\"6\""), first_at) << text;
  EXPECT_LT(first_at, text.find("\"event\":\"played\"")) << text;
  const size_t waited_at = text.find("\"received_ms\":", first_at);
  // The field must come before the next line break, so it belongs to the "first frame" line and
  // not to a later one.
  ASSERT_LT(waited_at, text.find('\n', first_at)) << text;
  // 14 is the length of the searched text with its quotes and colon; the number starts right after
  // it.
  EXPECT_GE(std::stod(text.substr(waited_at + 14)), 0.0) << text;
  // The opening quote keeps this from matching inside "received_ms".
  size_t ms_at = text.find("\"ms\":");
  ASSERT_NE(ms_at, std::string::npos);
  // The two frames last 120 and 80 ms, 200 together; 5 ms are allowed for timer rounding.
  EXPECT_GE(std::stoi(text.substr(ms_at + 5)), 195) << text;

  const std::vector<uint8_t> quit = {'Q', 'U', 'I', 'T'};
  EXPECT_EQ(Send(quit), GiftPlayerSendResult::kQueued);
  EXPECT_TRUE(WaitUntil([&] { return !ProcessRuns(pid_); }, std::chrono::seconds(5)));
  struct stat info {};
  EXPECT_NE(::lstat(socket_.c_str(), &info), 0) << "the socket was left behind";
}

TEST_F(PlayerProgramTest, AtMostTwentyWait) {
  Start(::getpid());
  // Each plays 200 ms, so the later ones find the queue full.
  int queued = 0;
  for (int i = 0; i < 30; ++i) {
    if (Send(Record("g" + std::to_string(i), "6", gif_)) == GiftPlayerSendResult::kQueued) ++queued;
  }
  // Besides the 20 waiting, the bound leaves room for two that the player takes off the queue
  // while the sending goes on.
  EXPECT_LE(queued, 22);
  EXPECT_GE(queued, 20);
  // With 21 queued, for example, nine must be logged as dropped. The log is read without waiting,
  // so the player has to write the line before the sender gets its reply.
  EXPECT_EQ(LogCount("\"event\":\"dropped\""), 30 - queued);
}

TEST_F(PlayerProgramTest, EndsOnSigterm) {
  Start(::getpid());
  ASSERT_EQ(::kill(pid_, SIGTERM), 0);
  EXPECT_TRUE(WaitUntil([&] { return !ProcessRuns(pid_); }, std::chrono::seconds(5)));
  struct stat info {};
  // Unhandled, SIGTERM would end the process at once and leave the socket file. That it is gone
  // shows the player cleans up on this signal.
  EXPECT_NE(::lstat(socket_.c_str(), &info), 0);
}

TEST_F(PlayerProgramTest, EndsWhenItsClientIsGone) {
  pid_t client = 0;
  // A separate process stands for the client, because the test could not kill itself and still
  // look at the player.
  ASSERT_TRUE(nos::StartProcess({"sleep", "30"}, &client));
  Start(client);
  ASSERT_TRUE(ProcessRuns(pid_));
  ::kill(client, SIGKILL);
  auto killed = std::chrono::steady_clock::now();
  EXPECT_TRUE(WaitUntil([&] { return !ProcessRuns(pid_); }, std::chrono::seconds(5)));
  // The wait above allows five seconds, but the player must notice within two. A slow end thus
  // fails here, and no end at all fails above too.
  EXPECT_LT(std::chrono::steady_clock::now() - killed, std::chrono::seconds(2));
}

}  // namespace
