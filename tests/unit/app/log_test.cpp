#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/log/log.h"
#include "app/log/log_secrets.h"
#include "app/threads.h"
#include "platform/base/path_util.h"
#include "platform/base/string_util.h"
#include "registered_test_thread.h"
#include "run_unprivileged.h"
#include "scoped_env.h"
#include "scoped_temp_dir.h"
#include "wait_until.h"

namespace {

using talvo_test::WaitUntil;

constexpr char kBom[] = "\xEF\xBB\xBF";
constexpr size_t kPrefixLength = 26;  // "[2026-12-10 14:03:09 007] "

class LogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = dir_.path() + "account";
    LogFile::GetInstance()->Configure(nbase::UTF8ToWide(path_), kLogApp);
  }
  void TearDown() override { LogFile::GetInstance()->Configure(L"", 0); }

  std::string Contents() { return nbase::ReadFileToString(path_).value_or("<missing>"); }

  ScopedTempDir dir_;
  std::string path_;
};

TEST_F(LogTest, FillsPlaceholdersInOrder) {
  struct Case {
    std::wstring format;
    std::vector<std::string> args;
    std::string expected;
  } cases[] = {
      {L"a {0} b {1}", {"x", "5"}, "a x b 5"},
      {L"a {0} b {1}", {"x"}, "a x b {1}"},
      {L"plain text", {}, "plain text"},
      {L"{0}{1}{2}{3}{4}{5}{6}{7}{8}{9}{10}", {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k"},
       "abcdefghijk"},
      {L"no slot", {"kept"}, "no slot kept"},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(nbase::DeleteFilePath(path_));
    {
      LogMessage message;
      message.VLog(kLogApp, c.format);
      for (const std::string& arg : c.args) message << arg;
    }
    std::string contents = Contents();
    ASSERT_GE(contents.size(), 3 + kPrefixLength) << contents;
    EXPECT_EQ(contents.substr(3 + kPrefixLength), c.expected + "\r\n");
  }
}

TEST_F(LogTest, WritesTimePrefixAndMixedArguments) {
  QLOG_APP(L"Reward ret = {0} response_code = {1} reply = {2}") << true << 200 << L"宝石";
  std::string contents = Contents();
  ASSERT_EQ(contents.substr(0, 3), kBom);
  std::string line = contents.substr(3);
  // [yyyy-mm-dd hh:mm:ss mmm]
  ASSERT_GE(line.size(), kPrefixLength);
  EXPECT_EQ(line[0], '[');
  EXPECT_EQ(line[5], '-');
  EXPECT_EQ(line[11], ' ');
  EXPECT_EQ(line[20], ' ');
  EXPECT_EQ(line.substr(24, 2), "] ");
  EXPECT_EQ(line.substr(kPrefixLength), "Reward ret = 1 response_code = 200 reply = 宝石\r\n");
}

TEST_F(LogTest, FiltersByLevelAndMarksOnlyNewFiles) {
  QLOG_PRO(L"verbose");
  EXPECT_FALSE(nbase::FilePathIsExist(path_, false));
  QLOG_ERR(L"error");
  QLOG_WAR(L"warning");
  QLOG_APP(L"app");
  std::string contents = Contents();
  EXPECT_EQ(contents.find(kBom), 0u);
  EXPECT_EQ(contents.find(kBom, 1), std::string::npos);
  EXPECT_NE(contents.find("error\r\n"), std::string::npos);
  EXPECT_NE(contents.find("warning\r\n"), std::string::npos);
  EXPECT_NE(contents.find("app\r\n"), std::string::npos);
  EXPECT_EQ(contents.find("verbose"), std::string::npos);
}

TEST_F(LogTest, WithoutFileLinesGoToStandardOutputOnly) {
  LogFile::GetInstance()->Configure(L"", kLogVerbose);
  testing::internal::CaptureStdout();
  QLOG_APP(L"before login {0}") << 7;
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("before login 7\r\n"), std::string::npos);
  EXPECT_FALSE(nbase::FilePathIsExist(path_, false));
}

