// Sequential API calls per second against the local talvo-service on loopback: each call
// signs its headers, goes over verified TLS (the connection is reused), and its reply is
// parsed before the next call starts. The baseline, BM_TransportOnlyPicture, is a bare GET of
// a small static picture through the same transport and connection pool: no signing, no log
// line, no JSON; the ratio of an API call's rate to it is what the client adds.
//
//   build/bin/api_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
//       --benchmark_out=/tmp/api_bench.txt --benchmark_out_format=console >/dev/null
//   (one command line)
//
// (Every request's log line is echoed to standard output, as in the program; the figures go
// to the --benchmark_out file.) Needs build/bin/talvo-service; the benchmark starts it with a
// fresh data folder.
#include <benchmark/benchmark.h>

#include <condition_variable>
#include <cstdio>
#include <functional>
#include <mutex>
#include <string>

#include "api/endpoints.h"
#include "api/reply_parser.h"
#include "bench/bench_api_call.h"
#include "e2e/service_fixture.h"
#include "login/context/app_context.h"
#include "login/records/account_info.h"
#include "login/records/room_info.h"
#include "platform/nim/wrapper/nim_http.h"
#include "service/protocol.h"

namespace {

using talvo_bench::CallAndParse;

void RunCalls(benchmark::State& state, const std::function<void(const ReplyCallback&)>& endpoint,
              const std::function<void(const Json::Value&)>& read) {
  for (auto _ : state) {
    Json::Value result;
    if (!CallAndParse(endpoint, result)) {
      state.SkipWithError("the service refused the call");
      return;
    }
    read(result);
  }
  state.SetItemsProcessed(state.iterations());
}

struct RawReply {
  std::mutex mutex;
  std::condition_variable done;
  bool finished = false;
  bool ok = false;
  int code = 0;

  static void OnCompleted(const void* user_data, bool result, int response_code, const char*) {
    auto* reply = static_cast<RawReply*>(const_cast<void*>(user_data));
    std::lock_guard<std::mutex> lock(reply->mutex);
    reply->ok = result;
    reply->code = response_code;
    reply->finished = true;
    reply->done.notify_all();
  }
};

void BM_TransportOnlyPicture(benchmark::State& state) {
  namespace p = talvo::service::protocol;
  const std::string url = "https://" + std::string(p::kImageHost) + std::string(p::kStaticPrefix) +
                          "catlogo/wzry.png";
  for (auto _ : state) {
    RawReply reply;
    nim_http::PostRequest(nim_http::CreateRequest(url, nullptr, 0, &RawReply::OnCompleted, &reply));
    std::unique_lock<std::mutex> lock(reply.mutex);
    reply.done.wait(lock, [&] { return reply.finished; });
    if (!reply.ok || reply.code != 200) {
      state.SkipWithError("the picture did not arrive");
      return;
    }
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TransportOnlyPicture)->UseRealTime()->MinTime(2.0);

void BM_AccountBalance(benchmark::State& state) {
  RunCalls(state, [](const ReplyCallback& cb) { api::GetAccount(cb); },
           [](const Json::Value& result) { benchmark::DoNotOptimize(result["diamond_amount"]); });
}
BENCHMARK(BM_AccountBalance)->UseRealTime()->MinTime(2.0);

void BM_RoomListIntoRecords(benchmark::State& state) {
  RunCalls(state, [](const ReplyCallback& cb) { api::GetRuzeRazoList("hot", "", 0, 200, cb); },
           [](const Json::Value& result) {
             RuzeRazoList list(result);
             benchmark::DoNotOptimize(list.list.size());
           });
}
BENCHMARK(BM_RoomListIntoRecords)->UseRealTime()->MinTime(2.0);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  talvo_test::ServiceFixture service;
  if (!service.Start()) {
    std::fprintf(stderr, "talvo-service did not start: %s\n", service.error().c_str());
    return 1;
  }
  service.ExportClientEnvironment();
  nim_http::Init();

  Json::Value login;
  if (!CallAndParse(
          [](const ReplyCallback& cb) {
            api::Login(talvo_test::ServiceFixture::kDemoMobile,
                       talvo_test::ServiceFixture::kDemoPassword, cb);
          },
          login)) {
    std::fprintf(stderr, "demo login refused\n");
    return 1;
  }
  AppContext::GetInstance()->SetAccountInfo(AccountInfo(login));

  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  nim_http::Uninit();
  service.Stop();
  return 0;
}
