// The IM client session on a hand-driven clock: login steps and failures, heartbeat, relogin
// series with back-off, logout exactly once, kick-out, notices and frames that make no sense.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "fake_link_env.h"
#include "platform/base/json_reader.h"
#include "platform/nim/sdk/link/link_frames.h"
#include "platform/nim/protocol/im_link_protocol.h"
#include "platform/nim/sdk/link/client_session.h"

namespace {

using nim_sdk::ClientSession;
using nim_sdk::LoginResult;
using talvo_test::FakeLinkEnv;
namespace p = im_link;

// These limits all differ, so advancing the clock by one of them shows which timer fired. The code
// alone would not tell: both a connect and a login answer that come too late give 408.
constexpr int kConnectMs = 100;
constexpr int kAnswerMs = 200;
constexpr int kLogoutMs = 300;
constexpr int kHeartbeatMs = 50;
// Longer than three heartbeat intervals, so pings at 50, 100 and 150 ms can go unanswered before
// the link counts as lost at 170 ms.
constexpr int kSilenceMs = 170;
constexpr int kBackoffMs = 40;
// With the 40 ms base a whole series waits 40 + 80 + 160 + 320 + 640 = 1240 ms, so a test that
// advances 100000 ms goes far past the end of any series.
constexpr int kMaxAttempts = 5;

// Builds the service's reply to request `rid`. The default `data` is a null value, and the data
// key is then left out altogether rather than sent as null.
std::string Answer(const char* type, std::int64_t rid, int code, const Json::Value& data = {}) {
  Json::Value frame(Json::objectValue);
  frame[p::kKeyType] = type;
  frame[p::kKeyRequestId] = Json::Int64(rid);
  frame[p::kKeyCode] = code;
  if (!data.isNull()) frame[p::kKeyData] = data;
  return Json::FastWriter().write(frame);
}

// Builds a frame the service sends unasked, so it carries neither a request id nor a code. Readers
// of the frame must cope without a code, as the kick_other test checks.
std::string Notice(const char* type, const Json::Value& data) {
  Json::Value frame(Json::objectValue);
  frame[p::kKeyType] = type;
  frame[p::kKeyData] = data;
  return Json::FastWriter().write(frame);
}

// Has the fields that a client list entry needs to be accepted. The login time is cast to
// Json::Int64 because JsonCpp has its own 64-bit type for the constructor to match.
Json::Value OtherClientJson(const std::string& device, int type) {
  Json::Value client(Json::objectValue);
  client[p::kKeyClientAccount] = "acc";
  client[p::kKeyClientType] = type;
  client[p::kKeyClientOs] = "Android 14";
  client[p::kKeyDeviceId] = device;
  client[p::kKeyMacAddress] = "";
  client[p::kKeyLoginTime] = Json::Int64(1700000000);
  return client;
}

// Holds one session on a fake environment and records what it reports, so a test can drive links
// and clock by hand and then compare the records. Nothing here clears the records between logins:
// a test that logs in more than once clears them itself or looks at the last entry.
class ClientSessionTest : public testing::Test {
 protected:
  ClientSessionTest() {
    settings_.link.connect_timeout_ms = kConnectMs;
    settings_.link.answer_timeout_ms = kAnswerMs;
    settings_.link.logout_timeout_ms = kLogoutMs;
    settings_.link.heartbeat_interval_ms = kHeartbeatMs;
    settings_.link.heartbeat_timeout_ms = kSilenceMs;
    settings_.link.relogin_backoff_ms = kBackoffMs;
    settings_.link.client_type = 4;
    settings_.target =
        nim_sdk::LinkTarget{"127.0.0.1", "4433", "im.talvo.example", "/im/v1/link", ""};
    settings_.max_relogin_attempts = kMaxAttempts;

    // Every notice is recorded rather than checked here, which lets a test prove that a notice did
    // not come as well as that it did.
    nim_sdk::ClientNotices notices;
    notices.relogin = [this](const LoginResult& r) {
      relogins_.push_back(r);
      relogin_times_.push_back(env_.now_ms());
    };
    notices.disconnect = [this] { ++disconnects_; };
    notices.multispot = [this](const nim_sdk::MultispotNotice& n) { multispots_.push_back(n); };
    notices.kick_other = [this](const nim_sdk::KickOtherNotice& n) { kick_others_.push_back(n); };
    notices.kickout = [this](const nim_sdk::KickoutNotice& n) { kickouts_.push_back(n); };
    // The settings go in as a function that returns a copy of settings_, so a test can still
    // change them after the session has been built.
    session_.emplace(env_, std::move(notices), nim_sdk::ClientIdentity{"Linux 6", "dev-1", "aa:bb"},
                     [this] { return settings_; });
  }

