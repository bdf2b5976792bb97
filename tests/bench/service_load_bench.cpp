// talvo-service under load, run by hand: build/bin/service_load_bench. Each load client is a
// thread with a keep-alive TLS connection of its own (LoadClient), signing every request as
// the program signs (tests/e2e/service/signed_client.h), logged in as 13800000001, reading
// the answer's code but not parsing the answer; the figures are printed.
//   RelayHop: the relay's hop between two voice peers of room 100001 (A sends a media packet
//     every 5 ms, B receives it), p50 and p99, quiet against while 64 clients load the
//     200-room page of the benchmark tab; with, per hop, how long the relay's thread and the
//     receiving peer's waited on a run queue (their schedstat), the machine's load and CPU
//     pressure, so that a slow run tells whether the relay or the machine made it; then again
//     with the peer's thread on the relay's short scheduler slice.
//   HotTab: the hot tab's p50, the requests per second and the service's processor time per
//     request with 1, 16 and 64 clients, against the same signed request to a path that
//     answers without database work.
//   Page: the 200-room page with one client.
//   RoomCount: the hot tab with one client, 100 against 10,000 rooms in the service.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "e2e/service/voice/voice_suite.h"
#include "service/seed.h"
#include "service/voice/short_slice.h"

namespace talvo_test {
namespace {

namespace p = talvo::service::protocol;
namespace mp = media_protocol;
namespace vc = voice_control;
using Clock = std::chrono::steady_clock;

constexpr auto kPhase = std::chrono::seconds(3);
constexpr char kOwner[] = "13800000001";
constexpr char kListener[] = "13800000003";
// Answered "not answered yet" after the signature check: no database work.
constexpr char kNoDatabasePath[] = "/v1/bench/no-database";

double Percentile(std::vector<double> values, double share) {
  if (values.empty()) return -1;
  std::sort(values.begin(), values.end());
  return values[std::min(values.size() - 1, static_cast<std::size_t>(share * values.size()))];
}

// The machine's load averages (1, 5, 15 minutes) and its running and all tasks: what else ran.
std::string LoadAverage() {
  std::ifstream in("/proc/loadavg");
  std::string line;
  std::getline(in, line);
  return line + "\n";
}

// Nanoseconds a thread has waited on a run queue so far (the second field of its schedstat):
// read around each hop, it tells how much of it the thread waited for a processor.
std::int64_t RunDelayNs(const std::string& schedstat_path) {
  std::ifstream in(schedstat_path);
  std::int64_t ran = 0, waited = -1;
  in >> ran >> waited;
  return waited;
}

// The schedstat file of the service's thread named `name`; empty when there is none.
std::string ThreadSchedstat(pid_t pid, const std::string& name) {
  const std::filesystem::path tasks = "/proc/" + std::to_string(pid) + "/task";
  for (const auto& task : std::filesystem::directory_iterator(tasks)) {
    std::ifstream comm(task.path() / "comm");
    std::string line;
    if (std::getline(comm, line) && line == name) return (task.path() / "schedstat").string();
  }
  return {};
}

// The share of the last 10 s in which some task on the machine waited for a processor.
std::string CpuPressure() {
  std::ifstream in("/proc/pressure/cpu");
  std::string some;
  std::getline(in, some);
  return some;
}

// A service of the benchmark's own with `bench_rooms` rooms in the benchmark tab.
std::unique_ptr<ServiceFixture> StartService(int bench_rooms) {
  auto service = std::make_unique<ServiceFixture>();
  service->set_extra_args({"--bench-rooms", std::to_string(bench_rooms)});
  EXPECT_TRUE(service->Start(std::chrono::seconds(300))) << service->error();
  return service;
}

struct Request {
  std::string path;
  Json::Value params;
  std::string_view code = p::kCodeOk;  // the answer expected
};

// One keep-alive TLS connection to the service's content host: a signed POST and the answer's
// status and code, the rest of the body only received.
class LoadClient {
 public:
  explicit LoadClient(const ServiceFixture& service)
      : signer_(service, std::string(p::kAppSigningKey)), curl_(curl_easy_init()),
        resolve_(curl_slist_append(nullptr, (std::string(p::kContentHost) + ":" + std::to_string(service.port()) +
                                             ":127.0.0.1").c_str())),
        base_("https://" + std::string(p::kContentHost) + ":" + std::to_string(service.port())),
        cert_(service.cert_path().string()) {}
  ~LoadClient() {
    curl_slist_free_all(resolve_);
    curl_easy_cleanup(curl_);
  }