// Standard output that is a pipe (or a file) is fully buffered by the C library; each line
// must still reach the reader as it is logged, whole, not when a buffer fills or at exit.
TEST_F(LogTest, LinesReachAPipeOnStandardOutputAsTheyAreLogged) {
  std::fflush(stdout);
  const int saved_stdout = ::dup(STDOUT_FILENO);
  int pipe_fds[2];
  ASSERT_EQ(::pipe2(pipe_fds, O_CLOEXEC), 0);
  ASSERT_GE(::dup2(pipe_fds[1], STDOUT_FILENO), 0);
  ::close(pipe_fds[1]);
  std::setvbuf(stdout, nullptr, _IOFBF, BUFSIZ);  // as for any pipe, even under a terminal

  std::string received;
  auto receive_line = [&](const std::string& text) {
    return WaitUntil([&] {
      pollfd ready{pipe_fds[0], POLLIN, 0};
      char buffer[4096];
      while (::poll(&ready, 1, 0) > 0) {
        const ssize_t n = ::read(pipe_fds[0], buffer, sizeof buffer);
        if (n <= 0) break;
        received.append(buffer, static_cast<size_t>(n));
      }
      return received.find(text + "\r\n") != std::string::npos;
    }, std::chrono::seconds(5));
  };
  QLOG_APP(L"first line through a pipe {0}") << 1;
  const bool first = receive_line("first line through a pipe 1");
  QLOG_ERR(L"second line through a pipe");
  const bool second = receive_line("second line through a pipe");

  std::fflush(stdout);
  ::dup2(saved_stdout, STDOUT_FILENO);
  ::close(saved_stdout);
  ::close(pipe_fds[0]);
  EXPECT_TRUE(first) << received;
  EXPECT_TRUE(second) << received;
  EXPECT_EQ(received.find("first line through a pipe 1"), kPrefixLength) << received;
}

TEST_F(LogTest, TrimKeepsLastPartOnlyAboveThreshold) {
  auto write_file = [&](uint64_t size) {
    std::ofstream out(path_, std::ios::binary | std::ios::trunc);
    for (uint64_t i = 0; i < size; ++i) out.put(static_cast<char>('a' + i % 26));
  };
  write_file(LogFile::kTrimThresholdBytes);
  LogFile::GetInstance()->Trim();
  EXPECT_EQ(nbase::GetFileSize(path_).value_or(0), LogFile::kTrimThresholdBytes);

  write_file(LogFile::kTrimThresholdBytes + 1);
  LogFile::GetInstance()->Trim();
  std::string contents = Contents();
  ASSERT_EQ(contents.size(), LogFile::kTrimKeepBytes);
  uint64_t cut = LogFile::kTrimThresholdBytes + 1 - LogFile::kTrimKeepBytes;
  EXPECT_EQ(contents[0], static_cast<char>('a' + cut % 26));
  EXPECT_FALSE(nbase::FilePathIsExist(path_ + ".old", false));

  // Later lines are appended without a second byte-order mark.
  QLOG_APP(L"after trim");
  EXPECT_EQ(Contents().find(kBom), std::string::npos);
}

TEST_F(LogTest, TrimThatCannotWriteItsCopyLeavesTheLogWhole) {
  {
    std::ofstream out(path_, std::ios::binary);
    out << std::string(LogFile::kTrimThresholdBytes + 1, 'x');
  }
  ASSERT_TRUE(nbase::CreateDirectories(path_ + ".old"));  // the copy cannot be made
  LogFile::GetInstance()->Trim();
  EXPECT_EQ(nbase::GetFileSize(path_).value_or(0), LogFile::kTrimThresholdBytes + 1);
  QLOG_APP(L"still written");
  EXPECT_NE(Contents().find("still written\r\n"), std::string::npos);
}

// Lines from several threads, written while the log is being cut, stay whole and all arrive.
TEST_F(LogTest, ConcurrentLinesStayWholeWhileTrimming) {
  {
    const std::string filler = std::string(98, 'f') + "\r\n";
    std::ofstream out(path_, std::ios::binary);
    for (uint64_t size = 0; size <= LogFile::kTrimThresholdBytes; size += filler.size()) out << filler;
  }
  constexpr int kThreads = 4;
  constexpr int kLines = 300;
  testing::internal::CaptureStdout();  // every line is echoed there too
  std::vector<std::thread> writers;
  for (int t = 0; t < kThreads; ++t) {
    writers.emplace_back([t] {
      for (int i = 0; i < kLines; ++i) QLOG_APP(L"writer {0} line {1} end") << t << i;
    });
  }
  std::thread trimmer([] { LogFile::GetInstance()->Trim(); });
  for (std::thread& writer : writers) writer.join();
  trimmer.join();
  testing::internal::GetCapturedStdout();

  const std::string contents = Contents();
  EXPECT_LT(contents.size(), LogFile::kTrimThresholdBytes);  // the cut happened
  std::set<std::string> seen;
  size_t start = 0;
  bool first = true;
  for (size_t end; (end = contents.find("\r\n", start)) != std::string::npos; start = end + 2) {
    const std::string line = contents.substr(start, end - start);
    const bool was_first = std::exchange(first, false);
    if (line.find_first_not_of('f') == std::string::npos) continue;
    if (was_first && line.find("writer ") == std::string::npos) continue;  // cut mid-line
    ASSERT_GE(line.size(), kPrefixLength) << line;
    const std::string text = line.substr(kPrefixLength);
    ASSERT_TRUE(text.starts_with("writer ") && text.ends_with(" end")) << line;
    EXPECT_TRUE(seen.insert(text).second) << line;
  }
  EXPECT_EQ(start, contents.size());  // nothing after the last line break
  EXPECT_EQ(seen.size(), static_cast<size_t>(kThreads * kLines));
}

