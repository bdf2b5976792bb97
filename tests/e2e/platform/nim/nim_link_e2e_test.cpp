// libnim's IM link through the program's wrapper (nim::Client), against a real talvo-service on
// loopback: login steps and failure codes, relogin series, heartbeat, kick-out, multi-device
// notices, logout exactly once, cleanup and frames that make no sense. Timers are configured
// tiny through the SDK's settings, so time-outs and back-offs take milliseconds.
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "e2e/service/signed_client.h"
#include "e2e/platform/nim/wrapper_service_suite.h"
#include "e2e/service_fixture.h"
#include "im_link_test_client.h"
#include "platform/base/framework_thread.h"
#include "platform/nim/c_api/nim_client_def.h"
#include "platform/nim/protocol/im_link_protocol.h"
#include "platform/nim/sdk/config/link_config.h"
#include "platform/nim/wrapper/nim_client.h"
#include "platform/nim/wrapper/post_to_ui.h"
#include "platform/nim/wrapper/sdk_loader.h"
#include "scoped_env.h"
#include "scoped_temp_dir.h"
#include "service/certificate.h"
#include "service/protocol.h"
#include "wait_until.h"

namespace talvo_test {
namespace {

namespace im = im_link;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// Drives the wrapper's login, relogin, notice and logout calls and checks what comes back against
// what the service process reports. The fixture sets the environment, initialises the client and
// registers callbacks that append to one mutex-guarded record; the helpers wait on that record,
// since results arrive on another thread. Tests provoke faults through the service's control
// commands, or by pausing, stopping and restarting it, and use separate protocol clients as the
// account's other devices. Addresses and timers have to be set before the login they are meant
// for. Login results pile up across logins, so a test that waits for a second login's end clears
// them first.
const std::string kAppKey(talvo::service::protocol::kImAppKey);
const std::string kImPassword(talvo::service::protocol::kImPassword);
// First relogin wait set by the fixture. A test that has to see that no relogin happens waits a
// multiple of it.
constexpr int kBackoffMs = 20;

// Everything the wrapper hands to the UI thread, in arrival order.
struct Events {
  // Guards the lists and the counter below. It is not recursive, so Copy and Count must not be
  // called by a thread that already holds it.
  std::mutex mutex;
  std::vector<nim::LoginRes> logins;
  std::vector<nim::LoginRes> relogins;
  // Pushed under the same lock as relogins, so index i in both lists is the same notice.
  std::vector<Clock::time_point> relogin_times;
  std::vector<Clock::time_point> disconnect_times;
  std::vector<nim::MultiSpotLoginRes> multispots;
  std::vector<nim::KickOtherRes> kick_others;
  std::vector<nim::KickoutRes> kickouts;
  std::vector<nim::NIMResCode> logouts;
  // Callbacks that ran on a thread other than the UI thread. Tests expect 0.
  int off_ui_thread = 0;

  // Called with the mutex held, from inside a callback, because it looks at the calling thread and
  // changes the counter.
  void Note() {
    if (nbase::ThreadManager::QueryThreadId() != nim::kUiThreadId) ++off_ui_thread;
  }
  // Returns a snapshot, so that a test can index and compare without holding up the callbacks. The
  // list must be one of this object's own, as only its mutex is taken.
  template <typename T>
  std::vector<T> Copy(const std::vector<T>& list) {
    std::lock_guard lock(mutex);
    return list;
  }
  template <typename T>
  std::size_t Count(const std::vector<T>& list) {
    std::lock_guard lock(mutex);
    return list.size();
  }
};

// Waits until the UI thread has run everything posted to it before now.
void FlushUi() {
  // The flag has its own mutex because it is set on the UI thread and read on the test's thread.
  std::mutex mutex;
  bool done = false;
  nim::PostToUi([&] {
    std::lock_guard lock(mutex);
    done = true;
  });
  ASSERT_TRUE(WaitUntil([&] {
    std::lock_guard lock(mutex);
    return done;
  }));
}

// A loopback port that nothing listens on (taken and given back).
int ClosedPort() {
  // The address stays zeroed except for family and host, so bind gets port 0 and the kernel picks
  // a free port, which getsockname then reads back. The socket never listens, so a connection to
  // that port after the close is refused.
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  socklen_t size = sizeof address;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
  ::close(fd);
  return ntohs(address.sin_port);
}

class NimLinkTest : public WrapperServiceSuite {
 protected:

  // The address and timers go into the environment before Init. Later Set calls in a test override
  // them for the logins that follow.
  void SetUp() override {
    PointAt(*service_);
    // Tiny timers; each test may change them before it logs in.
    Set("TALVO_IM_DEBUG_CONNECT_TIMEOUT_MS", "3000");
    Set("TALVO_IM_DEBUG_ANSWER_TIMEOUT_MS", "3000");
    Set("TALVO_IM_DEBUG_LOGOUT_TIMEOUT_MS", "3000");
    Set("TALVO_IM_DEBUG_HEARTBEAT_MS", "1000");
    Set("TALVO_IM_DEBUG_HEARTBEAT_TIMEOUT_MS", "15000");
    Set("TALVO_IM_DEBUG_RELOGIN_BACKOFF_MS", std::to_string(kBackoffMs));
    // nullptr picks the const char* overload, since a pointer conversion beats the user-defined
    // one to std::string; no string is built from null. The tests then expect the client to show
    // up as type 4.
    Set("TALVO_IM_DEBUG_CLIENT_TYPE", nullptr);
    nim::SdkConfig config;
    // Length of one relogin series: with the service down, five attempts fail and only the fifth
    // reports that it is no longer retrying.
    config.login_max_retry_times_ = 5;
    ASSERT_TRUE(nim::Client::Init(kAppKey, "ZiDedaVevu/", "", config));
    RegisterNotices();
  }

  // Runs before the fixture's members are destroyed, so the callbacks' raw pointer to events_ and
  // the environment settings are still valid during Cleanup. Tests that call Cleanup themselves
  // get a second call here.
  void TearDown() override { nim::Client::Cleanup(); }

  // Address and certificate change together, because a service is only accepted with the
  // certificate that vouches for it.
  void PointAt(const ServiceFixture& service) {
    Set(nim_sdk::kServiceAddrEnv, service.address());
    Set(nim_sdk::kServiceCaEnv, service.cert_path().string());
  }

  void Set(const char* name, const std::string& value) { Set(name, value.c_str()); }
  // Each setting is held by an object in env_, so it outlives the call and lasts until the fixture
  // is destroyed.
  void Set(const char* name, const char* value) {
    env_.push_back(std::make_unique<ScopedEnv>(name, value));
  }

  void RegisterNotices() {
    // The callbacks capture a plain pointer to the record, not the fixture. Each one locks first,
    // then checks its thread, then appends, so a waiting test never sees half an entry.
    Events* events = &events_;
    nim::Client::RegReloginCb([events](const nim::LoginRes& res) {
      std::lock_guard lock(events->mutex);
      events->Note();
      events->relogins.push_back(res);
      events->relogin_times.push_back(Clock::now());
    });
    nim::Client::RegDisconnectCb([events] {
      std::lock_guard lock(events->mutex);
      events->Note();
      events->disconnect_times.push_back(Clock::now());
    });
    nim::Client::RegMultispotLoginCb([events](const nim::MultiSpotLoginRes& res) {
      std::lock_guard lock(events->mutex);
      events->Note();
      events->multispots.push_back(res);
    });
    nim::Client::RegKickOtherClientCb([events](const nim::KickOtherRes& res) {
      std::lock_guard lock(events->mutex);
      events->Note();
      events->kick_others.push_back(res);
    });
    nim::Client::RegKickoutCb([events](const nim::KickoutRes& res) {
      std::lock_guard lock(events->mutex);
      events->Note();
      events->kickouts.push_back(res);
    });
  }

  // Takes the relogin and disconnect notices from libnim's C entry points instead of the
  // wrapper, so they are recorded (and timed) on the SDK's thread as it reports them.
  void RecordOnTheSdkThread() {
    // The functions are looked up by name in the loaded library, and the casts must match the C
    // signatures. Registering here takes the place of the wrapper's own callbacks, so call it
    // after RegisterNotices.
    auto relogin = nim::SdkLoader::GetFunction<nim_client_reg_auto_relogin_cb_func>(
        nim::SdkLibrary::kNim, "nim_client_reg_auto_relogin_cb");
    auto disconnect = nim::SdkLoader::GetFunction<nim_client_reg_disconnect_cb_func>(
        nim::SdkLibrary::kNim, "nim_client_reg_disconnect_cb");
    ASSERT_TRUE(relogin && disconnect);
    // A C callback cannot capture, so the record travels as user_data and is cast back inside.
    // Note is left out on purpose: these run on the SDK's thread and would be counted as off the
    // UI thread.
    relogin(
        "",
        [](const char* json, const void* user_data) {
          auto* events = static_cast<Events*>(const_cast<void*>(user_data));
          std::lock_guard lock(events->mutex);
          events->relogins.push_back(nim::Client::ParseLoginRes(json));
          events->relogin_times.push_back(Clock::now());
        },
        &events_);
    disconnect(
        "",
        [](const char*, const void* user_data) {
          auto* events = static_cast<Events*>(const_cast<void*>(user_data));
          std::lock_guard lock(events->mutex);
          events->disconnect_times.push_back(Clock::now());
        },
        &events_);
  }