  // True when the answer is HTTP 200 with the request's code.
  bool Post(const Request& request) {
    const std::string body = CompactJson(request.params);
    curl_slist* headers = nullptr;
    for (const auto& [name, value] :
         signer_.SignedHeaders(SignedClient::AccessTokenOf(request.params["token"].asString()))) {
      headers = curl_slist_append(headers, (name + ": " + value).c_str());
    }
    const std::string url = base_ + request.path;
    answer_.clear();
    curl_easy_setopt(curl_, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl_, CURLOPT_RESOLVE, resolve_);
    curl_easy_setopt(curl_, CURLOPT_CAINFO, cert_.c_str());
    curl_easy_setopt(curl_, CURLOPT_TIMEOUT_MS, 60000L);
    curl_easy_setopt(curl_, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl_, CURLOPT_WRITEFUNCTION, &LoadClient::Collect);
    curl_easy_setopt(curl_, CURLOPT_WRITEDATA, &answer_);
    curl_easy_setopt(curl_, CURLOPT_POSTFIELDS, body.c_str());
    curl_easy_setopt(curl_, CURLOPT_POSTFIELDSIZE, static_cast<long>(body.size()));
    long status = 0;
    const CURLcode result = curl_easy_perform(curl_);
    curl_easy_getinfo(curl_, CURLINFO_RESPONSE_CODE, &status);
    curl_easy_setopt(curl_, CURLOPT_HTTPHEADER, nullptr);
    curl_slist_free_all(headers);
    const std::string code = "\"" + std::string(p::kKeyCode) + "\":\"" + std::string(request.code) + "\"";
    return result == CURLE_OK && status == 200 && answer_.find(code) != std::string::npos;
  }

 private:
  static size_t Collect(char* data, size_t size, size_t count, void* out) {
    static_cast<std::string*>(out)->append(data, size * count);
    return size * count;
  }

