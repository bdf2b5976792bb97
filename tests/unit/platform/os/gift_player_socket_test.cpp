/*
 * Exercises the local socket on which one process hands packets to a gift player and waits for a
 * one-byte answer. Each test gets its own temporary runtime folder, from which the socket path for
 * the current process is derived. In the exchange tests a listener is opened first, then a helper
 * thread accepts and answers while the main thread sends and checks the result. The rest cover
 * what is turned away: paths that are too long, folders open to others, and peers running as
 * another user.
 */
#include "platform/os/gift_player_socket.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "scoped_env.h"
#include "scoped_temp_dir.h"
#include "wait_until.h"

namespace {

using nos::GiftPlayerSendResult;

class GiftPlayerSocketTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(::chmod(dir_.path().c_str(), 0700), 0);
    path_ = nos::GiftPlayerSocketPath(::getpid());
    ASSERT_FALSE(path_.empty());
  }

  // Serves one connection on `listener`: reads its packet and answers `answer` (or nothing
  // when `answer` is negative). The packet's size goes to `size`.
  static void ServeOne(nos::GiftPlayerListener& listener, int answer, std::atomic<size_t>* size) {
    int client = -1;
    // Accept is polled, since it returns a negative value while no connection is ready; the
    // assignment inside the condition keeps the descriptor that ends the wait.
    ASSERT_TRUE(talvo_test::WaitUntil([&] { return (client = listener.Accept()) >= 0; }));
    std::vector<uint8_t> buffer(1024);
    size_t got = 0;
    bool gone = false;
    ASSERT_TRUE(talvo_test::WaitUntil(
        [&] { return nos::ReadGiftPlayerPacket(client, buffer, &got, &gone) || gone; }));
    size->store(got);
    if (answer >= 0) {
      nos::AnswerGiftPlayerPacket(client, static_cast<uint8_t>(answer));
      ::close(client);
    } else {
      // Keep the connection open without answering until the sender has given up and closed it.
      gone = false;
      // The five seconds outlast the sender's own timeout, which the silent-player test holds
      // under 1250 ms, so the close is seen before this wait gives up.
      EXPECT_TRUE(talvo_test::WaitUntil(
          [&] {
            nos::ReadGiftPlayerPacket(client, buffer, &got, &gone);
            return gone;
          },
          std::chrono::seconds(5)));
      ::close(client);
    }
  }

  // Must stay declared before `runtime_`, whose initializer reads its path; destruction runs in
  // reverse, so the variable's guard goes before the folder does.
  ScopedTempDir dir_;
  ScopedEnv runtime_{"XDG_RUNTIME_DIR", dir_.path().c_str()};
  std::string path_;
};

