// A login from the click on "btn_login" to the lobby shown, in the real program against the
// local talvo-service, driven by the test driver: the passport login, the profile, the balance
// and the IM login, then the lobby window. The baseline, BM_RequestsAndImLoginAlone, makes the
// same three requests through the api:: functions and the IM login through the SDK in this
// process, without windows; the difference is what the windows and the login layer add.
//
//   build/bin/login_bench --benchmark_repetitions=20 --benchmark_report_aggregates_only=true
//
// Each repetition is one login (a fresh program for the click; a logout after the baseline's
// IM login, not counted). The median is the figure. Needs build/bin/talvo, talvo-service and
// libtalvo_test_driver.so.
#include <benchmark/benchmark.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <string>

#include "api/api_hosts.h"
#include "api/endpoints.h"
#include "bench/bench_api_call.h"
#include "client/driven_talvo.h"
#include "e2e/service_fixture.h"
#include "login/context/app_context.h"
#include "login/records/account_info.h"
#include "platform/nim/wrapper/nim_client.h"
#include "platform/nim/wrapper/nim_http.h"
#include "registered_test_thread.h"
#include "scoped_env.h"
#include "scoped_temp_dir.h"

namespace {

using Clock = std::chrono::steady_clock;
using talvo_bench::CallAndParse;
using talvo_test::ServiceFixture;

ServiceFixture* g_service = nullptr;
constexpr char kLogin[] = "LoginForm";
constexpr char kImPassword[] = "907381";

void BM_ClickToLobby(benchmark::State& state) {
  for (auto _ : state) {
    talvo_test::DrivenTalvo talvo(g_service);
    const pid_t pid = talvo.Start();
    talvo_test::TalvoDriver& driver = talvo.driver();
    if (!driver.WaitForWindow(kLogin) ||
        !driver.Type({kLogin, "pwdLogin_username"}, ServiceFixture::kDemoMobile) ||
        !driver.Type({kLogin, "password"}, ServiceFixture::kDemoPassword)) {
      state.SkipWithError("the login window did not take the account");
      return;
    }
    const auto start = Clock::now();
    const bool clicked = driver.Click({kLogin, "btn_login"});
    const bool lobby = clicked && driver.WaitForWindow("MainForm");
    const auto end = Clock::now();
    if (!lobby) {
      state.SkipWithError("no lobby");
      return;
    }
    state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    driver.CloseWindow("MainForm");
    talvo.WaitForExitCode(pid, 0);
  }
}
BENCHMARK(BM_ClickToLobby)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

// Waits for the SDK's answer of one call (login result at its last step, or the logout).
struct SdkAnswer {
  std::mutex mutex;
  std::condition_variable done;
  bool finished = false;
  int code = 0;

  void Set(int result) {
    std::lock_guard<std::mutex> lock(mutex);
    code = result;
    finished = true;
    done.notify_all();
  }
  int Wait() {
    std::unique_lock<std::mutex> lock(mutex);
    done.wait_for(lock, std::chrono::seconds(30), [&] { return finished; });
    return finished ? code : -1;
  }
};

void BM_RequestsAndImLoginAlone(benchmark::State& state) {
  for (auto _ : state) {
    const auto start = Clock::now();
    Json::Value login, profile, account;
    if (!CallAndParse([](const ReplyCallback& cb) {
          api::Login(ServiceFixture::kDemoMobile, ServiceFixture::kDemoPassword, cb);
        }, login)) {
      state.SkipWithError("login refused");
      return;
    }
    const AccountInfo info(login);
    AppContext::GetInstance()->SetAccountInfo(info);
    CallAndParse([&](const ReplyCallback& cb) { api::GetUserSimpleProfile(info.token, cb); }, profile);
    CallAndParse([](const ReplyCallback& cb) { api::GetAccount(cb); }, account);
    SdkAnswer logged_in;
    nim::Client::Login(GetImAppKey(), info.token, kImPassword, [&](const nim::LoginRes& res) {
      if (res.res_code_ != 200 || res.login_step_ >= 3) logged_in.Set(res.res_code_);
    });
    const int code = logged_in.Wait();
    const auto end = Clock::now();
    if (code != 200) {
      state.SkipWithError("IM login failed");
      return;
    }
    state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    SdkAnswer logged_out;
    nim::Client::Logout(3, [&](nim::NIMResCode result) { logged_out.Set(result); });
    logged_out.Wait();
  }
}
BENCHMARK(BM_RequestsAndImLoginAlone)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  ServiceFixture service;
  if (!service.Start()) {
    std::fprintf(stderr, "talvo-service did not start: %s\n", service.error().c_str());
    return 1;
  }
  g_service = &service;
  service.ExportClientEnvironment();
  // The baseline's SDK keeps its account folders apart from the user's.
  ScopedTempDir data;
  ScopedEnv data_home("XDG_DATA_HOME", data.path().c_str());
  // The SDK posts its answers to the UI thread.
  RegisteredTestThread ui_thread(0);
  ui_thread.Start();
  nim_http::Init();
  nim::SdkConfig config;
  config.login_max_retry_times_ = 5;
  nim::Client::Init(GetImAppKey(), "ZiDedaVevu/", "", config);

  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  nim::Client::Cleanup();
  return 0;
}
