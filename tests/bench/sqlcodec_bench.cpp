// The page codec's cost: 100,000 rows inserted in one transaction, then the connection
// reopened and every row scanned, on an encrypted database (the codec VFS with a key)
// against plain SQLite (its own "unix" VFS), in one run. Goal: encrypted / plain <= 1.5.
//
//   build/bin/sqlcodec_bench
// prints the usual table (medians of 5 repetitions) and then the ratio of the medians.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>

#include "db/sqlite_db.h"
#include "scoped_temp_dir.h"

namespace {

constexpr int kRows = 100000;
constexpr char kKey[] = "7f3e9d1c5b8a2f6e4d0c9b7a3e5f1d8c";
constexpr char kEncrypted[] = "encrypted";
constexpr char kPlain[] = "plain";

// An open connection of either kind; the encrypted one goes through the program's wrapper.
class Connection {
 public:
  Connection(const std::string& path, bool encrypted) {
    if (encrypted) {
      if (db_.Open(path.c_str(), kKey)) handle_ = db_;
    } else {
      sqlite3_open_v2(path.c_str(), &handle_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                      "unix");
    }
  }
  ~Connection() {
    if (!db_.IsOpen()) sqlite3_close(handle_);
  }
  sqlite3* get() const { return handle_; }

 private:
  ndb::SQLiteDB db_;
  sqlite3* handle_ = nullptr;
};

bool InsertRows(sqlite3* db) {
  if (sqlite3_exec(db, "CREATE TABLE t(a INTEGER PRIMARY KEY, b TEXT, c INTEGER)", nullptr,
                   nullptr, nullptr) != SQLITE_OK ||
      sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK) {
    return false;
  }
  sqlite3_stmt* insert = nullptr;
  sqlite3_prepare_v2(db, "INSERT INTO t VALUES (?, ?, ?)", -1, &insert, nullptr);
  bool ok = insert != nullptr;
  for (int i = 0; ok && i < kRows; ++i) {
    const std::string text = "remembered row " + std::to_string(i) + " 语音聊天室 payload";
    sqlite3_bind_int(insert, 1, i);
    sqlite3_bind_text(insert, 2, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int(insert, 3, i * 7);
    ok = sqlite3_step(insert) == SQLITE_DONE && sqlite3_reset(insert) == SQLITE_OK;
  }
  sqlite3_finalize(insert);
  return ok && sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
}

int64_t ScanRows(sqlite3* db) {
  sqlite3_stmt* select = nullptr;
  sqlite3_prepare_v2(db, "SELECT a, b, c FROM t", -1, &select, nullptr);
  int64_t total = 0;
  while (select && sqlite3_step(select) == SQLITE_ROW) {
    total += sqlite3_column_int64(select, 0) + sqlite3_column_bytes(select, 1) +
             sqlite3_column_int64(select, 2);
  }
  sqlite3_finalize(select);
  return total;
}

void InsertThenScan(benchmark::State& state, bool encrypted) {
  for (auto _ : state) {
    state.PauseTiming();
    auto folder = std::make_unique<ScopedTempDir>();
    const std::string path = folder->path() + "bench.db";
    state.ResumeTiming();
    {
      Connection writer(path, encrypted);
      if (!writer.get() || !InsertRows(writer.get())) {
        state.SkipWithError("insert failed");
        return;
      }
    }
    {
      // A fresh connection, so every page is read (and decrypted) again.
      Connection reader(path, encrypted);
      benchmark::DoNotOptimize(ScanRows(reader.get()));
    }
    state.PauseTiming();
    folder.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}

void BM_SqlcodecEncrypted(benchmark::State& state) { InsertThenScan(state, true); }
void BM_SqlcodecPlain(benchmark::State& state) { InsertThenScan(state, false); }
BENCHMARK(BM_SqlcodecEncrypted)->Name(kEncrypted)->Unit(benchmark::kMillisecond)->Repetitions(5)->Iterations(3);
BENCHMARK(BM_SqlcodecPlain)->Name(kPlain)->Unit(benchmark::kMillisecond)->Repetitions(5)->Iterations(3);

// The console table, plus the median real time of each benchmark for the ratio.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") {
        medians_[run.run_name.function_name] = run.GetAdjustedRealTime();
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }

  void PrintRatio() const {
    const auto encrypted = medians_.find(kEncrypted);
    const auto plain = medians_.find(kPlain);
    if (encrypted == medians_.end() || plain == medians_.end() || plain->second <= 0) return;
    std::printf("median encrypted %.1f ms, plain %.1f ms, encrypted/plain %.2f (goal <= 1.5)\n",
                encrypted->second, plain->second, encrypted->second / plain->second);
  }

 private:
  std::map<std::string, double> medians_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatio();
  benchmark::Shutdown();
  return 0;
}
