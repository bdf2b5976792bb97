// The IM client's login state over its link, on the SDK's thread: login in three steps, the
// heartbeat, automatic relogin with back-off after a lost link, kick-out, the multi-device
// notices and logout. Every method is called on the SDK's thread and every callback runs there.
//
// States: idle; logging in (one attempt, of a login or a relogin: link set-up, then the login's
// answer); logged in (heartbeat running); waiting to retry (between the attempts of a relogin
// series); logging out (waiting for the logout's answer). A lost logged-in link gives the
// disconnect notice and starts a series; a kick-out or a logout ends the login for good.
// A link lost before it has lasted a heartbeat interval has not proved itself: its loss goes
// on with the series that logged it in (the back-off growing, capped), so a link that fails the
// same way after every login gives up after the series' attempts with one lasting failure
// instead of logging in again and again.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "platform/nim/sdk/config/link_config.h"
#include "platform/nim/sdk/link/client_records.h"
#include "platform/nim/sdk/link/link_env.h"
#include "platform/nim/sdk/link/link_frames.h"

namespace nim_sdk {

// Where the notices go; an empty function drops its notice.
struct ClientNotices {
  std::function<void(const LoginResult&)> relogin;
  std::function<void()> disconnect;
  std::function<void(const MultispotNotice&)> multispot;
  std::function<void(const KickOtherNotice&)> kick_other;
  std::function<void(const KickoutNotice&)> kickout;
};

// What other areas of the SDK (chat rooms) hear of the link: the notices of types the session
// does not know, and the login's ups and downs. An empty function drops its event.
struct AreaListener {
  std::function<void(const im_link::Frame&)> notice;
  std::function<void()> logged_in;  // a login or relogin succeeded
  std::function<void()> lost;       // a logged-in link was lost; a relogin series follows
  std::function<void()> ended;      // logged out, kicked out, or the relogin series gave up
  // A logout is about to go out over the logged-in link: what goes before it still goes.
  std::function<void()> logging_out;
};

// How this client describes itself to the service.
struct ClientIdentity {
  std::string os;
  std::string device_id;
  std::string mac_address;
};

// What a session needs to know at each attempt, read afresh each time.
struct SessionSettings {
  LinkConfig link;
  std::optional<LinkTarget> target;  // nullopt: the configured address cannot be used
  int max_relogin_attempts = 0;
};

class ClientSession final : private LinkEvents {
 public:
  using LoginCallback = std::function<void(const LoginResult&)>;
  using LogoutCallback = std::function<void(int code)>;
  using SettingsSource = std::function<SessionSettings()>;
  using AnswerCallback = std::function<void(int code, const Json::Value& data)>;
  // The SDK's own default when the client configuration names no positive count.
  static constexpr int kDefaultReloginAttempts = 3;

  ClientSession(LinkEnv& env, ClientNotices notices, ClientIdentity identity,
                SettingsSource settings);
  ~ClientSession();
  ClientSession(const ClientSession&) = delete;
  ClientSession& operator=(const ClientSession&) = delete;

  // Drops whatever login or link there was (an earlier login under way calls back no more)
  // and logs in; `callback` gets one result per step until the last.
  void Login(const std::string& app_key, const std::string& account, const std::string& password,
             LoginCallback callback);
  // A new series of relogins with the account that last logged in.
  void Relogin();
  // Calls back exactly once (see nim_client_def.h).
  void Logout(int logout_type, LogoutCallback callback);
  // Closes the link and forgets the login, logout and notice callbacks; each request still
  // waiting is answered once with 415 here, and nothing else is called back afterwards.
  void Shutdown();

  void SetAreaListener(AreaListener listener) { area_ = std::move(listener); }
  // A request of another area over the logged-in link; `callback` runs exactly once: with the
  // service's answer, or with 415 when there is no logged-in link or it goes first.
  void Request(const std::string& type, const Json::Value& data, AnswerCallback callback);

  // The back-off before attempt `attempt` (from 1) of a series; a series the user asked for
  // starts at once. Never more than kMaxBackoffMs.
  static int BackoffMs(int base_ms, int attempt, bool asked_for);
  static constexpr int kMaxBackoffMs = 60000;

 private:
  enum class State { kIdle, kLoggingIn, kLoggedIn, kWaitingRetry, kLoggingOut };

  struct Credentials {
    std::string app_key;
    std::string account;
    std::string password;
  };

  // One try at logging in over a new link.
  struct Attempt {
    bool relogin = false;
    LoginCallback callback;  // the user's login; relogins report through the notice
    bool linked = false;
    std::int64_t rid = 0;
  };

  struct Series {
    int attempts = 0;  // started so far
    bool asked_for = false;
  };

  // LinkEvents
  void OnLinkOpen() override;
  void OnLinkMessage(const std::string& text) override;
  void OnLinkClosed(int code) override;

  void StartAttempt(bool relogin, LoginCallback callback);
  // A result of the attempt under way, for a step before its last.
  void Report(int code, int step, bool retrying);
  void Deliver(const Attempt& attempt, const LoginResult& result);
  void OnLoginAnswer(const im_link::Frame& frame);
  void FailAttempt(int code);
  void StartSeries(bool asked_for);
  void ScheduleRetry();
  void OnLoggedIn(std::vector<ClientInfo> others);
  void OnLinkLost();
  void OnKickout(const im_link::Frame& frame);
  void CompleteLogout(int code);
  void HandleNotice(const im_link::Frame& frame);

  void Send(const std::string& type, std::int64_t rid, const Json::Value& data = {});
  void StartHeartbeat();
  void SendPing();
  void RestartSilenceTimer();
  // Forgets the login for good: closes the link, ends what was under way and the account.
  void EndLogin();
  // Closes the link and stops every timer; the attempt, series and logout are left as they are.
  void DropLink();
  void CancelTimer(LinkEnv::TimerId& timer);
  // Answers every request still waiting with 415.
  void FailPendingRequests();
  void Signal(const std::function<void()>& event) {
    if (event) event();
  }

  LinkEnv& env_;
  ClientNotices notices_;
  const ClientIdentity identity_;
  SettingsSource settings_source_;

  State state_ = State::kIdle;
  SessionSettings settings_;
  std::optional<Credentials> credentials_;
  bool can_relogin_ = false;  // the credentials logged in once and were not logged out since
  std::unique_ptr<LinkTransport> link_;
  std::optional<Attempt> attempt_;
  Series series_;
  LogoutCallback logout_callback_;
  std::int64_t logout_rid_ = 0;
  std::int64_t next_rid_ = 1;
  std::vector<ClientInfo> other_clients_;
  AreaListener area_;
  std::map<std::int64_t, AnswerCallback> pending_;  // other areas' requests by rid

  LinkEnv::TimerId attempt_timer_ = 0;  // link set-up, then the login's answer
  LinkEnv::TimerId retry_timer_ = 0;
  LinkEnv::TimerId heartbeat_timer_ = 0;
  LinkEnv::TimerId silence_timer_ = 0;
  LinkEnv::TimerId logout_timer_ = 0;
  LinkEnv::TimerId proving_timer_ = 0;  // running while a new login's link has not proved itself
};

}  // namespace nim_sdk
