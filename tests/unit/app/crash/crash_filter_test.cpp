#include "app/crash/crash_filter.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "scoped_temp_dir.h"
#include "unit/app/crash/minidump_reader.h"

namespace fs = std::filesystem;
namespace md = talvo_test::md;

namespace {

struct ChildEnd {
  int signal = 0;       // the signal that ended the crashing process
  int relaunches = 0;   // processes it left behind (the relaunched program)
};

class CrashFilterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Orphans of the crashing child become ours, so the test can wait for a relaunch
    // instead of guessing how long it takes.
    prctl(PR_SET_CHILD_SUBREAPER, 1);
  }

  crash::CrashFilterSettings Settings() const {
    crash::CrashFilterSettings s;
    s.dump_dir = dump_dir_;
    s.executable = (fs::read_symlink("/proc/self/exe").parent_path() / "crash_relaunch_probe").string();
    s.relaunch_prefix = " /AppCrash:" + dump_dir_;
    s.relaunch_suffix = " ";
    return s;
  }

  // Runs `crash` in a child that installed the filter (after `prepare`), then waits for the
  // child and for everything it started.
  ChildEnd RunCrash(const crash::CrashFilterSettings& settings, const std::function<void()>& prepare,
                    const std::function<void()>& crash) {
    pid_t pid = fork();
    if (pid == 0) {
      setenv("TALVO_PROBE_OUT", probe_out_.c_str(), 1);
      prepare();
      if (!crash::InstallCrashFilter(settings)) _exit(3);
      open("/proc/self/stat", O_RDONLY);  // an inherited descriptor, like a held lock file
      crash();
      _exit(4);
    }
    child_pid_ = pid;
    ChildEnd end;
    int status = 0;
    waitpid(pid, &status, 0);
    if (WIFSIGNALED(status)) end.signal = WTERMSIG(status);
    while (waitpid(-1, &status, 0) > 0) ++end.relaunches;
    return end;
  }

  std::vector<fs::path> Dumps() const {
    std::vector<fs::path> dumps;
    if (!fs::exists(dump_dir_)) return dumps;
    for (const auto& e : fs::directory_iterator(dump_dir_)) dumps.push_back(e.path());
    return dumps;
  }

  std::vector<std::string> ProbeLines() const {
    std::vector<std::string> lines;
    std::ifstream in(probe_out_);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }

  ScopedTempDir root_;
  const std::string dump_dir_ = root_.path() + "dumps/";
  const std::string probe_out_ = root_.path() + "probe.txt";
  pid_t child_pid_ = 0;
};

// A real fault, also in the sanitizer build, where the undefined-behaviour check of the
// store would abort first. The pointer is read from a volatile, so no optimiser can prove
// the store undefined and drop it or the code around it.
__attribute__((noinline, no_sanitize("undefined"))) void NullWrite() {
  int* volatile target = nullptr;
  *static_cast<volatile int*>(target) = 1;
}

