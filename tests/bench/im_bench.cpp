// The IM SDK's messages, by hand (build/bin/im_bench); figures go to the helper's note.
//  1. Store: 10,000 messages of 200 sessions kept as one offline batch (the SDK's store, with
//     its key, index and sessions), then the recent sessions read; against plain SQLite
//     inserting the same rows in one transaction (no codec, no index), same run. Goal <= 3x.
//  2. Login: 200 senders (the service's benchmark accounts, --bench-rooms 200) leave B 50
//     messages each; B's login until its recent sessions answer 200 sessions with 10,000
//     unread. Goal < 1 s. Beside it, the service alone handing 10,000 to a bare link.
//  3. Latency: 1,000 texts A (the SDK) to B (an im_peer process: the program's SDK and
//     services), each after the previous arrived: median and 99th percentile; baseline, same
//     run: the same to a bare link of B, and the heartbeat (ping) round trip of A's account on
//     the same service.
//     Goals: median < 10 ms, p99 < 40 ms.
#include <json/json.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "e2e/service/signed_client.h"
#include "e2e/service_fixture.h"
#include "im_link_test_client.h"
#include "peer_process.h"
#include "platform/nim/c_api/nim_talk_def.h"
#include "platform/nim/protocol/im_link_protocol.h"
#include "platform/nim/protocol/im_talk_protocol.h"
#include "platform/nim/sdk/talk/msg_store.h"
#include "platform/nim/wrapper/nim_client.h"
#include "platform/nim/wrapper/nim_http.h"
#include "platform/nim/wrapper/nim_session.h"
#include "platform/nim/wrapper/nim_talk.h"
#include "registered_test_thread.h"
#include "scoped_env.h"
#include "scoped_temp_dir.h"
#include "service/protocol.h"
#include "wait_until.h"