  // Gets a session token for the mobile number over signed HTTP; the tests use that token as the
  // IM account name. With another service passed in, the token comes from that one, which matters
  // because a login has to go to the service that issued it. A failure is only noted, and the
  // empty token is still returned.
  std::string Token(const std::string& mobile, const ServiceFixture* service = nullptr) {
    SignedClient http(service ? *service : *service_,
                      std::string(talvo::service::protocol::kAppSigningKey));
    const std::string token = http.SessionToken(mobile);
    EXPECT_FALSE(token.empty()) << mobile;
    return token;
  }

  // Returns as soon as the wrapper has accepted the request; the steps arrive later in
  // events_.logins. The assertion leaves only this helper, not the calling test.
  void StartLogin(const std::string& account, const std::string& password = kImPassword,
                  const std::string& app_key = kAppKey) {
    Events* events = &events_;
    ASSERT_TRUE(nim::Client::Login(app_key, account, password, [events](const nim::LoginRes& res) {
      std::lock_guard lock(events->mutex);
      events->Note();
      events->logins.push_back(res);
    }));
  }

  // The last login result once it has come (code other than 200, or step 3).
  nim::LoginRes WaitForLoginEnd() {
    // Looks at the newest entry only: 200 at steps 1 and 2 keeps waiting, 200 at step 3 or, say,
    // 415 at step 2 ends it. An end left over from an earlier login would satisfy it at once. On
    // time-out it returns the last step seen, or a default result if there was none.
    nim::LoginRes last;
    EXPECT_TRUE(WaitUntil(
        [&] {
          // The list is read directly here, because Count or Copy would lock the mutex a second
          // time.
          std::lock_guard lock(events_.mutex);
          if (events_.logins.empty()) return false;
          last = events_.logins.back();
          return last.res_code_ != 200 || last.login_step_ == 3;
        },
        std::chrono::seconds(20)));
    return last;
  }

  void LogIn(const std::string& account) {
    StartLogin(account);
    const nim::LoginRes res = WaitForLoginEnd();
    ASSERT_EQ(res.res_code_, 200);
    ASSERT_EQ(res.login_step_, 3);
  }

  // Waits for the n-th relogin result (from 1) and returns it.
  nim::LoginRes WaitForRelogin(std::size_t n,
                               std::chrono::milliseconds timeout = std::chrono::seconds(20)) {
    // n counts every relogin result, also those that do not end an attempt. If the n-th never
    // comes, the failure is recorded and a default result returned, so the index below stays in
    // range.
    EXPECT_TRUE(WaitUntil([&] { return events_.Count(events_.relogins) >= n; }, timeout)) << n;
    const auto relogins = events_.Copy(events_.relogins);
    return relogins.size() >= n ? relogins[n - 1] : nim::LoginRes{};
  }

  // Waits for the first relogin result that ends an attempt (200 at step 3, or a failure).
  nim::LoginRes WaitForReloginEnd(std::size_t from = 0) {
    // `from` is an index into relogins: passing the count taken before a new series skips the ends
    // of the old one.
    nim::LoginRes found;
    EXPECT_TRUE(WaitUntil(
        [&] {
          const auto relogins = events_.Copy(events_.relogins);
          for (std::size_t i = from; i < relogins.size(); ++i) {
            if (relogins[i].res_code_ != 200 || relogins[i].login_step_ == 3) {
              found = relogins[i];
              return true;
            }
          }
          return false;
        },
        std::chrono::seconds(20)));
    return found;
  }

  // The relogin results that ended an attempt, in order.
  std::vector<nim::LoginRes> ReloginEnds() {
    // With the service down each failed attempt adds one entry; steps that came through with 200
    // before step 3 are left out.
    std::vector<nim::LoginRes> ends;
    for (const nim::LoginRes& res : events_.Copy(events_.relogins)) {
      if (res.res_code_ != 200 || res.login_step_ == 3) ends.push_back(res);
    }
    return ends;
  }

  int Online(const std::string& mobile, const ServiceFixture* service = nullptr) {
    return (service ? *service : *service_).OnlineImClients(mobile);
  }

  // Returns a client that speaks the link protocol itself, beside the SDK. It is connected but not
  // logged in, so the caller chooses its client type and device id.
  std::unique_ptr<ImLinkTestClient> OtherDevice(const ServiceFixture& service) {
    auto client = std::make_unique<ImLinkTestClient>();
    std::string error;
    EXPECT_TRUE(client->Connect({service.address(), service.cert_path().string()}, &error))
        << error;
    return client;
  }

