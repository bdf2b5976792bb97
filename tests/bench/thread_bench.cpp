// Cross-thread posting: throughput of PostTask from one thread to a worker's loop, and the
// latency from post to run (median and 99th percentile, reported as counters in µs). Each is
// measured against a baseline in the same run: the plainest cross-thread queue (a mutex, a
// deque of closures and a condition variable), so the ratio is what the thread registry, the
// timed queue and the pump cost on top.
//   build/bin/thread_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>

#include "platform/base/framework_thread.h"

namespace {

constexpr int kWorkerId = 100;

// Posts through the thread manager to a registered framework thread.
class NbaseWorker : public nbase::FrameworkThread {
 public:
  NbaseWorker() : FrameworkThread("bench-worker") { Start(); }
  ~NbaseWorker() override { Stop(); }
  void Post(nbase::StdClosure task) { nbase::ThreadManager::PostTask(kWorkerId, std::move(task)); }

 protected:
  void Init() override { nbase::ThreadManager::RegisterThread(kWorkerId); }
  void Cleanup() override { nbase::ThreadManager::UnregisterThread(); }
};

// The baseline: one mutex, one deque, one condition variable.
class BaselineWorker {
 public:
  BaselineWorker() : thread_([this] { Run(); }) {}
  ~BaselineWorker() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      quit_ = true;
    }
    wake_.notify_one();
    thread_.join();
  }
  void Post(nbase::StdClosure task) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      queue_.push_back(std::move(task));
    }
    wake_.notify_one();
  }

 private:
  void Run() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      wake_.wait(lock, [this] { return quit_ || !queue_.empty(); });
      if (quit_) return;
      nbase::StdClosure task = std::move(queue_.front());
      queue_.pop_front();
      lock.unlock();
      task();
      lock.lock();
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<nbase::StdClosure> queue_;
  bool quit_ = false;
  std::thread thread_;
};

// Blocks the poster until the worker has signalled.
class Signal {
 public:
  void Notify() {
    std::lock_guard<std::mutex> lock(mutex_);
    done_ = true;
    cv_.notify_one();
  }
  void Wait() {
    std::unique_lock<std::mutex> lock(mutex_);
    cv_.wait(lock, [this] { return done_; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable cv_;
  bool done_ = false;
};

template <typename Worker>
void BM_CrossThreadPostThroughput(benchmark::State& state) {
  Worker worker;
  const int batch = static_cast<int>(state.range(0));
  for (auto _ : state) {
    std::atomic<int> done{0};
    Signal finished;
    for (int i = 0; i < batch; ++i) {
      worker.Post([&] {
        if (done.fetch_add(1) + 1 == batch) finished.Notify();
      });
    }
    finished.Wait();
  }
  state.SetItemsProcessed(state.iterations() * batch);
}
BENCHMARK_TEMPLATE(BM_CrossThreadPostThroughput, NbaseWorker)->Arg(10000)->UseRealTime();
BENCHMARK_TEMPLATE(BM_CrossThreadPostThroughput, BaselineWorker)->Arg(10000)->UseRealTime();

template <typename Worker>
void BM_PostToRunLatency(benchmark::State& state) {
  Worker worker;
  std::vector<double> latencies_us;
  latencies_us.reserve(static_cast<size_t>(state.max_iterations));
  for (auto _ : state) {
    Signal ran;
    const auto posted = std::chrono::steady_clock::now();
    std::chrono::steady_clock::time_point run_at;
    worker.Post([&] {
      run_at = std::chrono::steady_clock::now();
      ran.Notify();
    });
    ran.Wait();
    latencies_us.push_back(std::chrono::duration<double, std::micro>(run_at - posted).count());
  }
  std::sort(latencies_us.begin(), latencies_us.end());
  if (!latencies_us.empty()) {
    state.counters["median_us"] = latencies_us[latencies_us.size() / 2];
    state.counters["p99_us"] = latencies_us[latencies_us.size() * 99 / 100];
  }
}
BENCHMARK_TEMPLATE(BM_PostToRunLatency, NbaseWorker)->Iterations(20000)->UseRealTime();
BENCHMARK_TEMPLATE(BM_PostToRunLatency, BaselineWorker)->Iterations(20000)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
