// The run-time settings every program of the sanitizer build gets (sanitizer_defaults.cpp), on a
// program that ends as one of ours once did: the leak check at exit must run, find no leak in
// what only dynamic TLS holds, and still find a real one.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "file_util.h"
#include "scoped_temp_dir.h"

namespace {

struct ExitRun {
  int exit_code = -1;
  std::string output;  // standard output
  std::string report;  // what the sanitizers wrote
};

// The program with the build's settings, its reports going to a folder of the test's own (the
// build's report folder must stay empty).
ExitRun RunExit(const std::vector<std::string>& args) {
  ScopedTempDir dir;
  const std::string out = dir.path() + "out.txt";
  const std::string program = TALVO_BIN_DIR "/lsan_dtls_exit";
  std::vector<std::string> argv_s{program, TALVO_BIN_DIR "/liblsan_dtls_module.so"};
  argv_s.insert(argv_s.end(), args.begin(), args.end());
  const pid_t pid = ::fork();
  if (pid == 0) {
    std::FILE* file = std::fopen(out.c_str(), "w");
    if (file) ::dup2(::fileno(file), STDOUT_FILENO);
    ::setenv("ASAN_OPTIONS", ("log_path=" + dir.path() + "report").c_str(), 1);
    std::vector<char*> argv;
    for (std::string& a : argv_s) argv.push_back(a.data());
    argv.push_back(nullptr);
    ::execv(program.c_str(), argv.data());
    ::_exit(127);
  }
  ExitRun run;
  int status = 0;
  if (pid > 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status)) run.exit_code = WEXITSTATUS(status);
  run.output = talvo_test::ReadFile(out);
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    if (entry.path().filename().string().rfind("report", 0) == 0) run.report += talvo_test::ReadFile(entry.path());
  }
  return run;
}

// clang 14's run-time read the bounds of such a TLS block from the allocator's chunk header in
// front of it (taking it for glibc 2.19's), and its leak check crashed scanning from near zero.
TEST(SanitizerSettingsTest, TheLeakCheckAtExitScansDynamicTlsWithoutCrashingAndStillFindsLeaks) {
  struct Case {
    const char* what;
    std::vector<std::string> args;
    bool leaks;
  };
  for (const Case& c : {Case{"nothing leaked", {}, false}, Case{"one block leaked", {"leak"}, true}}) {
    SCOPED_TRACE(c.what);
    const ExitRun run = RunExit(c.args);
    ASSERT_NE(run.output.find("dtls page offset 0x10\n"), std::string::npos)
        << "the TLS block did not land where the fault lies: " << run.output;
    EXPECT_EQ(run.report.find("Tracer caught signal"), std::string::npos) << run.report;
    EXPECT_EQ(run.report.find("fatal error"), std::string::npos) << run.report;
    if (c.leaks) {
      EXPECT_NE(run.exit_code, 0);
      EXPECT_NE(run.report.find("Direct leak of 77 byte(s) in 1 object(s)"), std::string::npos) << run.report;
      EXPECT_EQ(run.report.find("100 byte(s)"), std::string::npos) << "what the TLS block holds is no leak\n"
                                                                   << run.report;
    } else {
      EXPECT_EQ(run.exit_code, 0) << run.report;
      EXPECT_EQ(run.report, "") << "what the TLS block holds is no leak";
    }
  }
}

}  // namespace