  std::vector<std::unique_ptr<ScopedEnv>> env_;
  Events events_;
};

// A successful login reports steps 1, 2 and 3, each with 200, so the result of step n sits at
// index n - 1.
TEST_F(NimLinkTest, LoginArrivesStepByStepOnTheUiThreadAndTheServiceHasTheClient) {
  LogIn(Token("13800000001"));
  const auto logins = events_.Copy(events_.logins);
  ASSERT_EQ(logins.size(), 3u);
  for (int step = 1; step <= 3; ++step) {
    EXPECT_EQ(logins[step - 1].res_code_, 200);
    EXPECT_EQ(logins[step - 1].login_step_, step);
    EXPECT_FALSE(logins[step - 1].relogin_);
  }
  EXPECT_TRUE(logins[2].other_clients_.empty());
  EXPECT_EQ(events_.off_ui_thread, 0);
  EXPECT_TRUE(service_->WaitForOutput("im login 13800000001 type 4 device "));
  std::string clients;
  ASSERT_EQ(service_->Ctl({"clients", "13800000001"}, &clients), 0);
  EXPECT_NE(clients.find("\"client_type\":4"), std::string::npos) << clients;
}

// The three cases fail at step 3, not 2: the link itself was made and the service's answer was the
// refusal.
TEST_F(NimLinkTest, TheServiceRefusesAWrongAccountPasswordOrAppKeyWith302) {
  const std::string token = Token("13800000003");
  struct Case {
    const char* what;
    std::string account;
    std::string password;
    std::string app_key;
  };
  const Case cases[] = {
      {"unknown account", "ffffffffffffffffffffffffffffffff", kImPassword, kAppKey},
      {"wrong IM password", token, "123456", kAppKey},
      {"wrong app key", token, kImPassword, "0000"},
  };
  for (const Case& c : cases) {
    StartLogin(c.account, c.password, c.app_key);
    const nim::LoginRes res = WaitForLoginEnd();
    EXPECT_EQ(res.res_code_, 302) << c.what;
    EXPECT_EQ(res.login_step_, 3) << c.what;
    // Without the clear, the next round's wait would find this round's 302 and return before its
    // own login had ended.
    std::lock_guard lock(events_.mutex);
    events_.logins.clear();
  }
  // A refused login leaves no client behind on the service.
  EXPECT_EQ(Online("13800000003"), 0);
}

TEST_F(NimLinkTest, ALinkThatCannotBeMadeGivesItsCode) {
  ScopedTempDir other_cert;
  // A second certificate made in its own directory. Given as the CA, it does not vouch for the
  // running service, so the address is right but the link is refused by the client.
  const auto foreign = talvo::service::EnsureCertificate(other_cert.path());
  struct Case {
    const char* what;
    std::string address;
    std::string ca;
    int code;
  };
  // Two kinds of failure are told apart: an address that was reached but gave no usable link
  // yields 415, one that could not be resolved or parsed yields 10010.
  const Case cases[] = {
      {"refused port", "127.0.0.1:" + std::to_string(ClosedPort()), service_->cert_path().string(),
       415},
      {"certificate not trusted", service_->address(), foreign.cert_pem.string(), 415},
      {"unresolvable host", "no-such-host.invalid:443", service_->cert_path().string(), 10010},
      {"unusable address", "no port here", service_->cert_path().string(), 10010},
  };
  for (const Case& c : cases) {
    Set(nim_sdk::kServiceAddrEnv, c.address);
    Set(nim_sdk::kServiceCaEnv, c.ca);
    // The account does not matter, since no case gets as far as sending it.
    StartLogin("anyone");
    const nim::LoginRes res = WaitForLoginEnd();
    EXPECT_EQ(res.res_code_, c.code) << c.what;
    EXPECT_EQ(res.login_step_, 2) << c.what << ": the link step failed";
    std::lock_guard lock(events_.mutex);
    events_.logins.clear();
  }
}

TEST_F(NimLinkTest, TheServiceAnswersTooLateOrRefuses) {
  const std::string token = Token("13800000004");
  // The service holds its answer for 5000 ms against a limit of 200 ms, so the SDK gives up by
  // itself with 408.
  Set("TALVO_IM_DEBUG_ANSWER_TIMEOUT_MS", "200");
  ASSERT_EQ(service_->Ctl({"delay", "13800000004", "5000"}), 0);
  StartLogin(token);
  nim::LoginRes res = WaitForLoginEnd();
  EXPECT_EQ(res.res_code_, 408);
  EXPECT_EQ(res.login_step_, 3);

  // The service's code is passed on unchanged. The 200 ms limit still holds, so the refusal has to
  // arrive within it or the result would be 408.
  for (int code : {417, 503}) {
    {
      std::lock_guard lock(events_.mutex);
      events_.logins.clear();
    }
    ASSERT_EQ(service_->Ctl({"refuse", "13800000004", std::to_string(code)}), 0);
    StartLogin(token);
    res = WaitForLoginEnd();
    EXPECT_EQ(res.res_code_, code);
    EXPECT_EQ(res.login_step_, 3);
  }
}

TEST_F(NimLinkTest, ACutLinkGivesTheDisconnectNoticeAndTheSdkLogsInAgain) {
  LogIn(Token("13800000006"));
  ASSERT_EQ(service_->Ctl({"cut", "13800000006"}), 0);
  const nim::LoginRes res = WaitForReloginEnd();
  EXPECT_EQ(res.res_code_, 200);
  EXPECT_TRUE(res.relogin_);
  EXPECT_EQ(res.login_step_, 3);
  // One cut gives one notice, however many relogin steps follow.
  EXPECT_EQ(events_.Count(events_.disconnect_times), 1u);
  {
    std::lock_guard lock(events_.mutex);
    ASSERT_FALSE(events_.relogin_times.empty());
    EXPECT_LE(events_.disconnect_times[0], events_.relogin_times[0]) << "the notice comes first";
  }
  EXPECT_EQ(events_.Count(events_.logins), 3u) << "relogins do not reach the login's callback";
  EXPECT_TRUE(service_->WaitForOutput("im relogin 13800000006 type 4"));
  EXPECT_EQ(Online("13800000006"), 1);
}

TEST_F(NimLinkTest, TheHeartbeatNoticesASilentService) {
  // Heartbeats every 50 ms against a limit of 1000 ms: many answers can be late before the link
  // counts as lost.
  Set("TALVO_IM_DEBUG_HEARTBEAT_MS", "50");
  Set("TALVO_IM_DEBUG_HEARTBEAT_TIMEOUT_MS", "1000");
  LogIn(Token("13800000007"));
  // Answered heartbeats keep the link past the silence limit.
  const auto logged_in = Clock::now();
  // Used as a plain pause. 1500 ms is past the 1000 ms limit, so a link that did not count the
  // answers would have been dropped by now.
  ASSERT_TRUE(WaitUntil([&] { return Clock::now() - logged_in > milliseconds(1500); }));
  EXPECT_EQ(events_.Count(events_.disconnect_times), 0u);

  const auto silenced = Clock::now();
  ASSERT_EQ(service_->Ctl({"silence", "13800000007"}), 0);
  // The link is not closed here, only unanswered, so the notice can come from the silence limit
  // alone.
  ASSERT_TRUE(WaitUntil([&] { return events_.Count(events_.disconnect_times) == 1; }));
  // The 1000 ms count from the last frame the SDK took, which comes before `silenced` by up to
  // a heartbeat and by however late the last answers were: 114 ms on a loaded machine.
  EXPECT_GE(events_.Copy(events_.disconnect_times)[0] - silenced, milliseconds(700));
  EXPECT_EQ(WaitForReloginEnd().res_code_, 200) << "a new link is answered again";
}

TEST_F(NimLinkTest, ReloginsBackOffWhileTheServiceIsDownAndANewSeriesIsAskedFor) {
  constexpr int kSeriesBackoffMs = 50;
  Set("TALVO_IM_DEBUG_RELOGIN_BACKOFF_MS", std::to_string(kSeriesBackoffMs));
  // The back-off is measured where the SDK reports, on its own thread (the UI thread may take
  // the notices late under load): these two notices go straight to the C interface.
  RecordOnTheSdkThread();
  ScopedTempDir data;
  // The test stops and restarts this service, so it runs its own instead of the suite's. The data
  // directory is declared first and outlives it; the restarted service finds the same accounts and
  // certificate there.
  auto own = std::make_unique<ServiceFixture>(data.path());
  ASSERT_TRUE(own->Start()) << own->error();
  PointAt(*own);
  const std::string token = Token("13800000008", own.get());
  LogIn(token);
  const std::uint16_t port = own->port();
  ASSERT_EQ(own->Stop(), 0);

  // Five ends, one for each retry allowed by the fixture. The least total wait is 50 + 100 + 200 +
  // 400 + 800 = 1550 ms, well within the 20 seconds.
  ASSERT_TRUE(WaitUntil([&] { return ReloginEnds().size() == 5; }, std::chrono::seconds(20)));
  const auto ends = ReloginEnds();
  for (std::size_t i = 0; i < ends.size(); ++i) {
    EXPECT_EQ(ends[i].res_code_, 415) << i;
    EXPECT_TRUE(ends[i].relogin_);
    // True for the first four failures and false for the fifth, which closes the series.
    EXPECT_EQ(ends[i].retrying_, i + 1 < ends.size()) << "still retrying until the last, " << i;
  }
  // Each attempt waited twice as long as the one before.
  std::vector<Clock::time_point> failures;
  {
    std::lock_guard lock(events_.mutex);
    ASSERT_EQ(events_.disconnect_times.size(), 1u);
    // The lost link is the starting point for the first wait; with the five failed attempts this
    // makes six times and five gaps.
    failures.push_back(events_.disconnect_times[0]);
    for (std::size_t i = 0; i < events_.relogins.size(); ++i) {
      if (events_.relogins[i].res_code_ != 200) failures.push_back(events_.relogin_times[i]);
    }
  }
  ASSERT_EQ(failures.size(), 6u);
  for (std::size_t i = 1; i < failures.size(); ++i) {
    // The shift doubles the minimum: gap 1 is at least 50 ms, gap 3 at least 200 ms, gap 5 at
    // least 800 ms. Only lower bounds are checked, as a loaded machine can make a gap longer.
    EXPECT_GE(failures[i] - failures[i - 1], milliseconds(kSeriesBackoffMs << (i - 1)))
        << "attempt " << i;
  }

  // The series is over; the service comes back on the same port and data; a relogin asked for
  // starts a new series that gets in with the same token.
  ServiceFixture again(data.path(), port);
  ASSERT_TRUE(again.Start()) << again.error();
  // Taken before Relogin, so that the wait below skips the five failures of the finished series.
  const std::size_t before = events_.Count(events_.relogins);
  nim::Client::Relogin();
  const nim::LoginRes res = WaitForReloginEnd(before);
  EXPECT_EQ(res.res_code_, 200);
  EXPECT_TRUE(res.relogin_);
  EXPECT_EQ(Online("13800000008", &again), 1);
  // The client goes before the service, so that stopping it does not look like another lost link
  // and start a new series.
  nim::Client::Cleanup();
  EXPECT_EQ(again.Stop(), 0);
}

TEST_F(NimLinkTest, AServiceRestartedWithinTheSeriesIsFoundAgain) {
  // Leaves time for the restart: after the first failure the doubling waits add up to 600 + 1200 +
  // 2400 + 4800 = 9000 ms. With the fixture's 20 ms the series could be over before the service is
  // up.
  Set("TALVO_IM_DEBUG_RELOGIN_BACKOFF_MS", "300");
  ScopedTempDir data;
  auto own = std::make_unique<ServiceFixture>(data.path());
  ASSERT_TRUE(own->Start()) << own->error();
  PointAt(*own);
  LogIn(Token("13800000009", own.get()));
  const std::uint16_t port = own->port();
  ASSERT_EQ(own->Stop(), 0);
  // Waiting for one failure first makes sure that the service was really missed once and that the
  // series is still running.
  const nim::LoginRes failed = WaitForReloginEnd();
  EXPECT_EQ(failed.res_code_, 415);
  EXPECT_TRUE(failed.retrying_);

  ServiceFixture again(data.path(), port);
  ASSERT_TRUE(again.Start()) << again.error();
  ASSERT_TRUE(WaitUntil(
      [&] {
        const auto ends = ReloginEnds();
        // Also stops when the series has given up, so a failure shows at once in the check below
        // instead of after the full 20 seconds.
        return !ends.empty() && (ends.back().res_code_ == 200 || !ends.back().retrying_);
      },
      std::chrono::seconds(20)));
  EXPECT_EQ(ReloginEnds().back().res_code_, 200);
  EXPECT_TRUE(again.WaitForOutput("im relogin 13800000009 type 4"));
  nim::Client::Cleanup();
  EXPECT_EQ(again.Stop(), 0);
}

TEST_F(NimLinkTest, ASecondLoginOfTheSameTypeKicksTheSdkOutForGood) {
  const std::string token = Token("13800000010");
  LogIn(token);
  auto other = OtherDevice(*service_);
  // The SDK is logged in as the same client type, so this login takes its place.
  ASSERT_EQ(other->Login(token, im::kClientPc, "other-pc")[im::kKeyCode].asInt(), 200);

  ASSERT_TRUE(WaitUntil([&] { return events_.Count(events_.kickouts) == 1; }));
  const nim::KickoutRes kick = events_.Copy(events_.kickouts)[0];
  EXPECT_EQ(kick.client_type_, im::kClientPc);
  EXPECT_EQ(kick.kick_reason_, im::kKickSameClientType);
  // The SDK's link is gone and stays gone: no disconnect notice, no relogin.
  EXPECT_TRUE(service_->WaitForOutput("im kick-out 13800000010 type 4"));
  const auto kicked_at = Clock::now();
  // 20 * 20 = 400 ms, while a first relogin would be due 20 ms after the link went. FlushUi then
  // brings in whatever was already posted, so the zero counts below mean something.
  ASSERT_TRUE(WaitUntil([&] { return Clock::now() - kicked_at > milliseconds(20 * kBackoffMs); }));
  FlushUi();
  EXPECT_EQ(events_.Count(events_.disconnect_times), 0u);
  EXPECT_EQ(events_.Count(events_.relogins), 0u);
  // The one client left is the other PC.
  EXPECT_EQ(Online("13800000010"), 1);
  // Nothing to log back in with either.
  nim::Client::Relogin();
  // The kick-out also dropped the stored login, so the attempt is refused with 302, as it is when
  // there never was a login.
  EXPECT_EQ(WaitForReloginEnd().res_code_, 302);
}

TEST_F(NimLinkTest, TheSdkHearsOfOtherDevicesAndOfTheOnesItPushedOut) {
  const std::string token = Token("13800000011");
  auto phone = OtherDevice(*service_);
  auto old_pc = OtherDevice(*service_);
  // Both devices log in before the SDK. The phone has another client type and stays; the old PC
  // has the SDK's type and is pushed out, so only the phone is listed in the login result.
  ASSERT_EQ(phone->Login(token, im::kClientAndroid, "phone")[im::kKeyCode].asInt(), 200);
  ASSERT_EQ(old_pc->Login(token, im::kClientPc, "old-pc")[im::kKeyCode].asInt(), 200);

  LogIn(token);
  const nim::LoginRes login = events_.Copy(events_.logins).back();
  ASSERT_EQ(login.other_clients_.size(), 1u);
  EXPECT_EQ(login.other_clients_.front().device_id_, "phone");
  EXPECT_EQ(login.other_clients_.front().client_type_, im::kClientAndroid);
  EXPECT_EQ(login.other_clients_.front().app_account_, token);
  ASSERT_TRUE(WaitUntil([&] { return events_.Count(events_.kick_others) == 1; }));
  const nim::KickOtherRes pushed = events_.Copy(events_.kick_others)[0];
  EXPECT_EQ(pushed.res_code_, 200);
  EXPECT_EQ(pushed.device_ids_, std::list<std::string>{"old-pc"});

  // The phone leaves and comes back.
  Json::Value logout(Json::objectValue);
  logout[im::kKeyLogoutType] = 3;
  // Waiting for the answer makes the service finish the logout before the new phone logs in, which
  // fixes the order of the two notices.
  phone->WaitForAnswer(phone->SendRequest(im::kTypeLogout, logout));
  auto phone_again = OtherDevice(*service_);
  ASSERT_EQ(phone_again->Login(token, im::kClientAndroid, "phone-2")[im::kKeyCode].asInt(), 200);
  ASSERT_TRUE(WaitUntil([&] { return events_.Count(events_.multispots) == 2; }));
  const auto notices = events_.Copy(events_.multispots);
  EXPECT_EQ(notices[0].notify_type_, im::kNotifyOffline);
  EXPECT_EQ(notices[0].other_clients_.front().device_id_, "phone");
  EXPECT_EQ(notices[1].notify_type_, im::kNotifyOnline);
  EXPECT_EQ(notices[1].other_clients_.front().device_id_, "phone-2");
  EXPECT_EQ(events_.off_ui_thread, 0);
}

TEST_F(NimLinkTest, LogoutCallsBackExactlyOnceInItsThreeCases) {
  std::vector<nim::NIMResCode> codes;
  std::mutex mutex;
  auto logout = [&](int type) {
    // The callback holds references to this test's locals, so each logout is waited for before the
    // test goes on.
    nim::Client::Logout(type, [&](nim::NIMResCode code) {
      std::lock_guard lock(mutex);
      codes.push_back(code);
    });
  };
  auto count = [&] {
    std::lock_guard lock(mutex);
    return codes.size();
  };

  // Without a link: at once.
  logout(3);
  ASSERT_TRUE(WaitUntil([&] { return count() == 1; }));
  EXPECT_EQ(codes[0], 200);

  // On the service's answer.
  const std::string token = Token("13800000012");
  LogIn(token);
  logout(3);
  ASSERT_TRUE(WaitUntil([&] { return count() == 2; }));
  EXPECT_EQ(codes[1], 200);
  EXPECT_TRUE(service_->WaitForOutput("im logout 13800000012 type 4 logout type 3"));
  EXPECT_EQ(Online("13800000012"), 0);

  // No answer: after the logout time-out, and the late answer changes nothing.
  Set("TALVO_IM_DEBUG_LOGOUT_TIMEOUT_MS", "300");
  {
    // The first login's step 3 is still in the list and would end the wait in LogIn before the
    // second login is through.
    std::lock_guard lock(events_.mutex);
    events_.logins.clear();
  }
  LogIn(token);
  // A paused service keeps the connection open but answers nothing, so only the 300 ms time-out
  // can end the logout, with 408.
  service_->Pause();
  const auto asked = Clock::now();
  logout(1);
  ASSERT_TRUE(WaitUntil([&] { return count() == 3; }));
  EXPECT_GE(Clock::now() - asked, milliseconds(300));
  EXPECT_EQ(codes[2], 408);
  service_->Resume();
  // Once resumed, the service still handles the request. The count checked after the flush has to
  // stay at 3, so its late answer must not call back again.
  EXPECT_TRUE(service_->WaitForOutput("im logout 13800000012 type 4 logout type 1"));
  ASSERT_TRUE(WaitUntil([&] { return Online("13800000012") == 0; }));
  FlushUi();
  EXPECT_EQ(count(), 3u);
  EXPECT_EQ(events_.Count(events_.disconnect_times), 0u) << "a logout is no lost link";
  EXPECT_EQ(events_.Count(events_.relogins), 0u);
}

TEST_F(NimLinkTest, CleanupClosesTheLinkAndNothingIsCalledBackAfterIt) {
  const std::string token = Token("13800000001");
  LogIn(token);
  ASSERT_EQ(Online("13800000001"), 1);
  // A login of this account's that will be answered late, then the SDK goes.
  ASSERT_EQ(service_->Ctl({"delay", "13800000001", "300"}), 0);
  StartLogin(token);
  // The first login gave three results, the second has given two; the 300 ms delay holds back its
  // step 3 while Cleanup runs.
  ASSERT_TRUE(WaitUntil([&] { return events_.Count(events_.logins) >= 5; }));  // steps 1 and 2
  nim::Client::Cleanup();
  // Counted after Cleanup, so a result that slipped in before it does no harm; only later ones
  // break the comparison at the end.
  const std::size_t logins = events_.Count(events_.logins);
  ASSERT_TRUE(WaitUntil([&] { return Online("13800000001") == 0; }));
  // Another client of the type would kick this one out, if it were still there.
  auto other = OtherDevice(*service_);
  ASSERT_EQ(other->Login(token, im::kClientPc, "after")[im::kKeyCode].asInt(), 200);
  ASSERT_TRUE(WaitUntil([&] { return Online("13800000001") == 1; }));
  // A callback that had been posted late would run before this returns and show up in the counts
  // below.
  FlushUi();
  EXPECT_EQ(events_.Count(events_.logins), logins);
  EXPECT_EQ(events_.Count(events_.kickouts), 0u);
  EXPECT_EQ(events_.Count(events_.disconnect_times), 0u);
  EXPECT_EQ(events_.Count(events_.relogins), 0u);
}

TEST_F(NimLinkTest, FramesThatMakeNoSenseAreDroppedAndAnOversizedOneLosesTheLink) {
  LogIn(Token("13800000003"));
  // Not JSON, not an object, an unknown type, then known types with wrongly typed or missing
  // fields.
  for (const std::string text :
       {"not json", "[1]", R"({"type":"mystery"})",
        R"({"type":"kickout","data":{"client_type":"4"}})",
        R"({"type":"multispot","data":{"notify_type":2,"other_clients":"all"}})",
        R"({"type":"kick_other","data":{"device_ids":[7]}})",
        R"({"type":"login","rid":"x","code":200})"}) {
    ASSERT_EQ(service_->Ctl({"send", "13800000003", text}), 0) << text;
  }
  // A well-formed notice after them arrives: the link is still up and they were all read.
  ASSERT_EQ(service_->Ctl({"send", "13800000003",
                           R"({"type":"multispot","data":{"notify_type":3,"other_clients":[]}})"}),
            0);
  ASSERT_TRUE(WaitUntil([&] { return events_.Count(events_.multispots) == 1; }));
  // The frame above was sent with notify_type 3. Frames on one link arrive in order, so once it is
  // here the bad ones have been dealt with, and the zero counts below are final for them.
  EXPECT_EQ(events_.Copy(events_.multispots)[0].notify_type_, im::kNotifyOffline);
  EXPECT_EQ(events_.Count(events_.kickouts), 0u);
  EXPECT_EQ(events_.Count(events_.kick_others), 0u);
  EXPECT_EQ(events_.Count(events_.disconnect_times), 0u);

  // The padding alone is kMaxFrameBytes long, so with the JSON around it the frame is over the
  // limit. Unlike the frames above, this one costs the link, and the SDK then logs in again.
  ASSERT_EQ(service_->Ctl({"send", "13800000003",
                           "{\"type\":\"multispot\",\"pad\":\"" +
                               std::string(im::kMaxFrameBytes, 'x') + "\"}"}),
            0);
  ASSERT_TRUE(WaitUntil([&] { return events_.Count(events_.disconnect_times) == 1; }));
  EXPECT_EQ(WaitForReloginEnd().res_code_, 200);
}

TEST_F(NimLinkTest, AReloginWithNothingToLogInWithIsRefused) {
  // Init has run but no login, so there is no account to use. The answer comes with retrying_
  // false: no series is started.
  nim::Client::Relogin();
  const nim::LoginRes res = WaitForReloginEnd();
  EXPECT_EQ(res.res_code_, 302);
  EXPECT_FALSE(res.retrying_);
}

}  // namespace
}  // namespace talvo_test
