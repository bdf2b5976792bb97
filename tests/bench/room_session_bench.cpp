// The room session's road from the window's start (StartJoinRoad, what CreateOrJoinRoom calls
// for an existing room) to the window's OnEnter, against the local talvo-service on loopback,
// with a test engine that answers its voice login at once. Each repetition is one enter
// followed by a leave (not counted). The baseline, BM_BareTokenAndEnter, is the IM SDK's entry
// token request and chat-room enter up to the enter result, made directly through the wrapper
// by the same account in the same process: the difference is what the session adds (the lists
// it asks for, the posts to the UI thread, the enter extension).
//
//   build/bin/room_session_bench
//
// Reports mean, median, stddev and p99 of 50 repetitions of each, in milliseconds.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <mutex>
#include <vector>

#include "e2e/ruzerazo/session/room_session_e2e_support.h"
#include "test_audio_service.h"

namespace {

using namespace room_session_e2e;
using Clock = std::chrono::steady_clock;

constexpr char kRoom[] = "100007";
constexpr int64_t kChatRoom = 5000000007;
constexpr int kCycles = 50;

RoomSessionEnv* g_env = nullptr;
ImSdk* g_sdk = nullptr;
std::string g_token;
RoomInfo g_room;

bool WaitNotMember() {
  return WaitUntil([] {
    const auto members = Members(g_env->service(), kRoom);
    return std::find(members.begin(), members.end(), g_token) == members.end();
  });
}

void BM_BareTokenAndEnter(benchmark::State& state) {
  std::mutex mutex;
  Clock::time_point entered;
  int result = 0;
  nim_ruzerazo::RuzeRazo::RegEnterCb([&](int64_t, NIMRuzeRazoEnterStep step, int code,
                                         const nim_ruzerazo::RuzeRazoInfo&,
                                         const nim_ruzerazo::RuzeRazoMemberInfo&) {
    if (step != kNIMRuzeRazoEnterStepResult) return;
    std::lock_guard lock(mutex);
    entered = Clock::now();
    result = code;
  });
  for (auto _ : state) {
    {
      std::lock_guard lock(mutex);
      result = 0;
    }
    const Clock::time_point start = Clock::now();
    nim::PluginIn::RuzeRazoRequestEnterAsync(kChatRoom, [](int code, const std::string& token) {
      if (code != 200) return;
      nim_ruzerazo::RuzeRazoEnterInfo info;
      info.nick_ = "bench";
      nim_ruzerazo::RuzeRazo::Enter(kChatRoom, token, info);
    });
    if (!WaitUntil([&] {
          std::lock_guard lock(mutex);
          return result != 0;
        })) {
      state.SkipWithError("no enter result");
      break;
    }
    std::lock_guard lock(mutex);
    state.SetIterationTime(std::chrono::duration<double>(entered - start).count());
    nim_ruzerazo::RuzeRazo::Exit(kChatRoom);
    WaitNotMember();
  }
  RuzeRazoSdkCallback::RegisterCallbacks();
}

void BM_SessionJoinToOnEnter(benchmark::State& state) {
  talvo_test::TestAudioServiceMaker maker(talvo_test::VoiceAnswer::kSuccess);
  for (auto _ : state) {
    talvo_test::TestRoomWindow window;
    const Clock::time_point start = Clock::now();
    RunOnUi([] { RuzeRazoManager::GetInstance()->StartJoinRoad(g_room); });
    if (!window.WaitFor("enter") || window.Events("enter").front().code != 200) {
      state.SkipWithError("no enter");
      break;
    }
    state.SetIterationTime(std::chrono::duration<double>(window.Events("enter").front().at - start).count());
    RunOnUi([] { RuzeRazoManager::GetInstance()->LeaveRuzeRazo(); });
    window.Detach();
    WaitNotMember();
  }
}

double P99(const std::vector<double>& v) {
  std::vector<double> sorted = v;
  std::sort(sorted.begin(), sorted.end());
  const size_t at = static_cast<size_t>(0.99 * (sorted.size() - 1) + 0.5);
  return sorted[std::min(at, sorted.size() - 1)];
}

BENCHMARK(BM_BareTokenAndEnter)
    ->UseManualTime()->Iterations(1)->Repetitions(kCycles)->Unit(benchmark::kMillisecond)
    ->ComputeStatistics("p99", P99)->ReportAggregatesOnly(true);
BENCHMARK(BM_SessionJoinToOnEnter)
    ->UseManualTime()->Iterations(1)->Repetitions(kCycles)->Unit(benchmark::kMillisecond)
    ->ComputeStatistics("p99", P99)->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  g_env = new RoomSessionEnv();
  if (!g_env->Start()) return 1;
  g_sdk = new ImSdk();
  g_token = LogInHttp("13800000006");
  if (g_token.empty() || !ImSdk::LogIn(g_token)) return 1;
  g_room = EnterReply(kRoom);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  delete g_sdk;
  g_env->Stop();
  delete g_env;
  return 0;
}
