// The real program, started headless: first window, shut-down order, single instance, the
// cef folder check, crash dump and crash relaunch, restart relaunch. Crashes come from outside
// (a signal) or from a test library preloaded into the program; the windows it shows are
// reported by the window probe (see talvo_launcher.h).
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/app/talvo_launcher.h"
#include "unit/app/crash/minidump_reader.h"

namespace fs = std::filesystem;

namespace {

using talvo_test::TalvoLauncher;

bool ExitedCleanly(int status) { return status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0; }
bool KilledBy(int status, int sig) { return status != -1 && WIFSIGNALED(status) && WTERMSIG(status) == sig; }

std::string CommandLineOf(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/cmdline");
  std::string s((std::istreambuf_iterator<char>(in)), {});
  for (char& c : s) if (c == '\0') c = '|';
  return s;
}

// Stops the program the way a desktop session does and checks the orderly way out.
void TerminateAndExpectOrderlyExit(TalvoLauncher& talvo, pid_t pid) {
  ASSERT_EQ(kill(pid, SIGTERM), 0);
  const int status = talvo.WaitExit(pid);
  EXPECT_TRUE(ExitedCleanly(status)) << status;
}

// Each line is in the output, after the one before it.
void ExpectLinesInOrder(const std::string& out, const std::vector<std::string>& lines) {
  size_t from = 0;
  for (const std::string& line : lines) {
    const size_t at = out.find(line, from);
    ASSERT_NE(at, std::string::npos) << "\"" << line << "\" missing or out of order in:\n" << out;
    from = at + line.size();
  }
}

const std::vector<std::string> kShutDownLines = {"MiscThread Cleanup", "DBThread Cleanup", "app exit"};

std::vector<std::string> Concat(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST(TalvoProgramTest, ShowsTheLoginWindowAndStopsInTheShutDownOrder) {
  TalvoLauncher talvo;
  const pid_t pid = talvo.Start();
  const auto login = talvo.WaitShown("LoginForm");
  ASSERT_TRUE(login) << talvo.Output();
  EXPECT_EQ(login->pid, pid);
  EXPECT_EQ(login->title, "登录");
  // Its log lines reach the output file while it runs, not only when it ends.
  EXPECT_TRUE(talvo_test::WaitUntil(
      [&] { return talvo.Output().find("LoginForm::InitWindow") != std::string::npos; }))
      << talvo.Output();
  // Nothing has gone to the network yet: the HTTP transport and its libcurl are not loaded.
  std::ifstream maps_file("/proc/" + std::to_string(pid) + "/maps");
  const std::string maps((std::istreambuf_iterator<char>(maps_file)), {});
  EXPECT_EQ(maps.find("libnim_tools_http"), std::string::npos);
  EXPECT_EQ(maps.find("libcurl"), std::string::npos);
  // Its pictures are PNGs that Qt reads itself: no image-format plugin was needed.
  EXPECT_EQ(maps.find("/imageformats/"), std::string::npos);
  TerminateAndExpectOrderlyExit(talvo, pid);

  ExpectLinesInOrder(talvo.Output(), Concat({"LoginForm::InitWindow"}, kShutDownLines));
  EXPECT_TRUE(talvo.Dumps().empty());
  EXPECT_EQ(talvo.ReapAll(), 0) << "without \"Restart\" nothing is started again";
}

TEST(TalvoProgramTest, ClosingTheLoginWindowEndsTheProgramInTheShutDownOrder) {
  TalvoLauncher talvo;
  // Closes the login window through the window system once it is shown, as the desktop does
  // when the user clicks the window's close box; no signal is sent.
  talvo.Preload("libtalvo_close_login_window.so");
  const pid_t pid = talvo.Start();
  const int status = talvo.WaitExit(pid);
  EXPECT_TRUE(ExitedCleanly(status)) << status << "\n" << talvo.Output();

  ExpectLinesInOrder(talvo.Output(),
                     Concat({"LoginForm::InitWindow", "LoginForm::OnClose"}, kShutDownLines));
  EXPECT_TRUE(talvo.Dumps().empty());
  EXPECT_EQ(talvo.ReapAll(), 0);
}

TEST(TalvoProgramTest, SecondCopyReturnsAtOnceAndLeavesTheFirstRunning) {
  TalvoLauncher talvo;
  const pid_t first = talvo.Start();
  ASSERT_TRUE(talvo.WaitShown("LoginForm")) << talvo.Output();

  // "At once" is: while the first still runs, without waiting for it. The bound is the
  // launcher's, not a few seconds: the instrumented build on a loaded machine took longer than 5 s
  // only to start.
  const pid_t second = talvo.Start();
  // On failure: -1 when it still ran at the bound, otherwise its wait status, and its log.
  const int second_status = talvo.WaitExit(second);
  EXPECT_TRUE(ExitedCleanly(second_status)) << second_status << "\n" << talvo.Output();
  EXPECT_FALSE(talvo.ShowedAWindow(second)) << "the second copy showed a window";
  EXPECT_EQ(kill(first, 0), 0);

  TerminateAndExpectOrderlyExit(talvo, first);
}

// One copy per data folder: a second copy with its own runtime folder, or with none, on the same
// data folder returns at once; a copy on another data folder runs beside the first, whatever
// runtime folder the two share.
TEST(TalvoProgramTest, OneCopyPerDataFolderWhateverTheRuntimeFolders) {
  TalvoLauncher talvo;
  const pid_t first = talvo.Start();
  ASSERT_TRUE(talvo.WaitShown("LoginForm")) << talvo.Output();
  const std::string runtime = talvo.root() + "/run";
  const std::string other_runtime = talvo.root() + "/run2";
  ASSERT_EQ(mkdir(other_runtime.c_str(), 0700), 0);

  for (const std::string& second_runtime : {other_runtime, std::string()}) {
    SCOPED_TRACE(second_runtime.empty() ? "no runtime folder" : second_runtime);
    talvo.SetEnv("XDG_RUNTIME_DIR", second_runtime);  // "" is no runtime folder
    const pid_t second = talvo.Start();
    const int status = talvo.WaitExit(second);
    EXPECT_TRUE(ExitedCleanly(status)) << status << "\n" << talvo.Output();
    EXPECT_FALSE(talvo.ShowedAWindow(second)) << "the second copy showed a window";
  }
  EXPECT_EQ(kill(first, 0), 0);

  const std::string other_data = talvo.root() + "/data2";
  ASSERT_EQ(mkdir(other_data.c_str(), 0700), 0);
  talvo.SetEnv("XDG_RUNTIME_DIR", runtime);
  talvo.SetEnv("XDG_DATA_HOME", other_data);
  const pid_t beside = talvo.Start();
  const auto shown = talvo.WaitShown("LoginForm", first);
  ASSERT_TRUE(shown) << talvo.Output();
  EXPECT_EQ(shown->pid, beside);
  TerminateAndExpectOrderlyExit(talvo, beside);
  TerminateAndExpectOrderlyExit(talvo, first);
}

TEST(TalvoProgramTest, WithoutACefFolderOnlyTheHintBoxShows) {
  for (bool file_named_cef : {false, true}) {
    TalvoLauncher talvo;
    // A copy of the program in a folder without the cef folder (or with a file by that name).
    const std::string dir = talvo.root() + "/bin";
    fs::create_directories(dir);
    fs::copy_file(TalvoLauncher::ProgramDir() + "/talvo", dir + "/talvo");
    if (file_named_cef) std::ofstream(dir + "/cef") << "not a folder";

    const pid_t pid = talvo.Start({}, dir + "/talvo");
    // The toolkit's plain box, a bare Qt message box shown before the toolkit starts.
    const auto box = talvo.WaitShown("QMessageBox");
    ASSERT_TRUE(box) << talvo.Output();
    EXPECT_EQ(box->pid, pid);
    EXPECT_EQ(box->title, "提示");
    EXPECT_EQ(box->text, "请解压Cef.rar压缩包");
    kill(pid, SIGKILL);
    talvo.WaitExit(pid);
    EXPECT_EQ(talvo.Output().find("LoginForm"), std::string::npos);
    EXPECT_EQ(talvo.Shown().size(), 1u);
  }
}

// No window system to reach is the machine's state, not a crash: a clear message and exit
// code 1, no dump and nothing started again.
TEST(TalvoProgramTest, WithoutADisplayItSaysSoAndEndsWithoutACrash) {
  struct Case {
    const char* display;  // null: unset
  } cases[] = {{nullptr}, {":4093"}};  // no display; a display nobody serves
  for (const Case& c : cases) {
    TalvoLauncher talvo;
    talvo.SetEnv("QT_QPA_PLATFORM", "xcb");
    if (c.display) talvo.SetEnv("DISPLAY", c.display);
    const pid_t pid = talvo.Start();
    const int status = talvo.WaitExit(pid);
    const std::string display = c.display ? c.display : "(unset)";
    ASSERT_NE(status, -1) << display;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << display << " " << status;
    EXPECT_NE(talvo.Output().find("no display could be reached"), std::string::npos)
        << display << "\n" << talvo.Output();
    EXPECT_TRUE(talvo.Dumps().empty()) << display;
    EXPECT_EQ(talvo.ReapAll(), 0) << display;
  }
}

std::string CrashBoxText(const std::string& dump_path) {
  // The item " /AppCrash:<path> " keeps the blank after the path, as every value does.
  return "程序崩溃了，崩溃日志(v4.1.7.0):" + dump_path + " ";
}

TEST(TalvoProgramTest, CrashInTheLoopWritesADumpAndTheRelaunchShowsTheCrashBox) {
  TalvoLauncher talvo;
  const pid_t first = talvo.Start();
  ASSERT_TRUE(talvo.WaitShown("LoginForm")) << talvo.Output();
  ASSERT_EQ(kill(first, SIGSEGV), 0);  // a crash while the UI loop runs
  EXPECT_TRUE(KilledBy(talvo.WaitExit(first), SIGSEGV));

  // The fresh copy waited for the crashed one's lock instead of being turned away.
  const auto box = talvo.WaitShown("MsgBox", first);
  ASSERT_TRUE(box) << talvo.Output();

  auto dumps = talvo.Dumps();
  ASSERT_EQ(dumps.size(), 1u);
  const std::string name = fs::path(dumps[0]).filename().string();
  EXPECT_EQ(name.size(), 19u);
  EXPECT_EQ(name.substr(15), ".dmp");
  EXPECT_EQ(box->title, "提示");
  EXPECT_EQ(box->text, CrashBoxText(dumps[0]));
  EXPECT_NE(CommandLineOf(box->pid).find("/AppCrash:"), std::string::npos);

  auto dump = talvo_test::MiniDumpView::Load(dumps[0]);
  ASSERT_TRUE(dump.valid());
  EXPECT_EQ(dump.Problems(), "");
  EXPECT_EQ(dump.U32(dump.StreamRva(talvo_test::md::kException) + 8), static_cast<uint32_t>(SIGSEGV));
  bool has_program = false;
  for (const std::string& module : dump.ModuleNames()) has_program |= module.ends_with("/talvo");
  EXPECT_TRUE(has_program);
  const std::string lldb = talvo_test::LldbReport(dumps[0]);
  if (!lldb.empty()) {
    EXPECT_NE(lldb.find("stop reason = signal SIGSEGV"), std::string::npos) << lldb;
  }

  // The crash box goes with the shut-down like any window.
  TerminateAndExpectOrderlyExit(talvo, box->pid);
  EXPECT_EQ(talvo.ReapAll(), 0);
}

// A relaunched copy that crashes once it has run past its start-up seconds is dumped and
// relaunched like the first: the handler's blocked signals do not reach the new copy.
TEST(TalvoProgramTest, ACrashOfTheRelaunchedCopyIsDumpedAndRelaunchedToo) {
  constexpr auto kStartUpWindow = std::chrono::seconds(10);  // the crash filter's default
  TalvoLauncher talvo;
  const pid_t first = talvo.Start();
  ASSERT_TRUE(talvo.WaitShown("LoginForm")) << talvo.Output();
  ASSERT_EQ(kill(first, SIGSEGV), 0);
  EXPECT_TRUE(KilledBy(talvo.WaitExit(first), SIGSEGV));
  const auto second = talvo.WaitShown("MsgBox", first);
  // The copy installed its crash filter, and started its start-up seconds, before its box
  // showed; counting from here, not from its exec, leaves out however long a loaded machine
  // took to get it that far.
  const auto second_seen = std::chrono::steady_clock::now();
  ASSERT_TRUE(second) << talvo.Output();
  ASSERT_EQ(talvo.Dumps().size(), 1u);
  const std::string first_dump = talvo.Dumps()[0];

  // Crashed from outside once its window shows and its start-up seconds have passed (so its
  // dump also gets a name of its own).
  ASSERT_TRUE(talvo_test::WaitUntil(
      [&] { return std::chrono::steady_clock::now() - second_seen > kStartUpWindow + std::chrono::milliseconds(500); },
      std::chrono::seconds(30)));
  ASSERT_EQ(kill(second->pid, SIGSEGV), 0);
  EXPECT_TRUE(KilledBy(talvo.WaitExit(second->pid), SIGSEGV)) << "the crash was not handled";

  const auto third = talvo.WaitShown("MsgBox", second->pid);
  ASSERT_TRUE(third) << talvo.Output();
  ASSERT_NE(third->pid, first);
  const auto dumps = talvo.Dumps();
  ASSERT_EQ(dumps.size(), 2u);
  const std::string second_dump = dumps[0] == first_dump ? dumps[1] : dumps[0];
  EXPECT_EQ(third->text, CrashBoxText(second_dump));
  auto dump = talvo_test::MiniDumpView::Load(second_dump);
  ASSERT_TRUE(dump.valid());
  EXPECT_EQ(dump.Problems(), "");
  EXPECT_EQ(dump.U32(dump.StreamRva(talvo_test::md::kException) + 8), static_cast<uint32_t>(SIGSEGV));

  TerminateAndExpectOrderlyExit(talvo, third->pid);
  EXPECT_EQ(talvo.ReapAll(), 0);
}

// A crash before the UI loop runs (a null write as the Qt application is made) is relaunched
// once; the relaunched copy crashes the same way, is dumped too, and starts nothing more.
TEST(TalvoProgramTest, CrashAtStartUpIsRelaunchedOnceAndNotAgain) {
  TalvoLauncher talvo;
  talvo.Preload("libtalvo_crash_probe.so");
  talvo.SetEnv("TALVO_PROBE_CRASH_AT", "app_start");
  const pid_t first = talvo.Start();
  EXPECT_TRUE(KilledBy(talvo.WaitExit(first), SIGSEGV));
  EXPECT_EQ(talvo.ReapAll(), 1);
  const auto dumps = talvo.Dumps();
  EXPECT_EQ(dumps.size(), 2u);
  EXPECT_EQ(talvo.Output().find("LoginForm"), std::string::npos);
  EXPECT_TRUE(talvo.Shown().empty());

  // An independent reader finds the main thread stopped in the null write.
  for (const std::string& path : dumps) {
    const std::string lldb = talvo_test::LldbReport(path);
    if (lldb.empty()) break;
    EXPECT_NE(lldb.find("stop reason = signal SIGSEGV"), std::string::npos) << lldb;
    EXPECT_NE(lldb.find("TalvoProbeCrashOnPurpose"), std::string::npos) << lldb;
  }
  if (!dumps.empty()) {
    auto dump = talvo_test::MiniDumpView::Load(dumps[0]);
    EXPECT_EQ(dump.Problems(), "");
  }
}

TEST(TalvoProgramTest, RestartRelaunchesWithTheAccountAndIsNotTurnedAwayByTheLock) {
  TalvoLauncher talvo;
  // "Restart" and "Account" as the logout road leaves them, here from the command line.
  const pid_t first = talvo.Start({" /Restart:true /Account:13800000000 "});
  ASSERT_TRUE(talvo.WaitShown("LoginForm")) << talvo.Output();
  TerminateAndExpectOrderlyExit(talvo, first);

  const auto relaunched = talvo.WaitShown("LoginForm", first);
  ASSERT_TRUE(relaunched) << talvo.Output();
  const pid_t second = relaunched->pid;
  const std::string cmdline = CommandLineOf(second);
  EXPECT_NE(cmdline.find(" /Account:13800000000 "), std::string::npos) << cmdline;
  EXPECT_EQ(cmdline.find("Restart"), std::string::npos) << cmdline;

  // The new copy holds the lock now: a third one is turned away.
  const pid_t third = talvo.Start();
  const int third_status = talvo.WaitExit(third);
  EXPECT_TRUE(ExitedCleanly(third_status)) << third_status << "\n" << talvo.Output();
  EXPECT_FALSE(talvo.ShowedAWindow(third));

  TerminateAndExpectOrderlyExit(talvo, second);
}

}  // namespace
