#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <signal.h>
#include <string>
#include <thread>
#include <vector>

#include "app/threads.h"
#include "file_util.h"
#include "log_capture.h"
#include "platform/os/gift_player_socket.h"
#include "platform/os/process.h"
#include "registered_test_thread.h"
#include "ruzerazo/window/gift_player/gift_player_link.h"
#include "ruzerazo/window/gift_player/gift_player_task.h"
#include "scoped_env.h"
#include "scoped_temp_dir.h"
#include "wait_until.h"

namespace {

using talvo_test::WaitUntil;

TEST(GiftPlayerTaskTest, FieldsSitAtTheirOffsets) {
  EXPECT_EQ(offsetof(GiftPlayerTask, gift_name), 0u);
  EXPECT_EQ(offsetof(GiftPlayerTask, gift_id), 50u);
  EXPECT_EQ(offsetof(GiftPlayerTask, file_path), 115u);
  GiftPlayerTask task("rose", "12", "/c/rose.webp");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(task.Bytes().data()) + 115), "/c/rose.webp");
  EXPECT_EQ(task.Bytes().size(), 375u);
}

TEST(GiftPlayerTaskTest, LongTextsAreCutAtACharacterBoundary) {
  const std::string han = "\xe4\xb8\xad";  // one character, three bytes
  struct Case {
    std::string name;
    std::string kept;
  } cases[] = {
      {std::string(49, 'a'), std::string(49, 'a')},
      {std::string(50, 'a'), std::string(49, 'a')},
      {std::string(47, 'a') + han, std::string(47, 'a')},
      {std::string(46, 'a') + han + "b", std::string(46, 'a') + han},
      {std::string(48, 'a') + "\xc3\xa9", std::string(48, 'a')},
      {"", ""},
  };
  for (const Case& c : cases) {
    GiftPlayerTask task(c.name, std::string(70, '7'), "/p");
    EXPECT_EQ(task.Name(), c.kept) << c.name;
    EXPECT_EQ(task.gift_name[c.kept.size()], '\0');
    EXPECT_EQ(task.Id(), std::string(64, '7'));
  }
}

TEST(GiftPlayerTaskTest, PathFitsUpTo259Bytes) {
  EXPECT_TRUE(GiftPlayerTask::PathFits(std::string(259, 'p')));
  EXPECT_FALSE(GiftPlayerTask::PathFits(std::string(260, 'p')));
  GiftPlayerTask task("n", "i", std::string(259, 'p'));
  EXPECT_EQ(task.Path(), std::string(259, 'p'));
  EXPECT_EQ(task.file_path[259], '\0');
}

// Running, and not a zombie left for a parent that does not reap (as in some containers).
bool ProcessRuns(pid_t pid) {
  return !talvo_test::ReadFile("/proc/" + std::to_string(pid) + "/cmdline").empty();
}

// A player on the link's socket that records what it receives. `answer_delay` holds every
// answer back; `answer` false keeps silent.
class RecordingPlayer {
 public:
  RecordingPlayer(const std::string& path, std::chrono::milliseconds answer_delay = {},
                  bool answer = true)
      : answer_delay_(answer_delay), answer_(answer) {
    std::string error;
    listener_ = nos::GiftPlayerListener::Listen(path, &error);
    EXPECT_TRUE(listener_) << error;
    thread_ = std::thread([this] { Serve(); });
  }
  ~RecordingPlayer() {
    stop_ = true;
    thread_.join();
  }
  std::vector<std::string> Names() {
    std::lock_guard<std::mutex> guard(mutex_);
    return names_;
  }

 private:
  void Serve() {
    while (!stop_) {
      int client = listener_ ? listener_->Accept() : -1;
      if (client < 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        continue;
      }
      std::vector<uint8_t> buffer(512);
      size_t size = 0;
      bool gone = false;
      WaitUntil([&] { return nos::ReadGiftPlayerPacket(client, buffer, &size, &gone) || gone; },
                std::chrono::seconds(2));
      if (size == nos::kGiftPlayerRecordSize) {
        std::lock_guard<std::mutex> guard(mutex_);
        names_.push_back(reinterpret_cast<const char*>(buffer.data()));
      }
      if (answer_) {
        std::this_thread::sleep_for(answer_delay_);  // the slow player under test
        nos::AnswerGiftPlayerPacket(client, nos::kGiftPlayerQueued);
      } else {
        WaitUntil([&] { return stop_.load(); }, std::chrono::milliseconds(1200));
      }
      ::close(client);
    }
  }

  std::chrono::milliseconds answer_delay_;
  bool answer_;
  std::unique_ptr<nos::GiftPlayerListener> listener_;
  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  std::vector<std::string> names_;
  std::thread thread_;
};

class GiftPlayerLinkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(misc_.Start());
    ASSERT_EQ(::chmod(dir_.path().c_str(), 0700), 0);
    options_.program = dir_.path() + "no-such-player";
    options_.socket_path = nos::GiftPlayerSocketPath(::getpid());
    ASSERT_FALSE(options_.socket_path.empty());
    options_.launch_delay_us = 0;
    options_.poll_interval_us = 20'000;
  }

  // A player program: a shell script that notes each start in "starts" and then waits
  // (`wait`) or ends at once.
  std::string WritePlayerProgram(bool wait) {
    std::string path = dir_.path() + (wait ? "waiting-player" : "dying-player");
    std::ofstream script(path);
    script << "#!/bin/sh\necho \"$(date +%s%N) $1 $2\" >> '" << dir_.path() << "starts'\n";
    // Short sleeps: a player killed leaves no child holding the test's output for long.
    if (wait) script << "while :; do sleep 0.1; done\n";
    script.close();
    ::chmod(path.c_str(), 0755);
    return path;
  }
  std::vector<int64_t> StartTimesNs() {  // as the starts noted them
    std::vector<int64_t> times;
    std::ifstream file(dir_.path() + "starts");
    int64_t ns = 0;
    std::string rest;
    while (file >> ns && std::getline(file, rest)) times.push_back(ns);
    return times;
  }

  // One poll step on the misc thread, as the link's own poll runs it.
  void Step(GiftPlayerLink& link) {
    std::atomic<bool> done{false};
    PostTask(kThreadGlobalMisc, [&] {
      link.SendNextTask();
      done = true;
    });
    ASSERT_TRUE(WaitUntil([&] { return done.load(); }));
  }

  ScopedTempDir dir_;
  ScopedEnv runtime_{"XDG_RUNTIME_DIR", dir_.path().c_str()};
  RegisteredTestThread misc_{kThreadGlobalMisc};
  talvo_test::LogCapture log_{dir_.path() + "app.log"};
  GiftPlayerLink::Options options_;
};

TEST_F(GiftPlayerLinkTest, TasksWaitForALatePlayerAndArriveInOrder) {
  GiftPlayerLink link(options_);
  EXPECT_TRUE(link.AppendTask("rose", "1", "/c/rose.webp"));
  EXPECT_TRUE(link.AppendTask("castle", "6", "/c/castle.gif"));
  // Missing for a while: one line for it, not one per poll.
  ASSERT_TRUE(WaitUntil([&] { return log_.Count("Find Gift player failed") == 1; }));
  std::this_thread::sleep_for(std::chrono::milliseconds(200));  // ten polls meanwhile
  EXPECT_EQ(log_.Count("Find Gift player failed"), 1);
  EXPECT_EQ(link.WaitingTasks(), 2u);

  RecordingPlayer player(options_.socket_path);
  ASSERT_TRUE(WaitUntil([&] { return player.Names().size() == 2; }));
  EXPECT_EQ(player.Names(), (std::vector<std::string>{"rose", "castle"}));
  // The player notes a task before it answers; the link lets it go on the answer.
  ASSERT_TRUE(WaitUntil([&] { return log_.Count("done ----") == 2; }));
  EXPECT_EQ(link.WaitingTasks(), 0u);
  EXPECT_EQ(log_.Count("Gift player found"), 1);
  EXPECT_EQ(log_.Count("---- Gift player add task\xe3\x80\x90rose\xe3\x80\x91" "done ----"), 1);
}

TEST_F(GiftPlayerLinkTest, QueueIsBoundedAndTooLongPathsAreNotQueued) {
  options_.poll_interval_us = 60'000'000;  // nothing leaves the queue during the test
  GiftPlayerLink link(options_);
  EXPECT_FALSE(link.AppendTask("far", "1", "/" + std::string(259, 'p')));
  EXPECT_TRUE(link.AppendTask("near", "1", std::string(259, 'p')));
  for (size_t i = 1; i < GiftPlayerLink::kMaxWaitingTasks; ++i) {
    EXPECT_TRUE(link.AppendTask("g", std::to_string(i), "/p"));
  }
  EXPECT_FALSE(link.AppendTask("over", "51", "/p"));
  EXPECT_EQ(link.WaitingTasks(), GiftPlayerLink::kMaxWaitingTasks);
  EXPECT_EQ(log_.Count("not queued: file path of 260 bytes"), 1);
  Step(link);  // the poll logs the drop
  EXPECT_EQ(log_.Count("over\xe3\x80\x91" "dropped"), 1);
}

