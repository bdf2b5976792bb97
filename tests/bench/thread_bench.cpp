// Cross-thread posting: throughput of PostTask from one thread to a worker's loop, and the
// latency from post to run (median and 99th percentile, reported as counters in µs).
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

#include <benchmark/benchmark.h>

#include "platform/base/framework_thread.h"

namespace {

constexpr int kWorkerId = 100;

class Worker : public nbase::FrameworkThread {
 public:
  Worker() : FrameworkThread("bench-worker") {}
  ~Worker() override { Stop(); }

 protected:
  void Init() override { nbase::ThreadManager::RegisterThread(kWorkerId); }
  void Cleanup() override { nbase::ThreadManager::UnregisterThread(); }
};

void BM_CrossThreadPostThroughput(benchmark::State& state) {
  Worker worker;
  worker.Start();
  const int batch = static_cast<int>(state.range(0));
  for (auto _ : state) {
    std::atomic<int> done{0};
    std::mutex mutex;
    std::condition_variable finished;
    for (int i = 0; i < batch; ++i) {
      nbase::ThreadManager::PostTask(kWorkerId, [&] {
        if (done.fetch_add(1) + 1 == batch) {
          std::lock_guard<std::mutex> lock(mutex);
          finished.notify_one();
        }
      });
    }
    std::unique_lock<std::mutex> lock(mutex);
    finished.wait(lock, [&] { return done.load() == batch; });
  }
  state.SetItemsProcessed(state.iterations() * batch);
}
BENCHMARK(BM_CrossThreadPostThroughput)->Arg(10000)->UseRealTime();

void BM_PostToRunLatency(benchmark::State& state) {
  Worker worker;
  worker.Start();
  std::vector<double> latencies_us;
  for (auto _ : state) {
    std::mutex mutex;
    std::condition_variable ran;
    bool done = false;
    const auto posted = std::chrono::steady_clock::now();
    std::chrono::steady_clock::time_point run_at;
    nbase::ThreadManager::PostTask(kWorkerId, [&] {
      run_at = std::chrono::steady_clock::now();
      std::lock_guard<std::mutex> lock(mutex);
      done = true;
      ran.notify_one();
    });
    std::unique_lock<std::mutex> lock(mutex);
    ran.wait(lock, [&] { return done; });
    latencies_us.push_back(std::chrono::duration<double, std::micro>(run_at - posted).count());
  }
  std::sort(latencies_us.begin(), latencies_us.end());
  if (!latencies_us.empty()) {
    state.counters["median_us"] = latencies_us[latencies_us.size() / 2];
    state.counters["p99_us"] = latencies_us[latencies_us.size() * 99 / 100];
  }
}
BENCHMARK(BM_PostToRunLatency)->Iterations(20000)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
