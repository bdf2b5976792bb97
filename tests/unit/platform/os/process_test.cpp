/*
 * Runs the process helpers against real child processes and real files, and the command-line
 * splitter and the opener's refusals on plain strings. The fixture gives a test its own copy of
 * /bin/sleep, so lookups by path see the children that test started and no unrelated sleeper. A
 * start or a kill may take a moment to show in the process list, so the tests poll with WaitUntil
 * before they rely on it. The timing checks measure only the kill call itself, against the grace
 * period the helpers publish.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/base/path_util.h"
#include "platform/os/process.h"
#include "scoped_temp_dir.h"
#include "wait_until.h"

namespace {

using talvo_test::WaitUntil;

// Backslashes are literal unless a quote follows them. So a\\b keeps both, \" gives a plain quote,
// and the pair before the closing quote in "a\\" gives one backslash and still ends the quoted
// part. An empty pair of quotes is an argument of its own, and quotes inside a word join: x"y z"w
// is one argument.
TEST(SplitCommandLineTest, FollowsWindowsRules) {
  struct Case {
    std::string line;
    std::vector<std::string> args;
  } cases[] = {
      {"", {}},
      {"  a  b\tc ", {"a", "b", "c"}},
      {R"("C:\Program Files\x.exe" /a:1)", {R"(C:\Program Files\x.exe)", "/a:1"}},
      {R"(a\\b "" c)", {R"(a\\b)", "", "c"}},
      {R"(a\"b)", {R"(a"b)"}},
      {R"("a\\" b)", {R"(a\)", "b"}},
      {R"(x"y z"w)", {"xy zw"}},
  };
  for (const Case& c : cases) EXPECT_EQ(nos::SplitCommandLine(c.line), c.args) << c.line;
}

class ProcessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A private copy, so no other process on the machine shares its path.
    program_ = dir_.path() + "talvo-sleeper";
    std::filesystem::copy_file("/bin/sleep", program_);
    ::chmod(program_.c_str(), 0755);
  }
  ScopedTempDir dir_;
  std::string program_;
};

TEST_F(ProcessTest, StartFindAndKillByPath) {
  // Nothing runs from the copy yet: a lookup without a match gives 0, and a kill that finds
  // nothing reports false.
  EXPECT_EQ(nos::FindProcessIdByPath(program_), 0);
  EXPECT_FALSE(nos::KillProcessesByPath(program_));

  pid_t first = 0;
  pid_t second = 0;
  ASSERT_TRUE(nos::StartProcess({program_, "60"}, &first));
  ASSERT_TRUE(nos::StartProcess({program_, "60"}, &second));
  ASSERT_TRUE(WaitUntil([&] { return nos::FindProcessesByPath(program_).size() == 2; }));
  // With two matches the single lookup may return either one, so the test accepts both.
  pid_t found = nos::FindProcessIdByPath(program_);
  EXPECT_TRUE(found == first || found == second);

  EXPECT_TRUE(nos::KillProcessesByPath(program_));
  EXPECT_TRUE(WaitUntil([&] { return nos::FindProcessIdByPath(program_) == 0; }));
}

// A process that ignores SIGTERM gets SIGKILL once the grace is over; one that does not ends
// at once. A link to the program finds its processes too.
TEST_F(ProcessTest, KillAsksFirstAndForcesAfterTheGraceAndLinksAreResolved) {
  const std::string link = dir_.path() + "link-to-sleeper";
  std::filesystem::create_symlink(program_, link);
  // Ignored signals stay ignored across exec.
  ASSERT_TRUE(nos::StartProcess({"/bin/sh", "-c", "trap '' TERM; exec \"$0\" 60", program_}));
  // The path matches only once the shell has replaced itself with the sleeper, and by then the
  // trap is set. A kill sent earlier could meet a shell that still dies of SIGTERM.
  ASSERT_TRUE(WaitUntil([&] { return nos::FindProcessesByPath(link).size() == 1; }));
  auto start = std::chrono::steady_clock::now();
  EXPECT_TRUE(nos::KillProcessesByPath(link));
  // The call has to wait out the grace before it forces the end; 100 ms of slack is allowed.
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(nos::kKillGraceMs - 100));
  EXPECT_TRUE(WaitUntil([&] { return nos::FindProcessIdByPath(program_) == 0; }));

  ASSERT_TRUE(nos::StartProcess({program_, "60"}));
  ASSERT_TRUE(WaitUntil([&] { return nos::FindProcessIdByPath(program_) != 0; }));
  start = std::chrono::steady_clock::now();
  EXPECT_TRUE(nos::KillProcessesByPath(program_));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(nos::kKillGraceMs));
  EXPECT_TRUE(WaitUntil([&] { return nos::FindProcessIdByPath(program_) == 0; }));
}

TEST_F(ProcessTest, OnlyAnExecutableFileOtherThanThisProgramCounts) {
  const std::string plain = dir_.path() + "plain.txt";
  std::ofstream(plain) << "x";
  // The resolved path of the running test binary. The cases name it three ways, directly, through
  // a link and as /proc/self/exe, so comparing the path text alone would not be enough.
  const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
  const std::string self_link = dir_.path() + "self-link";
  std::filesystem::create_symlink(self, self_link);
  const struct {
    std::string path;
    bool other;
  } cases[] = {
      {program_, true}, {"", false}, {dir_.path(), false}, {dir_.path() + "missing", false},
      {plain, false},   {self, false}, {self_link, false}, {"/proc/self/exe", false},
  };
  for (const auto& c : cases) EXPECT_EQ(nos::IsOtherExecutable(c.path), c.other) << c.path;
}

TEST_F(ProcessTest, FailuresToStartAreReported) {
  EXPECT_FALSE(nos::StartProcess({}));
  EXPECT_FALSE(nos::StartProcess({dir_.path() + "missing"}));
  EXPECT_FALSE(nos::StartProcess({"talvo-no-such-program-anywhere"}));
  std::string not_executable = dir_.path() + "plain.txt";
  std::ofstream(not_executable) << "x";
  ::chmod(not_executable.c_str(), 0755);  // executable bit, but no program inside
  // execvp would hand such a file to /bin/sh; here the start has to fail instead.
  EXPECT_FALSE(nos::StartProcess({not_executable}));
}

TEST_F(ProcessTest, ArgumentsAndEnvironmentReachTheProgramWithoutAShell) {
  std::string out = dir_.path() + "out.txt";
  // The argument holds shell syntax; it must arrive as plain text.
  std::string script = "printf '%s|%s' \"$1\" \"$TALVO_TEST_VALUE\" > " + out;
  // After -c and the script, "sh" becomes $0 and the odd text becomes $1.
  ASSERT_TRUE(nos::StartProcess({"/bin/sh", "-c", script, "sh", "a b;$(x) `y`"}, nullptr,
                                {"TALVO_TEST_VALUE=42"}));
  // The shell creates the file before printf fills it, so existence alone would prove nothing.
  ASSERT_TRUE(WaitUntil([&] { return nbase::GetFileSize(out).value_or(0) > 0; }));
  EXPECT_TRUE(WaitUntil([&] { return nbase::ReadFileToString(out).value_or("") == "a b;$(x) `y`|42"; }));
}

TEST(ShellOpenTest, RefusesOptionLikeTargets) {
  EXPECT_FALSE(nos::ShellOpen(""));
  EXPECT_FALSE(nos::ShellOpen("--help"));
}

}  // namespace