namespace {

namespace talk = im_talk;
using Clock = std::chrono::steady_clock;
constexpr int kMessages = 10000;
constexpr int kSessions = 200;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

Json::Value Msg(int i) {
  Json::Value msg(Json::objectValue);
  msg[talk::kMsgClientId] = "m" + std::to_string(i);
  msg[talk::kMsgTalkId] = "peer" + std::to_string(i % kSessions);
  msg[talk::kMsgToType] = 0;
  msg[talk::kMsgTime] = Json::Int64(1700000000000 + i);
  msg[talk::kMsgLogStatus] = kNIMMsgLogStatusUnread;
  msg[talk::kMsgBody] = "a text of some forty characters, roughly";
  msg[talk::kMsgServerExt] = R"({"name":"someone","avatar":"https://img.talvo.example/a.png"})";
  return msg;
}

void StoreBench() {
  ScopedTempDir dir;
  std::vector<Json::Value> msgs;
  for (int i = 0; i < kMessages; ++i) msgs.push_back(Msg(i));

  const auto start = Clock::now();
  nim_sdk::MsgStore store;
  store.Open((std::filesystem::path(dir.path()) / "msg.db").string(), "0123456789abcdef0123456789abcdef");
  for (const auto& msg : msgs) {
    store.AddMessage(msg);
    store.BumpSession(msg, true);
  }
  store.AdvanceSyncPoint(msgs.back()[talk::kMsgTime].asInt64());
  store.Commit();
  const auto sessions = store.Sessions();
  const auto ours = Clock::now() - start;
  store.Close();

  const auto plain_start = Clock::now();
  sqlite3* db = nullptr;
  sqlite3_open_v2((std::filesystem::path(dir.path()) / "plain.db").c_str(), &db,
                  SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, "unix");
  sqlite3_exec(db, "CREATE TABLE m (id TEXT, session TEXT, time INTEGER, status INTEGER, json TEXT)",
               nullptr, nullptr, nullptr);
  sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
  sqlite3_stmt* insert = nullptr;
  sqlite3_prepare_v2(db, "INSERT INTO m VALUES (?1, ?2, ?3, ?4, ?5)", -1, &insert, nullptr);
  Json::StreamWriterBuilder writer;
  writer["indentation"] = "";
  for (const auto& msg : msgs) {
    const std::string id = msg[talk::kMsgClientId].asString();
    const std::string session = msg[talk::kMsgTalkId].asString();
    const std::string json = Json::writeString(writer, msg);
    sqlite3_bind_text(insert, 1, id.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(insert, 2, session.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int64(insert, 3, msg[talk::kMsgTime].asInt64());
    sqlite3_bind_int(insert, 4, 1);
    sqlite3_bind_text(insert, 5, json.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_step(insert);
    sqlite3_reset(insert);
  }
  sqlite3_finalize(insert);
  sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_close(db);
  const auto plain = Clock::now() - plain_start;
  std::printf("store: %d messages of %zu sessions + recent sessions: %.1f ms; plain inserts %.1f ms; "
              "ratio %.2f (goal <= 3)\n",
              kMessages, sessions.size(), Ms(ours), Ms(plain), Ms(ours) / Ms(plain));
}

template <typename T>
struct Answer {
  std::mutex mutex;
  bool done = false;
  T value{};
  void Set(T v) {
    std::lock_guard lock(mutex);
    value = v;
    done = true;
  }
  bool Wait(std::chrono::milliseconds timeout = std::chrono::seconds(30)) {
    return talvo_test::WaitUntil([&] {
      std::lock_guard lock(mutex);
      return done;
    }, timeout);
  }
};

Json::Value SendData(int i, const std::string& to) {
  Json::Value data(Json::objectValue);
  data[talk::kKeyMsg] = Msg(i);
  data[talk::kKeyMsg].removeMember(talk::kMsgTalkId);
  data[talk::kKeyMsg].removeMember(talk::kMsgLogStatus);
  data[talk::kKeyMsg].removeMember(talk::kMsgTime);
  data[talk::kKeyMsg][talk::kMsgToAccid] = to;
  data[talk::kKeyMsg][talk::kMsgType] = 0;
  return data;
}

// `count` messages from `from` to `to` over a bare link, until the last is kept.
void Leave(const talvo_test::ServiceFixture& service, const std::string& from, const std::string& to,
           int first, int count) {
  talvo_test::ImLinkTestClient sender;
  std::string error;
  sender.Connect({service.address(), service.cert_path().string()}, &error);
  sender.Login(from, im_link::kClientAndroid, "bench-" + from.substr(0, 8));
  std::int64_t last = 0;
  for (int i = 0; i < count; ++i) last = sender.SendRequest(talk::kTypeSend, SendData(first + i, to));
  sender.WaitForAnswer(last, std::chrono::seconds(60));
}

std::string MobileOfBenchAccount(int i) {
  char mobile[16];
  std::snprintf(mobile, sizeof(mobile), "139%08d", i + 1);
  return mobile;
}

}  // namespace

int main() {
  StoreBench();

  talvo_test::ServiceFixture service;
  service.set_extra_args({"--bench-rooms", std::to_string(kSessions)});
  if (!service.Start()) {
    std::fprintf(stderr, "talvo-service did not start: %s\n", service.error().c_str());
    return 1;
  }
  service.ExportClientEnvironment();
  ScopedTempDir data;
  ScopedEnv data_home("XDG_DATA_HOME", data.path().c_str());
  RegisteredTestThread ui_thread(0);
  ui_thread.Start();
  nim::SdkConfig config;
  config.database_encrypt_key_ = "0123456789abcdef0123456789abcdef";
  const std::string app_key(talvo::service::protocol::kImAppKey);
  nim::Client::Init(app_key, "ZiDedaVevu/", "", config);
  talvo_test::SignedClient http(service, std::string(talvo::service::protocol::kAppSigningKey));
  const std::string a = http.SessionToken("13800000001");
  const std::string b = http.SessionToken("13800000003");

  std::mutex mutex;
  std::size_t batched = 0;
  Clock::time_point last_batch;
  nim::Talk::RegReceiveMessagesCb([&](const std::list<nim::IMMessage>& msgs) {
    std::lock_guard lock(mutex);
    batched += msgs.size();
    last_batch = Clock::now();
  });

  // 2. B's login with 10,000 waiting from 200 senders.
  {
    const int per_sender = kMessages / kSessions;
    const auto leave_start = Clock::now();
    for (int s = 0; s < kSessions; ++s) {
      Leave(service, http.SessionToken(MobileOfBenchAccount(s)), b, s * per_sender, per_sender);
    }
    std::printf("left: %d messages from %d senders in %.1f ms\n", kMessages, kSessions,
                Ms(Clock::now() - leave_start));
    // The service alone: the same 10,000 for another account, taken by a bare link.
    const std::string c = http.SessionToken("13800000006");
    Leave(service, a, c, kMessages, kMessages);
    {
      talvo_test::ImLinkTestClient taker;
      std::string error;
      taker.Connect({service.address(), service.cert_path().string()}, &error);
      taker.Login(c, im_link::kClientAndroid, "bench-c");
      const auto pull_start = Clock::now();
      std::size_t taken = 0;
      for (;;) {
        const Json::Value answer = taker.WaitForAnswer(taker.SendRequest(talk::kTypeOffline));
        taken += answer["data"][talk::kKeyMsgs].size();
        if (!answer["data"][talk::kKeyMore].asBool()) break;
      }
      std::printf("service alone: %zu waiting messages taken by a bare link in %.1f ms\n", taken,
                  Ms(Clock::now() - pull_start));
    }

    const auto start = Clock::now();
    Answer<int> logged_in;
    nim::Client::Login(app_key, b, std::string(talvo::service::protocol::kImPassword), [&](const nim::LoginRes& res) {
      if (res.res_code_ != 200 || res.login_step_ >= 3) logged_in.Set(res.res_code_);
    });
    logged_in.Wait();
    const auto login_done = Clock::now();
    talvo_test::WaitUntil([&] {
      std::lock_guard lock(mutex);
      return batched >= static_cast<std::size_t>(kMessages);
    }, std::chrono::seconds(60));
    // The recent sessions as the lobby asks for them once the messages are in.
    Answer<std::pair<std::size_t, int>> sessions;
    nim::Session::QueryAllRecentSessionAsync([&](int, const nim::SessionDataList& list) {
      sessions.Set({list.sessions_.size(), list.unread_count_});
    });
    sessions.Wait();
    const auto sessions_done = Clock::now();
    std::lock_guard lock(mutex);
    std::printf("login: answered in %.1f ms; %zu waiting messages handed over %.1f ms after the "
                "login began; recent sessions: %zu sessions, %d unread, %.1f ms after it began "
                "(goal < 1000)\n",
                Ms(login_done - start), batched, Ms(last_batch - start), sessions.value.first,
                sessions.value.second, Ms(sessions_done - start));
  }
  Answer<int> out;
  nim::Client::Logout(3, [&](int code) { out.Set(code); });
  out.Wait();

  // 3. Latency A (the SDK here) → B (im_peer: the program's SDK and services in a process).
  {
    talvo_test::PeerProcess receiver("im_peer");
    if (!receiver.Start()) {
      std::fprintf(stderr, "im_peer did not start\n");
      return 1;
    }
    receiver.Send("login 13800000003");
    if (receiver.WaitFor("logged_in", std::chrono::seconds(20)).isNull()) {
      std::fprintf(stderr, "im_peer did not log in\n");
      return 1;
    }
    Answer<int> logged_in;
    nim::Client::Login(app_key, a, std::string(talvo::service::protocol::kImPassword), [&](const nim::LoginRes& res) {
      if (res.res_code_ != 200 || res.login_step_ >= 3) logged_in.Set(res.res_code_);
    });
    logged_in.Wait();
    std::vector<double> latencies;
    for (int i = 0; i < 1000; ++i) {
      const auto sent = Clock::now();
      nim::Talk::SendMsg(nim::Talk::CreateTextMessage(b, "ping " + std::to_string(i)).ToJsonString());
      receiver.WaitFor("receive");
      latencies.push_back(Ms(Clock::now() - sent));
    }
    // The same to a bare link of B: the SDK's send and the service, without a receiving SDK.
    std::vector<double> bare;
    {
      talvo_test::ImLinkTestClient link;
      std::string error;
      link.Connect({service.address(), service.cert_path().string()}, &error);
      link.Login(b, im_link::kClientAndroid, "bench-b");
      for (int i = 0; i < 1000; ++i) {
        const auto sent = Clock::now();
        nim::Talk::SendMsg(nim::Talk::CreateTextMessage(b, "bare " + std::to_string(i)).ToJsonString());
        link.WaitForFrame(talk::kTypeMsg);
        bare.push_back(Ms(Clock::now() - sent));
      }
    }
    // A's heartbeat: the ping of A's account (another client type, beside the SDK's).
    talvo_test::ImLinkTestClient heart;
    std::string error;
    heart.Connect({service.address(), service.cert_path().string()}, &error);
    heart.Login(a, im_link::kClientAndroid, "bench-a-heart");
    std::vector<double> pings;
    for (int i = 0; i < 200; ++i) {
      const auto sent = Clock::now();
      heart.WaitForAnswer(heart.SendRequest(im_link::kTypePing));
      pings.push_back(Ms(Clock::now() - sent));
    }
    std::sort(latencies.begin(), latencies.end());
    std::sort(bare.begin(), bare.end());
    std::sort(pings.begin(), pings.end());
    std::printf("latency: 1000 texts SDK to im_peer, median %.2f ms, p99 %.2f ms (goals 10, 40); "
                "to a bare link median %.2f ms, p99 %.2f ms; A's heartbeat round trip median "
                "%.2f ms, p99 %.2f ms\n",
                latencies[500], latencies[989], bare[500], bare[989], pings[100], pings[197]);
  }
  nim::Client::Cleanup();
  nim_http::Uninit();
  return 0;
}