  // Step 1 is reported from inside Login, so logins_ has already grown when this returns. The link
  // is still closed at that point and waits for Open() or Fail().
  void StartLogin() {
    session_->Login("key", "acc", "907381", [this](const LoginResult& r) { logins_.push_back(r); });
  }

  // The request id of the last frame the session sent on the current link.
  std::int64_t LastRid() { return env_.last_link().LastSent()[p::kKeyRequestId].asInt64(); }

  // Takes the request id from the last frame sent, so the link must be open and the login must be
  // the latest frame on it. After a ping, the answer would carry the ping's id instead.
  void AnswerLogin(int code, const Json::Value& data = {}) {
    env_.last_link().Receive(Answer(p::kTypeLogin, LastRid(), code, data));
  }

  // Brings the session to the logged-in state and adds three results to logins_, one for each
  // step. A failed ASSERT leaves this helper but not the test that called it, so later failures in
  // that test may only be a consequence.
  void LogIn(const Json::Value& data = {}) {
    StartLogin();
    env_.last_link().Open();
    AnswerLogin(p::kCodeOk, data);
    ASSERT_EQ(logins_.back().step, 3);
    ASSERT_EQ(logins_.back().code, 200);
  }

  // Ends the current link with `code`, as a failed connect or a broken link would.
  void FailNextLink(int code) { env_.last_link().Fail(code); }

