/*
 * Runs the login as a state machine fed by the owner's calls, the link's events and timers.
 * StartAttempt opens a link, OnLinkOpen sends the credentials, and OnLinkMessage routes the answer
 * to OnLoggedIn or FailAttempt; a failed relogin may go on to ScheduleRetry. Logins, logouts,
 * pings and other areas' requests draw their ids from one counter, which is how answers find what
 * they belong to. Callbacks may call back into the session, so the functions that finish an
 * attempt or a logout take what they need out of the members before calling out.
 */
#include "platform/nim/sdk/link/client_session.h"

#include <algorithm>
#include <climits>
#include <utility>

#include "platform/nim/c_api/nim_client_keys.h"
#include "platform/nim/protocol/im_link_protocol.h"
#include "platform/nim/sdk/link/sdk_log.h"

namespace nim_sdk {

namespace {

namespace keys = nim_client_keys;

// Failures worth another attempt: the link or the service may be back soon. Any other answer
// (a wrong account, a refusal) would only be repeated.
bool IsRetryable(int code) {
  return code == im_link::kCodeTimeout || code == im_link::kCodeLinkFailed ||
         code == im_link::kCodeUnavailable || code == im_link::kCodeNoRoute;
}

}  // namespace

ClientSession::ClientSession(LinkEnv& env, ClientNotices notices, ClientIdentity identity,
                             SettingsSource settings)
    : env_(env),
      notices_(std::move(notices)),
      identity_(std::move(identity)),
      settings_source_(std::move(settings)) {}

ClientSession::~ClientSession() { Shutdown(); }

// With a base of 2000 ms, attempts 1, 2 and 3 wait 2000, 4000 and 8000 ms, and attempt 6 is cut
// from 64000 to 60000. In a series the user asked for everything moves one place: attempt 1 waits
// 0 and attempt 2 waits 2000.
int ClientSession::BackoffMs(int base_ms, int attempt, bool asked_for) {
  const int exponent = attempt - 1 - (asked_for ? 1 : 0);
  if (exponent < 0) return 0;
  // Widening first and shifting by at most 20 keeps even the largest int base from overflowing
  // before the cap is applied.
  const long long delay = static_cast<long long>(base_ms) << std::min(exponent, 20);
  return static_cast<int>(std::min<long long>(delay, kMaxBackoffMs));
}

void ClientSession::Login(const std::string& app_key, const std::string& account,
                          const std::string& password, LoginCallback callback) {
  // A logout still waiting is answered now. Left alone, its timer would later run CompleteLogout
  // and close the new login's link.
  if (state_ == State::kLoggingOut) CompleteLogout(im_link::kCodeOk);
  DropLink();
  attempt_.reset();
  CancelTimer(retry_timer_);
  series_ = {};
  credentials_ = Credentials{app_key, account, password};
  // Stays false until OnLoggedIn, so credentials that have not logged in yet cannot be used by
  // Relogin.
  can_relogin_ = false;
  StartAttempt(false, std::move(callback));
}

void ClientSession::Relogin() {
  if (!can_relogin_ || !credentials_) {
    SdkLog("relogin without an account that logged in");
    if (notices_.relogin) {
      notices_.relogin({im_link::kCodeWrongAccount, true, keys::kStepLoggedIn, {}, false});
    }
    return;
  }
  switch (state_) {
    case State::kLoggedIn:
      // Already logged in: the success is reported again with the known clients, and the link is
      // left alone.
      if (notices_.relogin) {
        notices_.relogin({im_link::kCodeOk, true, keys::kStepLoggedIn, other_clients_, false});
      }
      return;
    case State::kLoggingOut:
      return;
    case State::kLoggingIn:
    case State::kWaitingRetry:
    case State::kIdle:
      // The attempt under way ends without a result, and the pending retry is cancelled so that
      // two series cannot run side by side.
      attempt_.reset();
      DropLink();
      CancelTimer(retry_timer_);
      StartSeries(true);
      return;
  }
}

void ClientSession::Logout(int logout_type, LogoutCallback callback) {
  if (state_ == State::kLoggedIn && link_) Signal(area_.logging_out);
  // Checked again because the listener just called may have ended the login or the link.
  if (state_ == State::kLoggedIn && link_) {
    // From here only the logout timer limits the wait. A silence timer left running would treat a
    // quiet service as a lost link and begin a relogin.
    CancelTimer(heartbeat_timer_);
    CancelTimer(silence_timer_);
    credentials_.reset();
    can_relogin_ = false;
    other_clients_.clear();
    // Set before the waiting requests are failed, so that a request made from one of those answers
    // is refused and does not go out ahead of the logout.
    state_ = State::kLoggingOut;
    FailPendingRequests();
    Signal(area_.ended);
    logout_callback_ = std::move(callback);
    logout_rid_ = next_rid_++;
    Json::Value data(Json::objectValue);
    data[im_link::kKeyLogoutType] = logout_type;
    Send(im_link::kTypeLogout, logout_rid_, data);
    logout_timer_ = env_.StartTimer(settings_.link.logout_timeout_ms, [this] {
      logout_timer_ = 0;
      SdkLog("no answer to the logout in time");
      CompleteLogout(im_link::kCodeTimeout);
    });
    return;
  }
  // No logged-in link: whatever is under way ends here, and the logout with it.
  if (state_ != State::kLoggingOut) {
    // Nothing is sent in this case: an attempt under way is dropped without a result, and the
    // logout reports success at once.
    EndLogin();
    Signal(area_.ended);
  }
  // A logout while another one waits for its answer has nothing left to do either.
  if (callback) callback(im_link::kCodeOk);
}

void ClientSession::Shutdown() {
  // Emptied first, so that nothing below can reach the owner or the other areas through them.
  notices_ = {};
  area_ = {};
  logout_callback_ = nullptr;
  attempt_.reset();
  CancelTimer(retry_timer_);
  CancelTimer(logout_timer_);
  // Idle before the requests are answered, so that a request made from an answer fails at once.
  state_ = State::kIdle;
  // Each request still waiting is answered once (415): what its owner holds for the answer is
  // freed there, not left behind when the SDK ends.
  DropLink();
}

void ClientSession::Request(const std::string& type, const Json::Value& data,
                            AnswerCallback callback) {
  if (state_ != State::kLoggedIn || !link_) {
    // The refusal is delivered inside this call, so a caller must be ready for its callback to run
    // before Request returns.
    if (callback) callback(im_link::kCodeLinkFailed, Json::Value(Json::objectValue));
    return;
  }
  const std::int64_t rid = next_rid_++;
  // Stored before sending, so that the answer finds it however early it comes.
  pending_[rid] = std::move(callback);
  Send(type, rid, data);
}

void ClientSession::FailPendingRequests() {
  // The answers may add requests or drop the link again, which would change the map during the
  // loop. Working on a local copy also keeps a callback from running twice.
  std::map<std::int64_t, AnswerCallback> pending = std::move(pending_);
  pending_.clear();
  for (auto& [rid, callback] : pending) {
    if (callback) callback(im_link::kCodeLinkFailed, Json::Value(Json::objectValue));
  }
}

// ---- Attempts ---------------------------------------------------------------------------------

void ClientSession::StartAttempt(bool relogin, LoginCallback callback) {
  settings_ = settings_source_();
  attempt_ = Attempt{relogin, std::move(callback)};
  state_ = State::kLoggingIn;
  Report(im_link::kCodeOk, keys::kStepConnecting, relogin);
  // No route counts as retryable, so a relogin tries again later with settings read afresh, while
  // a user's login ends here.
  if (!settings_.target) {
    SdkLog("the service address of the configuration cannot be used");
    FailAttempt(im_link::kCodeNoRoute);
    return;
  }
  // Started before Connect, so that OnLinkOpen has a timer to cancel however soon it is called.
  attempt_timer_ = env_.StartTimer(settings_.link.connect_timeout_ms, [this] {
    // The timer has fired, so its id is cleared before anything else can try to cancel it. The
    // other timer callbacks do the same.
    attempt_timer_ = 0;
    SdkLog("no link to the service in time");
    FailAttempt(im_link::kCodeTimeout);
  });
  link_ = env_.Connect(*settings_.target, *this);
}

void ClientSession::Report(int code, int step, bool retrying) {
  if (attempt_) Deliver(*attempt_, {code, attempt_->relogin, step, {}, retrying});
}

// Takes the attempt as an argument because FailAttempt and OnLoggedIn have already removed
// attempt_ when they deliver the last result.
void ClientSession::Deliver(const Attempt& attempt, const LoginResult& result) {
  if (attempt.relogin) {
    if (notices_.relogin) notices_.relogin(result);
  } else if (attempt.callback) {
    attempt.callback(result);
  }
}

void ClientSession::OnLinkOpen() {
  if (!attempt_) return;
  CancelTimer(attempt_timer_);
  attempt_->linked = true;
  Report(im_link::kCodeOk, keys::kStepLinked, attempt_->relogin);
  // The callback behind the report may have logged out, which removes both the attempt and the
  // credentials.
  if (!attempt_ || !credentials_) return;
  attempt_->rid = next_rid_++;
  Json::Value data(Json::objectValue);
  data[im_link::kKeyAppKey] = credentials_->app_key;
  data[im_link::kKeyAccount] = credentials_->account;
  data[im_link::kKeyPassword] = credentials_->password;
  data[im_link::kKeyRelogin] = attempt_->relogin;
  data[im_link::kKeyClientType] = settings_.link.client_type;
  data[im_link::kKeyClientOs] = identity_.os;
  data[im_link::kKeyDeviceId] = identity_.device_id;
  data[im_link::kKeyMacAddress] = identity_.mac_address;
  Send(im_link::kTypeLogin, attempt_->rid, data);
  attempt_timer_ = env_.StartTimer(settings_.link.answer_timeout_ms, [this] {
    attempt_timer_ = 0;
    SdkLog("no answer to the login in time");
    FailAttempt(im_link::kCodeTimeout);
  });
}

// Needs a frame with a code, which OnLinkMessage has checked. A malformed success is dropped
// before the timer is cancelled, so the attempt still ends by timing out.
void ClientSession::OnLoginAnswer(const im_link::Frame& frame) {
  std::vector<ClientInfo> others;
  if (*frame.code == im_link::kCodeOk) {
    auto parsed = ParseClients(frame.data[im_link::kKeyOtherClients]);
    if (!parsed) {
      SdkLog("dropped a login answer whose other clients are malformed");
      return;
    }
    others = std::move(*parsed);
  }
  CancelTimer(attempt_timer_);
  if (*frame.code == im_link::kCodeOk) {
    OnLoggedIn(std::move(others));
  } else {
    FailAttempt(*frame.code);
  }
}

void ClientSession::OnLoggedIn(std::vector<ClientInfo> others) {
  const Attempt attempt = std::move(*attempt_);
  attempt_.reset();
  state_ = State::kLoggedIn;
  can_relogin_ = true;
  other_clients_ = others;
  StartHeartbeat();
  // The series that logged in ends only once the link has lasted.
  proving_timer_ = env_.StartTimer(settings_.link.heartbeat_interval_ms, [this] {
    proving_timer_ = 0;
    series_ = {};
  });
  Deliver(attempt,
          {im_link::kCodeOk, attempt.relogin, keys::kStepLoggedIn, std::move(others), false});
  // The login callback may have logged out already; the other areas then hear nothing of this
  // login.
  if (state_ == State::kLoggedIn) Signal(area_.logged_in);
}

// Only relogins are retried. With a maximum of 3, the failures of attempts 1 and 2 lead to another
// try and the failure of attempt 3 is final. StartSeries does not check the maximum, so a series
// makes one attempt even when it is 0.
void ClientSession::FailAttempt(int code) {
  if (!attempt_) return;
  const Attempt attempt = std::move(*attempt_);
  attempt_.reset();
  // Names the step that failed: the login itself if the link was up, otherwise the link set-up.
  const int step = attempt.linked ? keys::kStepLoggedIn : keys::kStepLinked;
  // Must come before the result is delivered: a callback that logs in again opens a new link,
  // which this would close.
  DropLink();
  const bool more =
      attempt.relogin && IsRetryable(code) && series_.attempts < settings_.max_relogin_attempts;
  state_ = more ? State::kWaitingRetry : State::kIdle;
  Deliver(attempt, {code, attempt.relogin, step, {}, more});
  if (more) {
    ScheduleRetry();
  } else if (attempt.relogin) {
    Signal(area_.ended);
  }
}

void ClientSession::StartSeries(bool asked_for) {
  // ScheduleRetry needs the base delay before StartAttempt reads the settings again.
  settings_ = settings_source_();
  series_ = {0, asked_for};
  state_ = State::kWaitingRetry;
  ScheduleRetry();
}

void ClientSession::ScheduleRetry() {
  const int delay =
      BackoffMs(settings_.link.relogin_backoff_ms, series_.attempts + 1, series_.asked_for);
  if (delay == 0) {
    // An attempt is counted when it starts, not when it is scheduled, so a cancelled wait uses
    // none up.
    ++series_.attempts;
    StartAttempt(true, nullptr);
    return;
  }
  retry_timer_ = env_.StartTimer(delay, [this] {
    retry_timer_ = 0;
    ++series_.attempts;
    StartAttempt(true, nullptr);
  });
}

// ---- The link ---------------------------------------------------------------------------------

void ClientSession::OnLinkMessage(const std::string& text) {
  std::string error;
  std::optional<im_link::Frame> frame = im_link::ParseFrame(text, &error);
  if (!frame) {
    SdkLog("dropped a frame from the service: " + error);
    return;
  }
  // While logged in, each frame that parses is a sign of life, notices included; text that does
  // not parse is not.
  if (state_ == State::kLoggedIn) RestartSilenceTimer();
  if (!frame->code) {
    HandleNotice(*frame);
    return;
  }
  if (auto waiting = pending_.find(frame->rid); waiting != pending_.end()) {
    // Matched by id alone. The entry is removed before the callback runs, because the callback may
    // send another request or drop the link and so change the map.
    AnswerCallback callback = std::move(waiting->second);
    pending_.erase(waiting);
    if (callback) callback(*frame->code, frame->data);
  } else if (frame->type == im_link::kTypeLogin && attempt_ && attempt_->linked &&
      frame->rid == attempt_->rid) {
    OnLoginAnswer(*frame);
  } else if (frame->type == im_link::kTypeLogout && state_ == State::kLoggingOut &&
             frame->rid == logout_rid_) {
    CompleteLogout(*frame->code);
  } else if (frame->type != im_link::kTypePing) {
    // Ping answers are left out of this log, since restarting the silence timer above was all they
    // were for.
    SdkLog("dropped an answer nobody waits for: " + frame->type);
  }
}

void ClientSession::HandleNotice(const im_link::Frame& frame) {
  // Comes before the state check because a kick-out also matters during a login or a logout.
  if (frame.type == im_link::kTypeKickout) {
    OnKickout(frame);
    return;
  }
  if (state_ != State::kLoggedIn) {
    SdkLog("dropped a notice while not logged in: " + frame.type);
    return;
  }
  if (frame.type == im_link::kTypeMultispot) {
    const auto type = im_link::IntMember(frame.data, im_link::kKeyNotifyType, 0);
    auto clients = ParseClients(frame.data[im_link::kKeyOtherClients]);
    if (!type || !clients) {
      SdkLog("dropped a malformed multi-device notice");
      return;
    }
    if (notices_.multispot) notices_.multispot({*type, std::move(*clients)});
  } else if (frame.type == im_link::kTypeKickOther) {
    const Json::Value& ids = frame.data[im_link::kKeyDeviceIds];
    KickOtherNotice notice{im_link::kCodeOk, {}};
    const bool well_formed = ids.isArray() && std::all_of(ids.begin(), ids.end(),
                                                          [](auto& id) { return id.isString(); });
    // One id that is not a string drops the whole notice; an empty array passes and gives an empty
    // list.
    if (!well_formed) {
      SdkLog("dropped a malformed kick-other notice");
      return;
    }
    for (const Json::Value& id : ids) notice.device_ids.push_back(id.asString());
    if (notices_.kick_other) notices_.kick_other(notice);
  } else if (area_.notice) {
    area_.notice(frame);
  } else {
    SdkLog("dropped a frame of unknown type: " + frame.type);
  }
}

void ClientSession::OnKickout(const im_link::Frame& frame) {
  const auto client_type = im_link::IntMember(frame.data, im_link::kKeyClientType, 0);
  const auto reason = im_link::IntMember(frame.data, im_link::kKeyKickReason, 0);
  if (!client_type || !reason) {
    SdkLog("dropped a malformed kick-out notice");
    return;
  }
  if (state_ == State::kLoggingOut) {
    // Logging out anyway: the logout is done, and nobody needs to hear why.
    CompleteLogout(im_link::kCodeOk);
    return;
  }
  // Also forgets the credentials, so Relogin is refused after a kick-out until a new login
  // succeeds.
  EndLogin();
  if (notices_.kickout) notices_.kickout({*client_type, *reason});
  Signal(area_.ended);
}

void ClientSession::OnLinkClosed(int code) {
  if (attempt_) {
    FailAttempt(code);
  } else if (state_ == State::kLoggedIn) {
    SdkLog("the link to the service was lost");
    OnLinkLost();
  } else if (state_ == State::kLoggingOut) {
    // A link closed during a logout counts as its success, since the login is over either way.
    CompleteLogout(im_link::kCodeOk);
  } else {
    DropLink();
  }
}

void ClientSession::OnLinkLost() {
  // Read before DropLink, which cancels the proving timer and sets it to 0, making each link look
  // proved.
  const bool proved = proving_timer_ == 0;
  DropLink();
  other_clients_.clear();
  state_ = State::kWaitingRetry;
  if (notices_.disconnect) notices_.disconnect();
  Signal(area_.lost);
  if (proved) {
    StartSeries(false);
    return;
  }
  // Lost soon after its login: the series that logged it in goes on.
  settings_ = settings_source_();
  // With a maximum of 3, a link that logged in on attempt 2 and was soon lost gets attempt 3,
  // after four times the base delay if the series was automatic. One that logged in on attempt 3
  // gives up.
  if (series_.attempts < settings_.max_relogin_attempts) {
    ScheduleRetry();
    return;
  }
  SdkLog("the link fails after every login; relogins given up");
  state_ = State::kIdle;
  // The credentials are kept, so the user can still ask for a new series through Relogin.
  series_ = {};
  if (notices_.relogin) {
    notices_.relogin({im_link::kCodeLinkFailed, true, keys::kStepLoggedIn, {}, false});
  }
  Signal(area_.ended);
}

void ClientSession::CompleteLogout(int code) {
  CancelTimer(logout_timer_);
  DropLink();
  state_ = State::kIdle;
  logout_rid_ = 0;
  // Taken out and cleared before the call, so that a callback which logs in or out again cannot
  // meet or repeat the old one.
  LogoutCallback callback = std::move(logout_callback_);
  logout_callback_ = nullptr;
  if (callback) callback(code);
}

// ---- Heartbeat and helpers --------------------------------------------------------------------

void ClientSession::StartHeartbeat() {
  CancelTimer(heartbeat_timer_);
  heartbeat_timer_ = env_.StartTimer(settings_.link.heartbeat_interval_ms, [this] {
    heartbeat_timer_ = 0;
    SendPing();
  });
  RestartSilenceTimer();
}

// The id is not remembered, because any frame that comes back serves as the answer. Each ping
// starts the timer for the next.
void ClientSession::SendPing() {
  Send(im_link::kTypePing, next_rid_++);
  heartbeat_timer_ = env_.StartTimer(settings_.link.heartbeat_interval_ms, [this] {
    heartbeat_timer_ = 0;
    SendPing();
  });
}

void ClientSession::RestartSilenceTimer() {
  CancelTimer(silence_timer_);
  // This limit must be longer than the heartbeat interval. With pings each 30 s and a limit of 20
  // s, an otherwise quiet link would be dropped before its first ping.
  silence_timer_ = env_.StartTimer(settings_.link.heartbeat_timeout_ms, [this] {
    silence_timer_ = 0;
    SdkLog("the service has been silent too long");
    OnLinkLost();
  });
}

void ClientSession::Send(const std::string& type, std::int64_t rid, const Json::Value& data) {
  // Without a link the frame is dropped silently; callers that need an answer check the link or
  // set a timer.
  if (link_) link_->Send(im_link::BuildFrame(type, rid, std::nullopt, data));
}

// Tells nobody: the caller sends the notices and signals that fit its case.
void ClientSession::EndLogin() {
  attempt_.reset();
  DropLink();
  CancelTimer(retry_timer_);
  series_ = {};
  credentials_.reset();
  can_relogin_ = false;
  other_clients_.clear();
  state_ = State::kIdle;
}

void ClientSession::DropLink() {
  // The link goes first, so that a request made from one of the failed answers is refused and not
  // sent.
  link_.reset();
  FailPendingRequests();
  CancelTimer(proving_timer_);
  CancelTimer(attempt_timer_);
  CancelTimer(heartbeat_timer_);
  CancelTimer(silence_timer_);
}

void ClientSession::CancelTimer(LinkEnv::TimerId& timer) {
  // An id of 0 means no timer, so cancelling twice does nothing.
  if (timer) env_.CancelTimer(timer);
  timer = 0;
}

}  // namespace nim_sdk