TEST_F(GiftPlayerSocketTest, FolderIsPrivateToTheClientProcess) {
  std::string folder = nos::GiftPlayerFolder(::getpid());
  EXPECT_EQ(folder, dir_.path() + "giftplayer-" + std::to_string(::getpid()) + "/");
  struct stat info {};
  ASSERT_EQ(::stat(folder.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  EXPECT_EQ(path_, folder + "WekGiftPlayer");
  // A folder others may enter is not used.
  ASSERT_EQ(::chmod(folder.c_str(), 0755), 0);
  EXPECT_EQ(nos::GiftPlayerFolder(::getpid()), "");
  EXPECT_EQ(nos::GiftPlayerSocketPath(::getpid()), "");
}

TEST_F(GiftPlayerSocketTest, TooLongSocketPathIsRefused) {
  // On Linux a socket address holds 108 bytes of path, so the 120 added characters overflow it on
  // their own.
  ScopedEnv deep("XDG_RUNTIME_DIR", (dir_.path() + std::string(120, 'x')).c_str());
  EXPECT_EQ(nos::GiftPlayerSocketPath(::getpid()), "");
  // This path bypasses the path helper, so the sender has to cope with the excess length itself.
  EXPECT_EQ(nos::SendToGiftPlayer(std::string(200, 'x'), std::vector<uint8_t>(4)),
            GiftPlayerSendResult::kNoPlayer);
}

TEST_F(GiftPlayerSocketTest, MissingPlayerIsReportedAtOnce) {
  std::vector<uint8_t> record(nos::kGiftPlayerRecordSize);
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(nos::SendToGiftPlayer(path_, record), GiftPlayerSendResult::kNoPlayer);
  // Half a second is well below the 900 ms a silent player costs at least, so passing shows that
  // the answer timeout was not waited out.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));
}

TEST_F(GiftPlayerSocketTest, PacketsArriveWholeAndAnswersAreRead) {
  std::string error;
  auto listener = nos::GiftPlayerListener::Listen(path_, &error);
  ASSERT_TRUE(listener) << error;
  struct Case {
    size_t size;
    int answer;
    GiftPlayerSendResult result;
  } cases[] = {
      {nos::kGiftPlayerRecordSize, nos::kGiftPlayerQueued, GiftPlayerSendResult::kQueued},
      {4, nos::kGiftPlayerQueued, GiftPlayerSendResult::kQueued},
      {374, nos::kGiftPlayerRefused, GiftPlayerSendResult::kRefused},
      // Larger than the reader's buffer: the real size is still told.
      {2000, nos::kGiftPlayerRefused, GiftPlayerSendResult::kRefused},
  };
  for (const Case& c : cases) {
    std::atomic<size_t> size{0};
    // The socket is already listening, so the send may connect before this thread first polls.
    std::thread server([&] { ServeOne(*listener, c.answer, &size); });
    EXPECT_EQ(nos::SendToGiftPlayer(path_, std::vector<uint8_t>(c.size, 'a')), c.result) << c.size;
    // Joining inside the loop keeps `size` and `c` alive for the thread and makes the stored size
    // final before it is compared.
    server.join();
    EXPECT_EQ(size.load(), c.size);
  }
}

TEST_F(GiftPlayerSocketTest, SilentPlayerTimesOutWithinTheBound) {
  std::string error;
  auto listener = nos::GiftPlayerListener::Listen(path_, &error);
  ASSERT_TRUE(listener) << error;
  std::atomic<size_t> size{0};
  std::thread server([&] { ServeOne(*listener, -1, &size); });
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(nos::SendToGiftPlayer(path_, std::vector<uint8_t>(nos::kGiftPlayerRecordSize)),
            GiftPlayerSendResult::kTimeout);
  auto took = std::chrono::steady_clock::now() - start;
  EXPECT_GE(took, std::chrono::milliseconds(900));
  EXPECT_LT(took, std::chrono::milliseconds(1250));
  server.join();
}

TEST_F(GiftPlayerSocketTest, ListenerRemovesOnlyItsOwnSocket) {
  std::string error;
  auto first = nos::GiftPlayerListener::Listen(path_, &error);
  ASSERT_TRUE(first) << error;
  auto second = nos::GiftPlayerListener::Listen(path_, &error);
  ASSERT_TRUE(second) << error;
  first.reset();
  struct stat info {};
  // lstat looks at the path entry itself, so no connection is needed to see whether the socket is
  // still there.
  EXPECT_EQ(::lstat(path_.c_str(), &info), 0) << "the newer player's socket was removed";
  second.reset();
  EXPECT_NE(::lstat(path_.c_str(), &info), 0);
}

TEST_F(GiftPlayerSocketTest, ListenerRefusesAFolderOthersMayEnter) {
  ASSERT_EQ(::chmod(nos::GiftPlayerFolder(::getpid()).c_str(), 0700), 0);
  // 0711 gives others only the right to pass through, not to list or write, and even that must be
  // refused. `path_` was computed in SetUp, so Listen has to check the folder itself.
  ASSERT_EQ(::chmod((dir_.path() + "giftplayer-" + std::to_string(::getpid())).c_str(), 0711), 0);
  std::string error;
  EXPECT_FALSE(nos::GiftPlayerListener::Listen(path_, &error));
  EXPECT_NE(error.find("private"), std::string::npos) << error;
}

TEST_F(GiftPlayerSocketTest, OtherUsersAreRefused) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
  std::string error;
  auto listener = nos::GiftPlayerListener::Listen(path_, &error);
  ASSERT_TRUE(listener) << error;
  // Let another user reach the socket at all, so that the peer check is what refuses it.
  std::string folder = dir_.path() + "giftplayer-" + std::to_string(::getpid());
  ASSERT_EQ(::chmod(dir_.path().c_str(), 0711), 0);
  ASSERT_EQ(::chmod(folder.c_str(), 0711), 0);
  // Connecting to a Unix socket on Linux needs write permission on its file.
  ASSERT_EQ(::chmod(path_.c_str(), 0777), 0);
  pid_t child = ::fork();
  if (child == 0) {
    // The group is changed first, because after setuid the process no longer has the right to do
    // it. The child leaves through _exit, so the fixture's destructors don't run there and remove
    // the parent's folder.
    if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(2);
    auto result = nos::SendToGiftPlayer(path_, std::vector<uint8_t>(nos::kGiftPlayerRecordSize));
    ::_exit(result == GiftPlayerSendResult::kQueued ? 1 : 0);
  }
  bool refused = false;
  ASSERT_TRUE(talvo_test::WaitUntil([&] {
    // Checked on every poll: the foreign connection must never be handed out, only flagged through
    // `refused`.
    EXPECT_LT(listener->Accept(&refused), 0);
    return refused;
  }));
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  // Exit status 1 would mean the packet was queued, and 2 that the child could not change user.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

}  // namespace
