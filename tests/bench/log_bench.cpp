// Log lines written per second: each line is formatted, echoed to standard output (sent to
// /dev/null here) and appended to the account's log file with an open, write and close.
//   build/bin/log_bench
#include <benchmark/benchmark.h>
#include <stdio.h>
#include <stdlib.h>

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