TEST_F(CrashFilterTest, SegfaultWritesOneMiniDumpAndRelaunchesWithItsPath) {
  ChildEnd end = RunCrash(Settings(), [] {}, NullWrite);
  EXPECT_EQ(end.signal, SIGSEGV);
  EXPECT_EQ(end.relaunches, 1);

  auto dumps = Dumps();
  ASSERT_EQ(dumps.size(), 1u);
  const std::string name = dumps[0].filename().string();
  ASSERT_EQ(name.size(), 19u);
  EXPECT_EQ(name.substr(8, 1), "_");
  EXPECT_EQ(name.substr(15), ".dmp");

  auto dump = talvo_test::MiniDumpView::Load(dumps[0].string());
  ASSERT_TRUE(dump.valid());
  EXPECT_EQ(dump.Problems(), "");
  EXPECT_EQ(dump.U64(24), 0x50u) << "dump flags";
  EXPECT_EQ(dump.U32(dump.StreamRva(md::kMiscInfo) + md::kMiscProcessId),
            static_cast<uint32_t>(child_pid_));

  const uint32_t sys = dump.StreamRva(md::kSystemInfo);
  EXPECT_EQ(dump.U16(sys), 9u);  // AMD64
  EXPECT_EQ(dump.U32(sys + 20), 0x8201u);  // Linux
  EXPECT_NE(dump.String(dump.U32(sys + md::kSysCsdVersion)).find("Linux"), std::string::npos);

  const uint32_t exc = dump.StreamRva(6);
  const uint32_t crashed_tid = dump.U32(exc);
  EXPECT_EQ(crashed_tid, static_cast<uint32_t>(child_pid_));  // the main thread crashed
  EXPECT_EQ(dump.U32(exc + 8), static_cast<uint32_t>(SIGSEGV));
  EXPECT_EQ(dump.U64(exc + 24), 0u);  // the faulting address
  const uint32_t context_size = dump.U32(exc + 160);
  EXPECT_EQ(context_size, 1232u);
  const uint32_t context = dump.U32(exc + 164);
  EXPECT_EQ(dump.U32(context + 48) & 0x00100000u, 0x00100000u);

  const uint32_t threads = dump.StreamRva(3);
  ASSERT_GE(dump.U32(threads), 1u);
  EXPECT_EQ(dump.U32(threads + 4), crashed_tid);
  const uint64_t stack_start = dump.U64(threads + 4 + 24);
  const uint32_t stack_size = dump.U32(threads + 4 + 32);
  EXPECT_GT(stack_size, 0u);
  const uint64_t rsp = dump.U64(context + 152);
  EXPECT_GE(rsp, stack_start);
  EXPECT_LT(rsp, stack_start + stack_size);

  const uint32_t memory = dump.StreamRva(5);
  EXPECT_EQ(dump.U32(memory), 1u);
  EXPECT_EQ(dump.U64(memory + 4), stack_start);

  const std::string self = fs::read_symlink("/proc/self/exe").string();
  auto modules = dump.ModuleNames();
  EXPECT_NE(std::find(modules.begin(), modules.end(), self), modules.end());
  // Each module carries its build id, the one the file on disk has.
  const std::string build_id = talvo_test::ReadelfBuildId(self);
  if (!build_id.empty()) { EXPECT_EQ(dump.ModuleBuildIds()[self], build_id); }

  // An independent reader agrees: the crashed thread, its signal and where it stopped.
  const std::string lldb = talvo_test::LldbReport(dumps[0].string());
  if (!lldb.empty()) {
    EXPECT_NE(lldb.find("tid = " + std::to_string(crashed_tid)), std::string::npos) << lldb;
    EXPECT_NE(lldb.find("stop reason = signal SIGSEGV"), std::string::npos) << lldb;
    EXPECT_NE(lldb.find(self), std::string::npos) << lldb;
    // The top frame resolves into this test program, where the null write is.
    const size_t top = lldb.find("frame #0:");
    ASSERT_NE(top, std::string::npos) << lldb;
    const std::string frame = lldb.substr(top, lldb.find('\n', top) - top);
    EXPECT_NE(frame.find(fs::path(self).filename().string() + "`"), std::string::npos) << frame;
  }

  auto probe = ProbeLines();
  ASSERT_EQ(probe.size(), 7u);
  EXPECT_EQ(probe[0], "0") << "the relaunched program inherited open files";
  EXPECT_EQ(probe[1], "2");
  EXPECT_EQ(probe[2], " /AppCrash:" + dump_dir_ + name + " ");
  EXPECT_EQ(probe[3], "1");  // marked as a relaunch: waits for the old lock
  EXPECT_EQ(probe[4], "1");
}

// The handler runs with the fatal signals blocked and the crashed process may have ignored
// some; the relaunched program starts as a fresh one would, or its own crashes would be lost.
TEST_F(CrashFilterTest, RelaunchedProgramStartsWithNoBlockedOrIgnoredSignals) {
  ChildEnd end = RunCrash(
      Settings(),
      [] {
        signal(SIGPIPE, SIG_IGN);
        signal(SIGUSR1, SIG_IGN);
        sigset_t set;
        sigemptyset(&set);
        sigaddset(&set, SIGUSR2);
        sigaddset(&set, SIGTERM);
        sigprocmask(SIG_BLOCK, &set, nullptr);
      },
      NullWrite);
  EXPECT_EQ(end.signal, SIGSEGV);
  ASSERT_EQ(end.relaunches, 1);
  auto probe = ProbeLines();
  ASSERT_EQ(probe.size(), 7u);
  EXPECT_EQ(probe[5], "0000000000000000") << "blocked signals (SigBlk)";
  EXPECT_EQ(probe[6], "0000000000000000") << "ignored signals (SigIgn)";
}