  SignedClient signer_;
  CURL* curl_;
  curl_slist* resolve_;
  std::string base_;
  std::string cert_;
  std::string answer_;
};

Request HotTab(const std::string& token) {
  Json::Value params(Json::objectValue);
  params["token"] = token;
  params["type"] = std::string(p::kListTypeHot);
  params["pageNo"] = 0;
  params["pageSize"] = 20;
  return {std::string(p::kPathRoomList), params};
}

Request BenchPage(const std::string& token) {
  Json::Value params(Json::objectValue);
  params["token"] = token;
  params["templet"] = std::to_string(talvo::service::kBenchTemplet);
  params["pageNo"] = 0;
  params["pageSize"] = 200;
  return {std::string(p::kPathRoomList), params};
}

Request NoDatabase(const std::string& token) {
  Request request = HotTab(token);
  request.path = kNoDatabasePath;
  request.code = p::kCodeNotAvailable;
  return request;
}

struct LoadFigures {
  double p50_ms = -1;
  double per_second = 0;
  int failures = 0;
  std::size_t requests = 0;
  // The service's processor time (all its threads, user and system) per request: what the
  // request costs rather than how long it waited (on a crowded virtual machine the time the
  // hypervisor holds a thread counts too).
  double cpu_us_per_request = -1;
};

// The processor time the process has used so far, user and system, in seconds.
double ProcessCpuSeconds(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // After the command's closing parenthesis: state is field 3, utime and stime 14 and 15.
  std::istringstream fields(text.substr(text.rfind(')') + 2));
  std::string field;
  double ticks = 0;
  for (int n = 3; n <= 15 && fields >> field; ++n) {
    if (n >= 14) ticks += std::stod(field);
  }
  return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// `clients` threads send `request` back to back until `stop` (or for kPhase when no stop is
// given); each latency is kept.
class Load {
 public:
  Load(const ServiceFixture& service, Request request, int clients) {
    for (int i = 0; i < clients; ++i) {
      threads_.emplace_back([this, &service, request] {
        LoadClient client(service);
        std::vector<double> mine;
        int failures = 0;
        while (!stop_) {
          const auto start = Clock::now();
          const bool ok = client.Post(request);
          mine.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
          if (!ok) ++failures;
        }
        std::lock_guard lock(mutex_);
        latencies_.insert(latencies_.end(), mine.begin(), mine.end());
        failures_ += failures;
      });
    }
    start_ = Clock::now();
  }
  LoadFigures Stop() {
    stop_ = true;
    for (auto& thread : threads_) thread.join();
    const double seconds = std::chrono::duration<double>(Clock::now() - start_).count();
    return {Percentile(latencies_, 0.5), latencies_.size() / seconds, failures_, latencies_.size()};
  }

 private:
  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  std::vector<double> latencies_;
  int failures_ = 0;
  std::vector<std::thread> threads_;
  Clock::time_point start_;
};

LoadFigures Measure(const ServiceFixture& service, const Request& request, int clients) {
  const double cpu_before = ProcessCpuSeconds(service.pid());
  Load load(service, request, clients);
  std::this_thread::sleep_for(kPhase);  // the measuring time itself
  LoadFigures figures = load.Stop();
  if (figures.requests > 0) {
    figures.cpu_us_per_request = (ProcessCpuSeconds(service.pid()) - cpu_before) * 1e6 / figures.requests;
  }
  return figures;
}

void Print(const char* what, const LoadFigures& figures) {
  std::printf("%-44s p50 %8.3f ms  %9.0f /s  failures %d  service cpu %.0f us/request\n", what, figures.p50_ms,
              figures.per_second, figures.failures, figures.cpu_us_per_request);
  std::fflush(stdout);
}

class ServiceLoadBench : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { curl_global_init(CURL_GLOBAL_DEFAULT); }
  void SetUp() override {
    service_ = StartService(200);
    client_ = std::make_unique<SignedClient>(*service_, std::string(p::kAppSigningKey));
    owner_ = LoginVoiceAccount(*client_, kOwner);
  }
  void TearDown() override { EXPECT_EQ(service_->Stop(), 0); }

  std::unique_ptr<ServiceFixture> service_;
  std::unique_ptr<SignedClient> client_;
  VoiceAccount owner_;
};

TEST_F(ServiceLoadBench, HotTab) {
  const Request hot = HotTab(owner_.token);
  const Request baseline = NoDatabase(owner_.token);
  ASSERT_EQ(client_->Post(std::string(p::kContentHost), hot.path, hot.params).json["result"]["list"].size(), 9u);
  for (int clients : {1, 16, 64}) {
    const LoadFigures tab = Measure(*service_, hot, clients);
    const LoadFigures base = Measure(*service_, baseline, clients);
    Print(("hot tab, " + std::to_string(clients) + " client(s)").c_str(), tab);
    Print(("no-database baseline, " + std::to_string(clients) + " client(s)").c_str(), base);
    std::printf("  ratio p50 %.2f, throughput %.2f\n", tab.p50_ms / base.p50_ms, tab.per_second / base.per_second);
  }
}

TEST_F(ServiceLoadBench, Page) {
  const Request page = BenchPage(owner_.token);
  ASSERT_EQ(client_->Post(std::string(p::kContentHost), page.path, page.params).json["result"]["list"].size(), 200u);
  const LoadFigures figures = Measure(*service_, page, 1);
  const LoadFigures base = Measure(*service_, NoDatabase(owner_.token), 1);
  Print("200-room page, 1 client", figures);
  Print("no-database baseline, 1 client", base);
}

TEST(ServiceLoadRoomCount, HotTab) {
  curl_global_init(CURL_GLOBAL_DEFAULT);
  std::map<int, LoadFigures> figures;
  for (int rooms : {100, 10000}) {
    auto service = StartService(rooms);
    SignedClient client(*service, std::string(p::kAppSigningKey));
    const VoiceAccount owner = LoginVoiceAccount(client, kOwner);
    figures[rooms] = Measure(*service, HotTab(owner.token), 1);
    Print(("hot tab, 1 client, " + std::to_string(rooms) + " benchmark rooms").c_str(), figures[rooms]);
    EXPECT_EQ(service->Stop(), 0);
  }
  std::printf("  ratio p50 10,000 / 100 rooms: %.2f\n", figures[10000].p50_ms / figures[100].p50_ms);
}

TEST_F(ServiceLoadBench, RelayHop) {
  const VoiceAccount listener = LoginVoiceAccount(*client_, kListener);
  ASSERT_TRUE(RoomCall(*client_, p::kPathEnterRoom, listener, "100001"));
  auto connect = [&] {
    VoiceLink voice;
    std::string error;
    EXPECT_TRUE(voice.link->Connect({service_->address(), service_->cert_path().string(), vc::kLinkHost,
                                     vc::kLinkPath}, &error)) << error;
    return voice;
  };
  VoiceLink a = connect();
  VoiceLink b = connect();
  auto login = [](VoiceLink& voice, const VoiceAccount& account) {
    return Params(voice.Login(vc::kEngineZego, std::to_string(vc::kZegoAppId), ZegoSignHex(), account.token, "100001"));
  };
  const media::SessionParams speaker = login(a, owner_);
  const media::SessionParams hearer = login(b, listener);
  const std::string stream_id = owner_.token + "_bench_stream";
  const std::uint32_t stream = a.StreamRequest(vc::kTypePublish, stream_id)["data"][vc::kKeyStream].asUInt();
  ASSERT_EQ(Code(b.StreamRequest(vc::kTypePlay, stream_id)), vc::kCodeOk);

  RawUdp out;
  RawUdp in;
  std::uint64_t counter_a = 1, counter_b = 1;
  // B's keep-alive tells the relay where B is.
  in.Send(hearer.relay_port, mp::SealPacket({hearer.session_id, counter_b++, mp::kKeepAliveStream, 0, 0}, {},
                                            hearer.key, mp::Direction::kToRelay));
  // Per hop, how long the relay's thread and the receiving peer's waited for a processor.
  const std::string relay_stat = ThreadSchedstat(service_->pid(), "voice relay");
  ASSERT_FALSE(relay_stat.empty());
  struct Waits {
    std::vector<double> relay_ms, peer_ms;
  };
  Waits waits;
  auto hops = [&](int packets) {
    waits = {};
    const std::string peer_stat = "/proc/thread-self/schedstat";
    std::vector<double> ms;
    const std::vector<std::uint8_t> payload(120, 7);  // an Opus frame's size
    for (int i = 0; i < packets; ++i) {
      if (i % 100 == 0) {  // keep-alives, as the clients send them
        in.Send(hearer.relay_port, mp::SealPacket({hearer.session_id, counter_b++, mp::kKeepAliveStream, 0, 0}, {},
                                                  hearer.key, mp::Direction::kToRelay));
      }
      const std::int64_t relay_before = RunDelayNs(relay_stat);
      const std::int64_t peer_before = RunDelayNs(peer_stat);
      const auto sent = Clock::now();
      out.Send(speaker.relay_port, mp::SealPacket({speaker.session_id, counter_a++, stream,
                                                   static_cast<std::uint32_t>(i), 0}, payload, speaker.key,
                                                  mp::Direction::kToRelay));
      const auto packet = in.Receive(std::chrono::seconds(1));
      if (packet.empty()) continue;  // lost: counted by the shortfall
      ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - sent).count());
      waits.relay_ms.push_back((RunDelayNs(relay_stat) - relay_before) / 1e6);
      waits.peer_ms.push_back((RunDelayNs(peer_stat) - peer_before) / 1e6);
      std::this_thread::sleep_until(sent + std::chrono::milliseconds(5));  // the send pace
    }
    return ms;
  };
  constexpr int kPackets = 1000;
  // The hop, and of the hops over the p99, how many had the relay or the peer wait 0.5 ms or
  // more for a processor (a hop's wait can be the next's, so the shares are approximate).
  auto print = [](const char* what, const std::vector<double>& ms, const Waits& waits) {
    std::printf("relay hop %-34s p50 %.3f ms  p99 %.3f ms  (%zu of %d)\n", what, Percentile(ms, 0.5),
                Percentile(ms, 0.99), ms.size(), kPackets);
    const double p99 = Percentile(ms, 0.99);
    int slow = 0, relay_waited = 0, peer_waited = 0;
    for (std::size_t i = 0; i < ms.size(); ++i) {
      if (ms[i] < p99) continue;
      ++slow;
      if (waits.relay_ms[i] >= 0.5) ++relay_waited;
      if (waits.peer_ms[i] >= 0.5) ++peer_waited;
    }
    std::printf("  run-queue waits: relay p50 %.3f p99 %.3f ms, peer p50 %.3f p99 %.3f ms; of %d hops >= p99 the relay "
                "waited >= 0.5 ms in %d, the peer in %d\n",
                Percentile(waits.relay_ms, 0.5), Percentile(waits.relay_ms, 0.99), Percentile(waits.peer_ms, 0.5),
                Percentile(waits.peer_ms, 0.99), slow, relay_waited, peer_waited);
  };
  std::printf("machine load before: %s", LoadAverage().c_str());
  // The peers' own thread is measured too: under 64 load clients of this process it waits for
  // a processor as the relay does. Measured again with the relay's short slice, the hop tells
  // the relay's part from the measuring peer's.
  for (const bool short_slice : {false, true}) {
    // On a thread of its own: threads inherit the slice, and the load clients must not.
    std::string refused;
    auto measure = [&] {
      std::vector<double> ms;
      std::thread([&] {
        if (short_slice) refused = talvo::service::voice::AskShortSlice();
        if (refused.empty()) ms = hops(kPackets);
      }).join();
      return ms;
    };
    const auto quiet = measure();
    const Waits quiet_waits = waits;
    if (!refused.empty()) {
      std::printf("the peer thread's short slice was refused: %s\n", refused.c_str());
      break;
    }
    Load load(*service_, BenchPage(owner_.token), 64);
    const auto loaded = measure();
    const LoadFigures page = load.Stop();
    print(short_slice ? "quiet, peer on a short slice:" : "quiet:", quiet, quiet_waits);
    print(short_slice ? "loaded, peer on a short slice:" : "loaded:", loaded, waits);
    std::printf("  machine cpu pressure: %s\n", CpuPressure().c_str());
    std::printf("  ratio p99 loaded / quiet: %.2f\n", Percentile(loaded, 0.99) / Percentile(quiet, 0.99));
    Print("meanwhile: 200-room page, 64 clients", page);
  }
  std::printf("machine load after: %s", LoadAverage().c_str());
}

}  // namespace
}  // namespace talvo_test