// The writer never pairs one configuration's path with another's level: while the log is
// switched between a quiet file (errors only) and a loud one, app lines never reach the quiet
// file.
TEST_F(LogTest, PathAndLevelChangeTogether) {
  const std::wstring quiet = nbase::UTF8ToWide(dir_.path() + "quiet");
  const std::wstring loud = nbase::UTF8ToWide(path_);
  constexpr int kWriters = 3;
  std::atomic<bool> stop{false};
  std::atomic<int> lines{0};
  testing::internal::CaptureStdout();
  std::vector<std::thread> writers;
  for (int t = 0; t < kWriters; ++t) {
    writers.emplace_back([&] {
      while (!stop) {
        QLOG_APP(L"app line");
        ++lines;
      }
    });
  }
  ASSERT_TRUE(WaitUntil([&] { return lines >= kWriters; }));
  // Switch for as long as it takes the writers to write a few thousand lines (bounded).
  const int target = lines + 3000;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (lines < target && std::chrono::steady_clock::now() < deadline) {
    LogFile::GetInstance()->Configure(quiet, kLogError);
    LogFile::GetInstance()->Configure(loud, kLogApp);
  }
  stop = true;
  for (std::thread& writer : writers) writer.join();
  testing::internal::GetCapturedStdout();
  EXPECT_GE(lines, target);  // the switching overlapped with that much writing
  EXPECT_FALSE(nbase::FilePathIsExist(nbase::WideToUTF8(quiet), false));
}

TEST_F(LogTest, TrimTaskRunsOnTheMiscThread) {
  {
    std::ofstream out(path_, std::ios::binary);
    out << std::string(LogFile::kTrimThresholdBytes + 100, 'x');
  }
  RegisteredTestThread misc(kThreadGlobalMisc);
  ASSERT_TRUE(misc.Start());
  ASSERT_TRUE(PostTask(kThreadGlobalMisc, TrimAppLogTask));
  EXPECT_TRUE(WaitUntil([&] { return nbase::GetFileSize(path_) == LogFile::kTrimKeepBytes; }));
}

TEST_F(LogTest, TrimOfMissingLogDoesNothing) {
  LogFile::GetInstance()->Trim();
  EXPECT_FALSE(nbase::FilePathIsExist(path_, false));
}

class InitAppLogTest : public ::testing::Test {
 protected:
  // Values other tests remembered as secrets would be masked here too.
  void SetUp() override { ForgetLogSecretsForTesting(); }
  void TearDown() override {
    LogFile::GetInstance()->Configure(L"", 0);
    LogFile::GetInstance()->HideAccount("");
    ForgetLogSecretsForTesting();
  }
  ScopedTempDir dir_;
  ScopedEnv data_home_{"XDG_DATA_HOME", dir_.path().c_str()};
};

TEST_F(InitAppLogTest, CreatesFolderAndWritesPerAccountFile) {
  InitAppLog("acc123", 3);
  EXPECT_EQ(LogFile::GetInstance()->GetLogLevel(), 3);
  QLOG_PRO(L"verbose line");
  std::string expected = dir_.path() + "ZiDedaVevu/TALVO/acc123";
  EXPECT_EQ(nbase::WideToUTF8(LogFile::GetInstance()->GetLogFile()), expected);
  std::string contents = nbase::ReadFileToString(expected).value_or("");
  EXPECT_NE(contents.find("verbose line"), std::string::npos);
}

TEST_F(InitAppLogTest, UncreatableFolderOrBadAccountLeavesFileUnset) {
  // A file where the application-data folder should be: the log folder cannot be made.
  std::ofstream(dir_.path() + "ZiDedaVevu") << "x";
  testing::internal::CaptureStdout();
  InitAppLog("acc123", 2);
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("cannot create log folder"), std::string::npos);
  EXPECT_EQ(LogFile::GetInstance()->GetLogFile(), L"");
  QLOG_APP(L"still fine");

  for (const char* account : {"", "..", "a/b"}) {
    InitAppLog(account, 2);
    EXPECT_EQ(LogFile::GetInstance()->GetLogFile(), L"") << account;
  }
}