// A full queue refuses many tasks in a burst: the appending (UI) thread writes no line for
// them; the poll writes one naming the first task refused and, once a poll finds no new
// refusal (or the link ends), one with how many were refused in that streak.
TEST_F(GiftPlayerLinkTest, AStreakOfDropsIsLoggedOnceWithTheFirstTaskAndTheCount) {
  options_.poll_interval_us = 60'000'000;  // only the test's steps poll; no player takes a task
  {
    GiftPlayerLink link(options_);
    for (size_t i = 0; i < GiftPlayerLink::kMaxWaitingTasks; ++i) {
      ASSERT_TRUE(link.AppendTask("g", std::to_string(i), "/p"));
    }
    EXPECT_FALSE(link.AppendTask("first", "51", "/p"));
    EXPECT_FALSE(link.AppendTask("second", "52", "/p"));
    EXPECT_EQ(log_.Count("dropped"), 0) << "the appending thread wrote a line";
    Step(link);
    EXPECT_EQ(log_.Count("---- Gift task\xe3\x80\x90" "first\xe3\x80\x91" "dropped: 50 tasks wait ----"), 1);
    EXPECT_FALSE(link.AppendTask("third", "53", "/p"));
    Step(link);  // a drop since the last poll: the streak goes on
    EXPECT_EQ(log_.Count("dropped"), 1) << log_.Text();
    Step(link);  // none since: the streak ends with its count
    EXPECT_EQ(log_.Count("---- Gift tasks dropped in a row: 3 ----"), 1) << log_.Text();
    Step(link);
    EXPECT_EQ(log_.Count("dropped"), 2) << "an ended streak is logged once";

    // A second streak, still running when the link ends, keeps its lines.
    EXPECT_FALSE(link.AppendTask("fourth", "54", "/p"));
    EXPECT_FALSE(link.AppendTask("fifth", "55", "/p"));
  }
  EXPECT_EQ(log_.Count("fourth\xe3\x80\x91" "dropped: 50 tasks wait"), 1) << log_.Text();
  EXPECT_EQ(log_.Count("---- Gift tasks dropped in a row: 2 ----"), 1) << log_.Text();
  EXPECT_EQ(log_.Count("dropped"), 4) << log_.Text();
}

TEST_F(GiftPlayerLinkTest, SilentPlayerCountsAsMissingAndTheTaskIsNotSentTwice) {
  RecordingPlayer player(options_.socket_path, {}, /*answer=*/false);
  GiftPlayerLink link(options_);
  auto start = std::chrono::steady_clock::now();
  ASSERT_TRUE(link.AppendTask("rose", "1", "/c/rose.webp"));
  ASSERT_TRUE(WaitUntil([&] { return log_.Count("Find Gift player failed") == 1; }));
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(900));
  EXPECT_EQ(link.WaitingTasks(), 0u);
  EXPECT_EQ(player.Names(), std::vector<std::string>{"rose"});
}

TEST_F(GiftPlayerLinkTest, StoppingWaitsForARunningStep) {
  RecordingPlayer player(options_.socket_path, std::chrono::milliseconds(400));
  auto link = std::make_unique<GiftPlayerLink>(options_);
  ASSERT_TRUE(link->AppendTask("rose", "1", "/c/rose.webp"));
  ASSERT_TRUE(WaitUntil([&] { return player.Names().size() == 1; }));
  link.reset();  // while the step waits for the slow answer
  EXPECT_EQ(log_.Count("rose\xe3\x80\x91" "done"), 1) << "the step had not finished";
}

TEST_F(GiftPlayerLinkTest, StartsItsPlayerAndStopsOnlyThatOne) {
  options_.program = WritePlayerProgram(true);
  // Another client's player of the same program, which must survive.
  pid_t other = 0;
  ASSERT_TRUE(nos::StartProcess({options_.program, dir_.path() + "other", "1"}, &other));
  auto link = std::make_unique<GiftPlayerLink>(options_);
  ASSERT_TRUE(WaitUntil([&] { return link->player_pid() > 0 && StartTimesNs().size() == 2; }));
  pid_t own = link->player_pid();
  std::string args = talvo_test::ReadFile(dir_.path() + "starts");
  EXPECT_NE(args.find(" " + options_.socket_path + " " + std::to_string(::getpid())),
            std::string::npos) << args;
  link.reset();
  EXPECT_TRUE(WaitUntil([&] { return !ProcessRuns(own); }, std::chrono::seconds(3)));
  EXPECT_TRUE(ProcessRuns(other)) << "a player this link did not start was stopped";
  ::kill(other, SIGTERM);
}

TEST_F(GiftPlayerLinkTest, DeadPlayerIsRestartedNoSoonerThanTheInterval) {
  options_.program = WritePlayerProgram(false);
  options_.restart_interval = std::chrono::milliseconds(300);
  auto created = std::chrono::steady_clock::now();
  GiftPlayerLink link(options_);
  ASSERT_TRUE(link.AppendTask("rose", "1", "/c/rose.webp"));
  ASSERT_TRUE(WaitUntil([&] { return StartTimesNs().size() >= 3; }));
  // Starts noted so far can be no more than one at once and one per interval since.
  size_t starts = StartTimesNs().size();
  auto elapsed = std::chrono::steady_clock::now() - created;
  EXPECT_LE(starts, 1 + static_cast<size_t>(elapsed / options_.restart_interval)) << starts;
  EXPECT_EQ(link.WaitingTasks(), 1u);
}

}  // namespace
