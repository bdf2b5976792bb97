// Log lines written per second: each line is formatted, echoed to standard output (sent to
// /dev/null here) and appended to the account's log file with an open, write and close. The
// baseline, measured in the same run, appends a finished line of the same length with a bare
// open, write and close, so the ratio is what formatting, the echo and the lock cost on top.
//   build/bin/log_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <iostream>
#include <string>

#include "app/log/log.h"
#include "platform/base/path_util.h"
#include "platform/base/string_util.h"

namespace {

std::string LogPath() {
  static const std::string path =
      (std::filesystem::temp_directory_path() / ("talvo-log-bench-" + std::to_string(getpid())))
          .string();
  return path;
}

void SetUpLog(const benchmark::State& state) {
  if (state.thread_index() != 0) return;
  nbase::DeleteFilePath(LogPath());
  LogFile::GetInstance()->Configure(nbase::UTF8ToWide(LogPath()), kLogApp);
}

void TearDownLog(const benchmark::State& state) {
  if (state.thread_index() != 0) return;
  LogFile::GetInstance()->Configure(L"", kLogApp);
  nbase::DeleteFilePath(LogPath());
}

void BM_LogLineWritten(benchmark::State& state) {
  int64_t i = 0;
  for (auto _ : state) {
    QLOG_APP(L"Reward ret = {0} response_code = {1} reply = {2}")
        << true << ++i << std::string("{\"code\":\"8000\",\"result\":{\"balance\":120}}");
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LogLineWritten)->Setup(SetUpLog)->Teardown(TearDownLog);
BENCHMARK(BM_LogLineWritten)->Setup(SetUpLog)->Teardown(TearDownLog)->Threads(4)->UseRealTime();

void BM_BaselineAppendLine(benchmark::State& state) {
  const std::string line =
      "[2026-12-10 14:03:09 007] Reward ret = 1 response_code = 100000 reply = "
      "{\"code\":\"8000\",\"result\":{\"balance\":120}}\r\n";
  for (auto _ : state) {
    int fd = ::open(LogPath().c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0 || !nbase::WriteAllToFd(fd, line)) state.SkipWithError("cannot append");
    if (fd >= 0) ::close(fd);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BaselineAppendLine)->Setup(SetUpLog)->Teardown(TearDownLog);

// A line above the level limit still costs the formatting and the standard-output echo.
void BM_LogLineFilteredOut(benchmark::State& state) {
  int64_t i = 0;
  for (auto _ : state) QLOG_PRO(L"verbose {0}") << ++i;
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LogLineFilteredOut)->Setup(SetUpLog)->Teardown(TearDownLog);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  // The echo to the terminal would dominate; the file write is what is measured. Results go
  // to standard error.
  if (!freopen("/dev/null", "w", stdout)) return 1;
  benchmark::ConsoleReporter reporter;
  reporter.SetOutputStream(&std::cerr);
  reporter.SetErrorStream(&std::cerr);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