TEST_F(CrashFilterTest, EveryFatalSignalDumpsAndEndsWithThatSignal) {
  struct Case {
    int signal;
    void (*crash)();
  } cases[] = {
      {SIGABRT, [] { std::abort(); }},
      {SIGILL, [] { __builtin_trap(); }},
      {SIGFPE, [] { raise(SIGFPE); }},
      {SIGBUS, [] { raise(SIGBUS); }},
  };
  auto settings = Settings();
  settings.executable.clear();
  for (const Case& c : cases) {
    fs::remove_all(dump_dir_);
    ChildEnd end = RunCrash(settings, [] {}, c.crash);
    EXPECT_EQ(end.signal, c.signal);
    EXPECT_EQ(end.relaunches, 0);
    auto dumps = Dumps();
    ASSERT_EQ(dumps.size(), 1u) << c.signal;
    auto dump = talvo_test::MiniDumpView::Load(dumps[0].string());
    EXPECT_EQ(dump.Problems(), "") << c.signal;
    EXPECT_EQ(dump.U32(dump.StreamRva(md::kException) + 8), static_cast<uint32_t>(c.signal));
  }
}

TEST_F(CrashFilterTest, CrashRelaunchThatCrashesEarlyIsNotRelaunchedAgain) {
  struct Case {
    bool crash_relaunch;
    bool loop_ran;
    int startup_window;
    int relaunches;
  } cases[] = {
      {false, false, 10, 1},  // a first crash, even at start-up, relaunches once
      {true, false, 0, 0},    // the relaunched copy crashed before its UI loop ran
      {true, true, 10, 0},    // ... or within its first seconds
      {true, true, 0, 1},     // a relaunched copy that ran fine is relaunched again
  };
  for (const Case& c : cases) {
    fs::remove(probe_out_);
    auto settings = Settings();
    settings.startup_window_seconds = c.startup_window;
    ChildEnd end = RunCrash(
        settings, [&] { if (c.crash_relaunch) setenv("TALVO_CRASH_RELAUNCH", "1", 1); },
        [&] {
          if (c.loop_ran) crash::MarkUiLoopRunning();
          NullWrite();
        });
    EXPECT_EQ(end.signal, SIGSEGV);
    EXPECT_EQ(end.relaunches, c.relaunches)
        << c.crash_relaunch << c.loop_ran << c.startup_window;
    EXPECT_EQ(Dumps().empty(), false);
  }
}

// Recurses until the stack runs out, on purpose.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winfinite-recursion"
int Overflow(int depth) {
  volatile char frame[1024];
  frame[0] = static_cast<char>(depth);
  return Overflow(depth + 1) + frame[0];
}
#pragma GCC diagnostic pop

TEST_F(CrashFilterTest, StackOverflowOnAWorkerThreadWithItsOwnSignalStackStillDumps) {
  auto settings = Settings();
  settings.executable.clear();
  ChildEnd end = RunCrash(settings, [] {}, [] {
    std::thread worker([] {
      crash::InstallThreadSignalStack();
      Overflow(0);
    });
    worker.join();
  });
  EXPECT_EQ(end.signal, SIGSEGV);
  auto dumps = Dumps();
  ASSERT_EQ(dumps.size(), 1u);
  auto dump = talvo_test::MiniDumpView::Load(dumps[0].string());
  EXPECT_EQ(dump.Problems(), "");
  EXPECT_NE(dump.U32(dump.StreamRva(6)), static_cast<uint32_t>(child_pid_)) << "the worker crashed";
  EXPECT_GE(dump.U32(dump.StreamRva(3)), 2u);  // the main thread and the worker
}

TEST_F(CrashFilterTest, DumpPathIsTheFolderAndTheLocalTimeName) {
  ASSERT_TRUE(crash::InstallCrashFilter(Settings()));
  const std::string path = crash::DumpPathFor(1796911389);
  EXPECT_EQ(path.substr(0, dump_dir_.size()), dump_dir_);
  EXPECT_EQ(path.size(), dump_dir_.size() + 19);
  EXPECT_TRUE(fs::is_directory(dump_dir_));
  // Leave the test binary as it was.
  for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) signal(sig, SIG_DFL);
}

}  // namespace