// The account is the session token: no line shows it, wherever it stands, on standard output
// or in the file; the account that logs in later is the one hidden.
TEST_F(InitAppLogTest, TheAccountAppearsInNoLineOnlyItsMaskedForm) {
  const std::string first = "ca676c549fb438ee19dae41c09facb7d";
  const std::string second = "0123456789abcdef0123456789abcdef";
  const struct {
    std::string account;
    std::string text;  // logged as the line's argument
    std::string shown;
  } cases[] = {
      {first, first, "ca6******b7d"},
      {first, "/data/ZiDedaVevu/" + first + "/res/", "/data/ZiDedaVevu/ca6******b7d/res/"},
      {first, first + first + "-" + first, "ca6******b7dca6******b7d-ca6******b7d"},
      {first, "CA676C549FB438EE19DAE41C09FACB7D", "CA676C549FB438EE19DAE41C09FACB7D"},
      {second, first + " " + second, first + " 012******def"},
      {"tokenabc", "x tokenabc x", "x ****** x"},
      {"acc1234", "acc1234", "acc1234"},  // too short to hide: it could be ordinary text
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    InitAppLog(c.account, 2);
    testing::internal::CaptureStdout();
    QLOG_APP(L"path {0} end") << c.text;
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("] path " + c.shown + " end"), std::string::npos) << out;
    const std::string contents =
        nbase::ReadFileToString(nbase::WideToUTF8(LogFile::GetInstance()->GetLogFile()))
            .value_or("");
    EXPECT_NE(contents.find("] path " + c.shown + " end\r\n"), std::string::npos);
  }
}

// A value the program knows to be secret reaches neither standard output nor the file, in any
// line, whoever logs it.
TEST_F(InitAppLogTest, RememberedSecretsReachNeitherStandardOutputNorTheFile) {
  InitAppLog("acc123", 2);
  const std::string other = "0123456789abcdef0123456789abcdef";
  // Learned from a reply logged through the name rule, then seen in a line without names.
  QLOG_APP(L"GetRuzeRazoInfo reply = {0}")
      << MaskSecretsInReply(R"({"code":"8000","result":{"host_token":")" + other +
                            R"(","password":"8888"}})");
  testing::internal::CaptureStdout();
  QLOG_APP(L"custom message from {0}: room password now {1}") << other << "8888";
  const std::string out = testing::internal::GetCapturedStdout();
  const std::string contents =
      nbase::ReadFileToString(nbase::WideToUTF8(LogFile::GetInstance()->GetLogFile())).value_or("");
  for (const std::string& text : {out, contents}) {
    EXPECT_EQ(text.find(other), std::string::npos) << text;
    EXPECT_EQ(text.find("8888"), std::string::npos) << text;
    EXPECT_NE(text.find("custom message from 012******def: room password now ******"),
              std::string::npos)
        << text;
  }
}

// Run as an ordinary user, since the superuser writes into any folder.
TEST_F(InitAppLogTest, ReadOnlyFoldersLoseLinesButNeverStopTheProgram) {
  const std::string app_dir = dir_.path() + "ZiDedaVevu/";
  ASSERT_TRUE(nbase::CreateDirectories(app_dir + "TALVO/"));
  talvo_test::RunUnprivileged(dir_.path(), [&] {
    // The log folder is there but takes no file: lines are dropped.
    ASSERT_EQ(::chmod((app_dir + "TALVO/").c_str(), 0500), 0);
    InitAppLog("acc1", kLogApp);
    EXPECT_EQ(nbase::WideToUTF8(LogFile::GetInstance()->GetLogFile()), app_dir + "TALVO/acc1");
    testing::internal::CaptureStdout();
    QLOG_APP(L"dropped line");
    LogFile::GetInstance()->Trim();
    EXPECT_NE(testing::internal::GetCapturedStdout().find("dropped line"), std::string::npos);
    EXPECT_FALSE(nbase::FilePathIsExist(app_dir + "TALVO/acc1", false));

    // The log folder cannot be made: the reason is logged and the file stays unset.
    ASSERT_EQ(::chmod((app_dir + "TALVO/").c_str(), 0700), 0);
    ASSERT_EQ(::rmdir((app_dir + "TALVO").c_str()), 0);
    ASSERT_EQ(::chmod(app_dir.c_str(), 0500), 0);
    testing::internal::CaptureStdout();
    InitAppLog("acc1", kLogApp);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("cannot create log folder"),
              std::string::npos);
    EXPECT_EQ(LogFile::GetInstance()->GetLogFile(), L"");
  });
}

}  // namespace