  // Declared before session_, which is given a reference to it: members are destroyed in reverse
  // order, so the environment outlives the session.
  FakeLinkEnv env_;
  nim_sdk::SessionSettings settings_;
  // Optional so that the constructor body can fill in the settings and the notices before the
  // session is made from them.
  std::optional<ClientSession> session_;
  std::vector<LoginResult> logins_;
  std::vector<LoginResult> relogins_;
  std::vector<long long> relogin_times_;
  int disconnects_ = 0;
  std::vector<nim_sdk::MultispotNotice> multispots_;
  std::vector<nim_sdk::KickOtherNotice> kick_others_;
  std::vector<nim_sdk::KickoutNotice> kickouts_;
  std::vector<int> logouts_;
};

TEST_F(ClientSessionTest, LoginReportsThreeStepsAndSendsWhoItIs) {
  Json::Value data(Json::objectValue);
  // Appending to a key that does not exist yet creates it as an array, so this gives a list with
  // one client.
  data[p::kKeyOtherClients].append(OtherClientJson("phone-1", p::kClientAndroid));
  StartLogin();
  ASSERT_EQ(logins_.size(), 1u);
  // The fields are code, relogin, step, other_clients and retrying, in that order. Step 1 succeeds
  // before any link is up.
  EXPECT_EQ(logins_[0], (LoginResult{200, false, 1, {}, false}));
  ASSERT_EQ(env_.links().size(), 1u);
  EXPECT_EQ(env_.last_link().target.server_name, "im.talvo.example");
  EXPECT_TRUE(env_.last_link().sent.empty()) << "nothing is sent before the link is up";

  env_.last_link().Open();
  ASSERT_EQ(logins_.size(), 2u);
  EXPECT_EQ(logins_[1], (LoginResult{200, false, 2, {}, false}));
  const Json::Value login = env_.last_link().LastSent();
  EXPECT_EQ(login[p::kKeyType].asString(), p::kTypeLogin);
  EXPECT_GT(login[p::kKeyRequestId].asInt64(), 0);
  const Json::Value& sent = login[p::kKeyData];
  EXPECT_EQ(sent[p::kKeyAppKey].asString(), "key");
  EXPECT_EQ(sent[p::kKeyAccount].asString(), "acc");
  EXPECT_EQ(sent[p::kKeyPassword].asString(), "907381");
  EXPECT_FALSE(sent[p::kKeyRelogin].asBool());
  EXPECT_EQ(sent[p::kKeyClientType].asInt(), 4);
  EXPECT_EQ(sent[p::kKeyDeviceId].asString(), "dev-1");
  EXPECT_EQ(sent[p::kKeyClientOs].asString(), "Linux 6");

  AnswerLogin(200, data);
  ASSERT_EQ(logins_.size(), 3u);
  EXPECT_EQ(logins_[2].code, 200);
  EXPECT_EQ(logins_[2].step, 3);
  ASSERT_EQ(logins_[2].other_clients.size(), 1u);
  EXPECT_EQ(logins_[2].other_clients[0].device_id, "phone-1");
  EXPECT_EQ(logins_[2].other_clients[0].client_type, p::kClientAndroid);
  EXPECT_EQ(logins_[2].other_clients[0].login_time, 1700000000);
  EXPECT_TRUE(relogins_.empty());
}

// All the cases run on the same session, so they also show that a failed login leaves it fit for
// the next one.
TEST_F(ClientSessionTest, EveryWayALoginFailsEndsItWithOneResult) {
  struct Case {
    const char* what;
    std::function<void()> act;
    int code;
    int step;
  };
  // The step tells how far the login came: 2 when the link never opened, 3 when it opened but the
  // login was not accepted. The same code can occur with both, such as 415 for a link refused and
  // for one lost before the answer.
  const Case cases[] = {
      {"refused", [this] { FailNextLink(415); }, 415, 2},
      {"no route", [this] { FailNextLink(10010); }, 10010, 2},
      {"no link in time", [this] { env_.Advance(kConnectMs); }, 408, 2},
      {"wrong password",
       [this] {
         env_.last_link().Open();
         AnswerLogin(302);
       },
       302, 3},
      {"refused by the service",
       [this] {
         env_.last_link().Open();
         AnswerLogin(417);
       },
       417, 3},
      {"no answer in time",
       [this] {
         env_.last_link().Open();
         env_.Advance(kAnswerMs);
       },
       408, 3},
      {"link lost before the answer",
       [this] {
         env_.last_link().Open();
         FailNextLink(415);
       },
       415, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    logins_.clear();
    StartLogin();
    c.act();
    ASSERT_FALSE(logins_.empty());
    EXPECT_EQ(logins_.back(), (LoginResult{c.code, false, c.step, {}, false}));
    const std::size_t results = logins_.size();
    EXPECT_FALSE(env_.last_link().usable());
    // 2000 ms is more than the 1240 ms of a full relogin series, so a retry started by mistake
    // would show up in the checks below.
    env_.Advance(10 * kAnswerMs);
    EXPECT_EQ(logins_.size(), results) << "nothing follows the last result";
    EXPECT_TRUE(relogins_.empty()) << "a failed first login is not retried";
    EXPECT_EQ(env_.pending_timers(), 0u);
  }
}

TEST_F(ClientSessionTest, AnUnusableAddressIsNoRoute) {
  // The session asks for its settings when the login runs, so clearing the target now still takes
  // effect. Step 1 is reported as usual, then step 2 fails with 10010 inside the same call and no
  // link is ever made.
  settings_.target.reset();
  StartLogin();
  ASSERT_EQ(logins_.size(), 2u);
  EXPECT_EQ(logins_[1], (LoginResult{10010, false, 2, {}, false}));
  EXPECT_TRUE(env_.links().empty());
}

TEST_F(ClientSessionTest, HeartbeatPingsAndASilentServiceIsALostLink) {
  LogIn();
  auto& link = env_.last_link();
  // The login frame is already among the sent ones, so the ping is counted from here.
  const std::size_t before = link.sent.size();
  env_.Advance(kHeartbeatMs);
  ASSERT_EQ(link.sent.size(), before + 1);
  EXPECT_EQ(link.LastSent()[p::kKeyType].asString(), p::kTypePing);
  // Answers keep the link alive past the silence limit.
  for (int i = 0; i < 6; ++i) {
    // The last frame sent is the ping of the round before, so LastRid() is the id it waits on. Six
    // rounds of 50 ms make 300 ms, well past the 170 ms limit, and only the answers keep the link
    // up.
    link.Receive(Answer(p::kTypePing, LastRid(), 200));
    env_.Advance(kHeartbeatMs);
  }
  EXPECT_EQ(disconnects_, 0);
  EXPECT_TRUE(link.usable());
  // Then the service falls silent: the link is lost when the limit has passed since the last
  // frame, not before.
  link.Receive(Answer(p::kTypePing, LastRid(), 200));
  // More pings go out during these 169 ms, but the limit runs from the last frame received:
  // sending does not put it off.
  env_.Advance(kSilenceMs - 1);
  EXPECT_EQ(disconnects_, 0);
  env_.Advance(1);
  EXPECT_EQ(disconnects_, 1);
  EXPECT_TRUE(link.closed_by_owner);
}

TEST_F(ClientSessionTest, LostLinkGivesTheDisconnectNoticeThenRetriesWithDoublingBackoff) {
  LogIn();
  const long long lost_at = env_.now_ms();
  FailNextLink(415);
  EXPECT_EQ(disconnects_, 1);
  EXPECT_TRUE(relogins_.empty()) << "the first attempt waits for the back-off";

  // Every attempt is refused; each failure comes through the relogin notice.
  for (int attempt = 1; attempt <= kMaxAttempts; ++attempt) {
    // Counted anew for each attempt, so the check below proves that exactly one link was started
    // by this wait.
    const std::size_t links = env_.links().size();
    env_.Advance(kBackoffMs << (attempt - 1));
    ASSERT_EQ(env_.links().size(), links + 1) << "attempt " << attempt;
    FailNextLink(415);
  }
  // Attempts started 40, 80, 160, 320, 640 ms after the one before (the first after the loss).
  const auto& times = env_.connect_times();
  long long previous = lost_at;
  for (int attempt = 1; attempt <= kMaxAttempts; ++attempt) {
    // connect_times() also holds the first login. With 6 entries, attempt 1 reads index 6 - 5 + 1
    // - 1 = 1 and attempt 5 reads index 5.
    const long long at = times[times.size() - kMaxAttempts + attempt - 1];
    EXPECT_EQ(at - previous, kBackoffMs << (attempt - 1)) << "attempt " << attempt;
    previous = at;
  }
  std::vector<LoginResult> failures;
  for (const LoginResult& r : relogins_) {
    EXPECT_TRUE(r.relogin);
    // A relogin reports its successful steps through the same notice, so results with code 200 are
    // skipped to leave one failure per attempt.
    if (r.code != 200) failures.push_back(r);
  }
  ASSERT_EQ(failures.size(), static_cast<std::size_t>(kMaxAttempts));
  for (int i = 0; i < kMaxAttempts; ++i) {
    EXPECT_EQ(failures[i].code, 415);
    // The first four failures announce another try. The fifth has retrying false, which is how a
    // listener learns that the series has ended.
    EXPECT_EQ(failures[i].retrying, i + 1 < kMaxAttempts) << "attempt " << i + 1;
  }
  env_.Advance(100000);
  EXPECT_EQ(env_.links().size(), 1u + kMaxAttempts) << "the series is over";
  EXPECT_EQ(disconnects_, 1);
}

TEST_F(ClientSessionTest, ReloginSucceedsMidSeriesAndTheLinkIsWatchedAgain) {
  LogIn();
  FailNextLink(415);
  env_.Advance(kBackoffMs);
  FailNextLink(503);  // the service is back but busy: worth another try
  // The second attempt waits 80 ms, double the first wait of 40 ms.
  env_.Advance(2 * kBackoffMs);
  env_.last_link().Open();
  EXPECT_TRUE(env_.last_link().LastSent()[p::kKeyData][p::kKeyRelogin].asBool());
  AnswerLogin(200);
  ASSERT_FALSE(relogins_.empty());
  EXPECT_EQ(relogins_.back(), (LoginResult{200, true, 3, {}, false}));
  EXPECT_EQ(logins_.size(), 3u) << "relogins do not go to the login's callback";

  // Lost again later: a fresh series with the first back-off.
  env_.Advance(kHeartbeatMs);
  // The link has now lasted a full heartbeat interval, and that is what ends the old series. Lost
  // sooner, it would go on with attempt 3 and a wait of 160 ms instead of 40 ms.
  const long long lost_at = env_.now_ms();
  FailNextLink(415);
  EXPECT_EQ(disconnects_, 2);
  env_.Advance(kBackoffMs);
  EXPECT_EQ(env_.connect_times().back() - lost_at, kBackoffMs);
}

// A link that logs in and is lost at once, every time (the service ends it over what it sends
// after the login): each loss goes on with the same series, the back-off doubling, and after the
// series' attempts one lasting failure is reported and nothing is tried again.
TEST_F(ClientSessionTest, ALinkLostRightAfterEachLoginBacksOffAndGivesUpOnce) {
  int ended = 0;
  // Only the fourth callback is set. It must run once, when the session gives up, and not for each
  // of the six links lost here.
  session_->SetAreaListener({nullptr, nullptr, nullptr, [&] { ++ended; }});
  LogIn();
  FailNextLink(415);
  long long previous = env_.now_ms();
  for (int attempt = 1; attempt <= kMaxAttempts; ++attempt) {
    const std::size_t links = env_.links().size();
    // Stopping 1 ms short and then taking the last one pins the start of the attempt to the exact
    // millisecond.
    env_.Advance((kBackoffMs << (attempt - 1)) - 1);
    ASSERT_EQ(env_.links().size(), links) << "attempt " << attempt << " waits its back-off";
    env_.Advance(1);
    ASSERT_EQ(env_.links().size(), links + 1) << "attempt " << attempt;
    EXPECT_EQ(env_.connect_times().back() - previous, kBackoffMs << (attempt - 1));
    env_.last_link().Open();
    AnswerLogin(200);
    FailNextLink(415);  // lost before it lasted a heartbeat interval
    previous = env_.now_ms();
  }
  // Each of these links had logged in, so each loss gives a disconnect notice: one for the first
  // login and five for the relogins. An attempt that fails before logging in gives none.
  EXPECT_EQ(disconnects_, 1 + kMaxAttempts);
  ASSERT_FALSE(relogins_.empty());
  EXPECT_EQ(relogins_.back(), (LoginResult{415, true, 3, {}, false})) << "the lasting failure";
  int lasting = 0;
  // The condition is added as 0 or 1. Successful steps also have retrying false, so the code has
  // to be tested too.
  for (const LoginResult& r : relogins_) lasting += r.code != 200 && !r.retrying;
  EXPECT_EQ(lasting, 1) << "reported once";
  EXPECT_EQ(ended, 1);
  const std::size_t links = env_.links().size();
  env_.Advance(10 * ClientSession::kMaxBackoffMs);
  EXPECT_EQ(env_.links().size(), links) << "no more relogins";

  // The user's own relogin starts afresh.
  session_->Relogin();
  // Checked without moving the clock: an asked-for series has no wait before its first attempt.
  EXPECT_EQ(env_.links().size(), links + 1);
}

TEST(ClientSessionBackoff, GrowsFromTheBaseAndIsCapped) {
  struct Case {
    int base, attempt;
    bool asked_for;
    int expected;
  };
  // Attempt n waits base * 2^(n-1), so attempt 4 gives 1000 * 8 = 8000. An asked-for series lags
  // one step behind: 0 for attempt 1, then 1000 * 2 = 2000 for attempt 3. Attempt 7 would give
  // 64000 and is cut to 60000, and attempt 40 must reach the same cap without overflowing.
  const Case cases[] = {{1000, 1, false, 1000}, {1000, 2, false, 2000}, {1000, 4, false, 8000},
                        {1000, 1, true, 0},     {1000, 3, true, 2000},  {1000, 7, false, 60000},
                        {1000, 40, false, 60000}, {20, 5, false, 320}};
  for (const Case& c : cases) {
    EXPECT_EQ(ClientSession::BackoffMs(c.base, c.attempt, c.asked_for), c.expected)
        << c.base << " " << c.attempt << " " << c.asked_for;
  }
}

TEST_F(ClientSessionTest, AReloginRefusedByTheServiceEndsTheSeriesAtOnce) {
  // These codes come as the service's answer to the login, so trying again is pointless and
  // retrying is false after the first attempt. A link that fails with 415, 503 or 10010 is tried
  // again in the other tests.
  for (int code : {302, 417, 500}) {
    SCOPED_TRACE(code);
    relogins_.clear();
    LogIn();
    FailNextLink(415);
    env_.Advance(kBackoffMs);
    env_.last_link().Open();
    AnswerLogin(code);
    ASSERT_FALSE(relogins_.empty());
    EXPECT_EQ(relogins_.back(), (LoginResult{code, true, 3, {}, false}));
    const std::size_t links = env_.links().size();
    env_.Advance(100000);
    EXPECT_EQ(env_.links().size(), links);
  }
}

TEST_F(ClientSessionTest, AskedForReloginStartsANewSeriesAtOnce) {
  LogIn();
  FailNextLink(415);
  for (int attempt = 1; attempt <= kMaxAttempts; ++attempt) {
    env_.Advance(kBackoffMs << (attempt - 1));
    FailNextLink(10010);
  }
  ASSERT_FALSE(relogins_.back().retrying);

  // Moves the clock off the moment of the fifth attempt, so that asked_at can match only a link
  // started by the Relogin() call.
  env_.Advance(1);
  const long long asked_at = env_.now_ms();
  const std::size_t links = env_.links().size();
  session_->Relogin();
  ASSERT_EQ(env_.links().size(), links + 1) << "the first attempt starts at once";
  EXPECT_EQ(env_.connect_times().back(), asked_at);
  FailNextLink(415);
  EXPECT_TRUE(relogins_.back().retrying);
  // The second attempt of an asked-for series waits the plain base of 40 ms, where the second
  // attempt after a lost link would wait 80 ms.
  env_.Advance(kBackoffMs);
  EXPECT_EQ(env_.connect_times().back(), asked_at + kBackoffMs);
  env_.last_link().Open();
  AnswerLogin(200);
  EXPECT_EQ(relogins_.back(), (LoginResult{200, true, 3, {}, false}));

  // While logged in a relogin just says so.
  const std::size_t logged_in_links = env_.links().size();
  // Reports success at step 3 straight away, with no new link and no frame to the service.
  session_->Relogin();
  EXPECT_EQ(relogins_.back(), (LoginResult{200, true, 3, {}, false}));
  EXPECT_EQ(env_.links().size(), logged_in_links);
}

TEST_F(ClientSessionTest, ReloginWithoutALoginToRepeatIsRefused) {
  session_->Relogin();
  ASSERT_EQ(relogins_.size(), 1u);
  // 302 is the same code as for a wrong password. It is reported from inside Relogin(), without a
  // link being tried.
  EXPECT_EQ(relogins_[0].code, 302);
  EXPECT_FALSE(relogins_[0].retrying);
  EXPECT_TRUE(env_.links().empty());

  StartLogin();
  FailNextLink(415);  // a login that never succeeded leaves nothing to repeat either
  session_->Relogin();
  EXPECT_EQ(relogins_.back().code, 302);
  EXPECT_EQ(env_.links().size(), 1u);
}

TEST_F(ClientSessionTest, LogoutCallsBackExactlyOnceInEachCase) {
  auto record = [this](int code) { logouts_.push_back(code); };

  // No link: at once.
  session_->Logout(3, record);
  EXPECT_EQ(logouts_, std::vector<int>{200});

  // The service answers.
  logouts_.clear();
  LogIn();
  session_->Logout(1, record);
  const Json::Value frame = env_.last_link().LastSent();
  EXPECT_EQ(frame[p::kKeyType].asString(), p::kTypeLogout);
  EXPECT_EQ(frame[p::kKeyData][p::kKeyLogoutType].asInt(), 1);
  EXPECT_TRUE(logouts_.empty());
  // The logout is the last frame sent, so LastRid() is its request id. The callback and the
  // closing of the link both wait for this answer.
  env_.last_link().Receive(Answer(p::kTypeLogout, LastRid(), 200));
  EXPECT_EQ(logouts_, std::vector<int>{200});
  EXPECT_TRUE(env_.last_link().closed_by_owner);
  env_.Advance(10 * kLogoutMs);
  EXPECT_EQ(logouts_.size(), 1u);

  // No answer: after the logout time-out.
  logouts_.clear();
  LogIn();
  session_->Logout(3, record);
  // These 299 ms also pass the 170 ms silence limit. Silence must not count as a lost link while
  // logging out, or the callback would come early with 200, as it does when the link drops.
  env_.Advance(kLogoutMs - 1);
  EXPECT_TRUE(logouts_.empty());
  env_.Advance(1);
  EXPECT_EQ(logouts_, std::vector<int>{408});
  EXPECT_TRUE(env_.last_link().closed_by_owner);

  // The link drops while waiting: at once.
  logouts_.clear();
  LogIn();
  session_->Logout(3, record);
  FailNextLink(415);
  // The logout succeeds with 200 although the link failed with 415: with the link gone there is
  // nothing left to log out of.
  EXPECT_EQ(logouts_, std::vector<int>{200});
  EXPECT_EQ(disconnects_, 0) << "a link lost while logging out is no disconnect";
  env_.Advance(100000);
  EXPECT_EQ(logouts_.size(), 1u);
  EXPECT_TRUE(relogins_.empty());
}

TEST_F(ClientSessionTest, LogoutEndsALoginOrASeriesUnderWay) {
  auto record = [this](int code) { logouts_.push_back(code); };
  StartLogin();
  env_.last_link().Open();
  session_->Logout(1, record);
  // The link is open but the login has not been answered, so the logout calls back at once instead
  // of sending a request and waiting for it.
  EXPECT_EQ(logouts_, std::vector<int>{200});
  EXPECT_TRUE(env_.last_link().closed_by_owner);
  EXPECT_EQ(logins_.size(), 2u) << "the login ended by the logout calls back no more";

  LogIn();
  FailNextLink(415);
  // No link is up here, as the series is still in its first back-off. The logout has to cancel
  // that pending attempt as well as call back.
  session_->Logout(3, record);
  EXPECT_EQ(logouts_.size(), 2u);
  const std::size_t links = env_.links().size();
  env_.Advance(100000);
  EXPECT_EQ(env_.links().size(), links) << "no relogin after a logout";
  session_->Relogin();
  EXPECT_EQ(relogins_.back().code, 302) << "the logout forgot the account";
}

TEST_F(ClientSessionTest, KickoutClosesTheLinkAndNothingIsRetried) {
  LogIn();
  Json::Value data(Json::objectValue);
  data[p::kKeyClientType] = p::kClientPc;
  data[p::kKeyKickReason] = p::kKickSameClientType;
  env_.last_link().Receive(Notice(p::kTypeKickout, data));
  ASSERT_EQ(kickouts_.size(), 1u);
  EXPECT_EQ(kickouts_[0].client_type, p::kClientPc);
  EXPECT_EQ(kickouts_[0].reason, p::kKickSameClientType);
  EXPECT_TRUE(env_.last_link().closed_by_owner);
  // Far longer than a whole series, so neither a relogin nor a heartbeat time-out can still be due
  // after the kick-out.
  env_.Advance(100000);
  EXPECT_EQ(env_.links().size(), 1u);
  EXPECT_EQ(disconnects_, 0);
  EXPECT_TRUE(relogins_.empty());
  EXPECT_EQ(env_.pending_timers(), 0u);
}

TEST_F(ClientSessionTest, MultiDeviceAndKickOtherNoticesArrive) {
  LogIn();
  Json::Value online(Json::objectValue);
  online[p::kKeyNotifyType] = p::kNotifyOnline;
  online[p::kKeyOtherClients].append(OtherClientJson("phone-1", p::kClientAndroid));
  env_.last_link().Receive(Notice(p::kTypeMultispot, online));
  Json::Value kicked(Json::objectValue);
  kicked[p::kKeyDeviceIds].append("old-pc");
  env_.last_link().Receive(Notice(p::kTypeKickOther, kicked));

  ASSERT_EQ(multispots_.size(), 1u);
  EXPECT_EQ(multispots_[0].notify_type, p::kNotifyOnline);
  ASSERT_EQ(multispots_[0].clients.size(), 1u);
  EXPECT_EQ(multispots_[0].clients[0].device_id, "phone-1");
  ASSERT_EQ(kick_others_.size(), 1u);
  // The notice was sent without a code, so 200 is the value used when the key is absent.
  EXPECT_EQ(kick_others_[0].code, 200);
  EXPECT_EQ(kick_others_[0].device_ids, std::vector<std::string>{"old-pc"});
}

TEST_F(ClientSessionTest, FramesThatMakeNoSenseAreDroppedAndTheLinkStays) {
  LogIn();
  auto& link = env_.last_link();
  // The frames fail at different depths: text that is no JSON, JSON that is no object, an unknown
  // type, a known type with fields of the wrong kind, and an answer to a request that was never
  // made. A reader must check the kind of a value before converting it, since JsonCpp throws on a
  // bad conversion.
  for (const std::string& text :
       {std::string("not json"), std::string("[1,2]"), std::string("{}"), std::string("\"x\""),
        std::string(R"({"type": 5})"), std::string(R"({"type":"mystery","data":{}})"),
        std::string(R"({"type":"kickout","data":{"client_type":"4","reason":1}})"),
        std::string(R"({"type":"kickout","data":[1]})"),
        std::string(R"({"type":"multispot","data":{"notify_type":2,"other_clients":{"a":1}}})"),
        std::string(R"({"type":"kick_other","data":{"device_ids":[1,2]}})"),
        std::string(R"({"type":"login","rid":"x","code":200})"),
        std::string(R"({"type":"logout","rid":999,"code":200})"),
        std::string(R"({"type":"multispot","data":{"notify_type":"2"}})"),
        // Nesting past any message of ours, and numbers past the library's whole numbers.
        std::string(1001, '[') + std::string(1001, ']'),
        R"({"type":"kickout","data":{"x":)" + std::string(1001, '[') + std::string(1001, ']') + "}}",
        std::string(R"({"type":"login","rid":18446744073709551615,"code":200})"),
        std::string(R"({"type":"login","rid":1e19,"code":200})"),
        std::string(R"({"type":"kickout","code":18446744073709551615,"data":{}})")}) {
    link.Receive(text);
  }
  // The clock has not moved since the login, so heartbeat and silence limit play no part: only the
  // frames could have closed the link.
  EXPECT_TRUE(link.usable());
  EXPECT_TRUE(kickouts_.empty());
  EXPECT_TRUE(multispots_.empty());
  EXPECT_TRUE(kick_others_.empty());
  EXPECT_EQ(disconnects_, 0);
}

TEST_F(ClientSessionTest, AMalformedLoginAnswerIsDroppedAndTheLoginTimesOut) {
  StartLogin();
  env_.last_link().Open();
  // The request id is the right one, and the answer is dropped just because its code is a string.
  // An answer that is dropped must leave the request waiting.
  env_.last_link().Receive(R"({"type":"login","rid":)" + std::to_string(LastRid()) +
                           R"(,"code":"200"})");
  // Here the code is a good 200 but the client list is a string. The whole answer is dropped,
  // rather than the login accepted with an empty list.
  Json::Value bad_clients(Json::objectValue);
  bad_clients[p::kKeyOtherClients] = "everyone";
  AnswerLogin(200, bad_clients);
  EXPECT_EQ(logins_.size(), 2u);
  // No time has passed since the login was sent, so the full answer time-out is still to run: the
  // dropped answers neither ended nor extended it.
  env_.Advance(kAnswerMs);
  EXPECT_EQ(logins_.back(), (LoginResult{408, false, 3, {}, false}));
}

TEST_F(ClientSessionTest, ANewLoginReplacesTheOneUnderWay) {
  std::vector<LoginResult> first;
  session_->Login("key", "one", "pw", [&](const LoginResult& r) { first.push_back(r); });
  env_.last_link().Open();
  // Has to be taken before StartLogin(), after which last_link() means the new link.
  auto& first_link = env_.last_link();
  StartLogin();
  EXPECT_TRUE(first_link.closed_by_owner);
  // Steps 1 and 2 were reported before the replacement. The login that was replaced gets no
  // closing result, so its owner must not count on one.
  EXPECT_EQ(first.size(), 2u);
  env_.last_link().Open();
  AnswerLogin(200);
  EXPECT_EQ(first.size(), 2u);
  EXPECT_EQ(logins_.back().code, 200);
}

TEST_F(ClientSessionTest, ShutdownCallsNothingBack) {
  LogIn();
  std::vector<int> logouts;
  // The logout is still waiting for its answer when the session shuts down, and its callback is
  // dropped. Requests differ: the next test shows that they are answered.
  session_->Logout(3, [&](int code) { logouts.push_back(code); });
  session_->Shutdown();
  EXPECT_TRUE(env_.last_link().closed_by_owner);
  env_.Advance(100000);
  EXPECT_TRUE(logouts.empty());
  EXPECT_EQ(disconnects_, 0);
  EXPECT_EQ(env_.pending_timers(), 0u);
}

// What an owner holds for a request's answer is freed in it: a request still waiting when the
// session shuts down is answered there once with 415, and one asked from that answer fails at
// once instead of waiting for ever.
TEST_F(ClientSessionTest, ShutdownAnswersEachWaitingRequestOnceWith415) {
  LogIn();
  std::vector<int> first;
  std::vector<int> second;
  // The callback asks again while Shutdown() is still running through the waiting requests, so the
  // session must cope with a new request at that point and must not add it to those that wait.
  session_->Request("user_cards", Json::Value(Json::objectValue), [&](int code, const Json::Value&) {
    first.push_back(code);
    session_->Request("user_cards", Json::Value(Json::objectValue),
                      [&](int again, const Json::Value&) { second.push_back(again); });
  });
  session_->Shutdown();
  // Checked before the clock moves: both answers were given inside Shutdown() and not by a timer.
  EXPECT_EQ(first, std::vector<int>{p::kCodeLinkFailed});
  EXPECT_EQ(second, std::vector<int>{p::kCodeLinkFailed});
  env_.Advance(100000);
  EXPECT_EQ(first.size(), 1u);
  EXPECT_EQ(second.size(), 1u);
}

TEST(ClientSessionBackoffTest, DoublesFromTheBaseAndAnAskedForSeriesStartsAtOnce) {
  EXPECT_EQ(ClientSession::BackoffMs(1000, 1, false), 1000);
  EXPECT_EQ(ClientSession::BackoffMs(1000, 2, false), 2000);
  EXPECT_EQ(ClientSession::BackoffMs(1000, 5, false), 16000);
  EXPECT_EQ(ClientSession::BackoffMs(1000, 1, true), 0);
  EXPECT_EQ(ClientSession::BackoffMs(1000, 2, true), 1000);
  EXPECT_EQ(ClientSession::BackoffMs(1000, 3, true), 2000);
  // Doubling 999 times would run past any integer type, so the result has to be capped before it
  // can wrap to zero or a negative wait.
  EXPECT_GT(ClientSession::BackoffMs(1000, 1000, false), 0) << "a long series does not overflow";
}

// The other clients of a login answer: a login time past a signed 64-bit number makes the
// list malformed, as any other wrong field does, rather than throw.
TEST(ParseClientsTest, ALoginTimePastSigned64BitsIsMalformedNotThrownOn) {
  // The first value is 2^63, one more than a signed 64-bit number can hold, and the second is 2^64
  // - 1. The last, 12, is the control: it shows that the rest of the entry is well formed and that
  // the time alone spoils the others.
  for (const char* time : {"9223372036854775808", "18446744073709551615", "1e19", "1e300", "12"}) {
    SCOPED_TRACE(time);
    // The time is put in without quotes, so it is read as a JSON number and not as a string.
    const std::string text = std::string(R"([{"app_account":"a","client_type":1,"client_os":"o",)") +
                             R"("device_id":"d","mac_address":"m","login_time":)" + time + "}]";
    const auto clients = nim_sdk::ParseClients(*nbase::ReadJson(text));
    EXPECT_EQ(clients.has_value(), std::string(time) == "12");
  }
}

}  // namespace
