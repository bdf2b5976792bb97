/*
 * Runs the session, the one-to-one messages and the users on a single link thread, started by the
 * first call that needs it. Calls take a reference to the running state under mutex_, release the
 * mutex and post a task to the thread. Events travel back from the session either to the program's
 * registered callbacks or, for frames nobody else takes, to the area listener. Stop detaches the
 * state first and then takes it apart on the thread, so a later call starts afresh.
 */
#include "platform/nim/sdk/client/client_core.h"

#include <json/json.h>

#include <memory>
#include <utility>

#include "platform/nim/common/json_text.h"
#include "platform/nim/sdk/client/client_settings.h"
#include "platform/nim/sdk/link/client_identity.h"
#include "platform/nim/sdk/link/client_json.h"
#include "platform/nim/protocol/im_link_protocol.h"
#include "platform/nim/sdk/link/link_target.h"
#include "platform/nim/sdk/talk/talk_notices.h"
#include "platform/wslink/tls_link_engine.h"

namespace nim_sdk {

namespace {

constexpr char kLoginRetryMaxTimesKey[] = "login_retry_max_times";

// "login_retry_max_times" of the client configuration; not a positive count: the SDK's own.
int MaxReloginAttempts() {
  const Json::Value config = nim_common::ParseJsonObject(GetClientSettings().global_config_json);
  const Json::Value& value = config[kLoginRetryMaxTimesKey];
  // Accepts 1 to 1000; a missing key, 0, 1001 or a number written as text falls through to the
  // default.
  if (value.isInt64() && value.asInt64() > 0 && value.asInt64() <= 1000) return value.asInt();
  return ClientSession::kDefaultReloginAttempts;
}

// Handed to the session as a function, not as a value, so the configuration is read when the
// session asks for it and not fixed when the thread starts.
SessionSettings CurrentSettings() {
  SessionSettings settings;
  settings.link = LoadLinkConfig();
  settings.target = MakeLinkTarget(LoadServiceConfig());
  settings.max_relogin_attempts = MaxReloginAttempts();
  return settings;
}

}  // namespace

// The thread and the session on it; the session is made and destroyed on the thread.
struct ClientCore::Running {
  // Its links' TLS engine loads with the first login, not with the SDK.
  wslink::LinkThread thread{&wslink::EngineLinks};
  // All three are null until the thread's first task has made them, and null again once Stop has
  // reset them, which is why tasks test them before use.
  std::unique_ptr<ClientSession> session;
  std::unique_ptr<TalkCore> talk;
  std::unique_ptr<UserCore> users;
};

ClientCore& ClientCore::Instance() {
  static ClientCore* core = new ClientCore();  // the SDK's thread may outlive static objects
  return *core;
}

void ClientCore::Start() {
  std::lock_guard<std::mutex> lock(mutex_);
  EnsureRunningLocked();
}

// Call with mutex_ held. The task that builds the cores is posted before running_ is set, so it is
// queued ahead of any task a caller can post. It captures a raw pointer, since a task owning
// Running would own the very thread it runs on.
std::shared_ptr<ClientCore::Running> ClientCore::EnsureRunningLocked() {
  if (running_) return running_;
  auto running = std::make_shared<Running>();
  running->thread.Post([this, raw = running.get()] {
    ClientNotices notices;
    notices.relogin = [this](const LoginResult& r) {
      Emit(ClientNotice::kRelogin, LoginResultJson(r));
    };
    notices.disconnect = [this] { Emit(ClientNotice::kDisconnect, kDisconnectJson); };
    notices.multispot = [this](const MultispotNotice& n) {
      Emit(ClientNotice::kMultispot, MultispotJson(n));
    };
    notices.kick_other = [this](const KickOtherNotice& n) {
      Emit(ClientNotice::kKickOther, KickOtherJson(n));
    };
    notices.kickout = [this](const KickoutNotice& n) {
      Emit(ClientNotice::kKickout, KickoutJson(n));
    };
    raw->session = std::make_unique<ClientSession>(raw->thread, std::move(notices),
                                                   MakeClientIdentity(), CurrentSettings);
    // Shared by both cores; it looks the session up at each call instead of holding a pointer of
    // its own.
    auto request = [raw](const std::string& type, const Json::Value& data,
                         std::function<void(int, const Json::Value&)> answer) {
      raw->session->Request(type, data, std::move(answer));
    };
    // Unlike the session's settings, the send timeout is read once, when the thread starts.
    raw->talk = std::make_unique<TalkCore>(raw->thread, request, LoadLinkConfig().send_timeout_ms);
    raw->users = std::make_unique<UserCore>(request, raw->talk.get());
    // The users are given the talk core's pointer when made, so talk has to exist first, and its
    // way back to them can only be set afterwards.
    raw->talk->SetLoginSync([raw](std::function<bool()> current, std::function<void()> done) {
      raw->users->SyncAtLogin(std::move(current), std::move(done));
    });
    raw->session->SetAreaListener(MakeAreaListener(raw));
  });
  running_ = running;
  return running;
}

// The state is taken out under the mutex but the thread is stopped without it: tasks finishing
// there may call Emit, which locks the same mutex and would deadlock.
void ClientCore::Stop(const std::function<void()>& first) {
  std::shared_ptr<Running> running;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    running = std::move(running_);
    running_.reset();
    // Notices raised while the thread winds down find empty slots. The callbacks must be
    // registered again after a stop, whereas the area listener is kept for the next session.
    notices_.fill({});
  }
  TalkNotices::Clear();
  if (!running) {
    if (first) first();
    return;
  }
  // The local shared_ptr keeps the raw pointer valid during this closing task. `first` comes
  // before the shutdown so that it still finds the session in place, and the cores are destroyed
  // on the thread that made them.
  running->thread.Stop([raw = running.get(), first] {
    if (first) first();
    // The requests still waiting are answered (415) while the cores that asked still live.
    if (raw->session) raw->session->Shutdown();
    raw->talk.reset();
    raw->users.reset();
    raw->session.reset();
  });
}

void ClientCore::WithSession(std::function<void(ClientSession&)> task) {
  std::shared_ptr<Running> running;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    running = EnsureRunningLocked();
  }
  RunOn(*running, std::move(task));
}

// A task that finds no session is dropped, and a callback it carries is then not called.
void ClientCore::RunOn(Running& running, std::function<void(ClientSession&)> task) {
  running.thread.Post([raw = &running, task = std::move(task)] {
    if (raw->session) task(*raw->session);
  });
}

void ClientCore::WithRunning(std::function<void(Running&)> task) {
  std::shared_ptr<Running> running;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    running = EnsureRunningLocked();
  }
  running->thread.Post([raw = running.get(), task = std::move(task)] { task(*raw); });
}

void ClientCore::WithTalk(std::function<void(TalkCore&)> task) {
  WithRunning([task = std::move(task)](Running& running) {
    if (running.talk) task(*running.talk);
  });
}

void ClientCore::WithUsers(std::function<void(UserCore&)> task) {
  WithRunning([task = std::move(task)](Running& running) {
    if (running.users) task(*running.users);
  });
}

// Takes running_ as it is, without EnsureRunningLocked, so it cannot start a thread.
void ClientCore::WithRunningSession(std::function<void(ClientSession&)> task) {
  std::shared_ptr<Running> running;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    running = running_;
  }
  if (running) RunOn(*running, std::move(task));
}

// The talk core learns the account in a task posted ahead of the session's login, so it knows
// whose messages it handles before the login begins. Strings are copied into the tasks, as the
// caller's references may be gone when they run. The JSON passed to the callback lives only for
// that call.
void ClientCore::Login(const std::string& app_key, const std::string& account,
                       const std::string& password, nim_json_transport_cb_func callback,
                       const void* user_data) {
  WithTalk([account](TalkCore& talk) { talk.OnLogin(account); });
  WithSession([=](ClientSession& session) {
    session.Login(app_key, account, password, [callback, user_data](const LoginResult& result) {
      if (callback) callback(LoginResultJson(result).c_str(), user_data);
    });
  });
}

void ClientCore::Relogin() {
  WithSession([](ClientSession& session) { session.Relogin(); });
}

void ClientCore::Logout(int logout_type, nim_json_transport_cb_func callback,
                        const void* user_data) {
  WithSession([=](ClientSession& session) {
    session.Logout(logout_type, [callback, user_data](int code) {
      if (callback) callback(LogoutResultJson(code).c_str(), user_data);
    });
  });
}

// Offers each notice to talk, then to the users; the first to return true keeps it. System
// messages go to the program's callback, and what is left goes to the area listener. For login,
// loss and end, talk is told before the area listener. The null tests matter during Stop, which
// resets the cores while the session still exists.
AreaListener ClientCore::MakeAreaListener(Running* running) {
  // The listener is copied under the mutex and called outside it, so it may call back into this
  // class, and a replacement made meanwhile does not destroy the one running. The second test
  // covers an empty function having been set.
  auto emit = [this](LinkPort::Event event, const std::string& type, const std::string& data) {
    std::shared_ptr<LinkPort::Listener> listener;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      listener = area_listener_;
    }
    if (listener && *listener) (*listener)(event, type, data);
  };
  AreaListener area;
  area.notice = [this, emit, running](const im_link::Frame& frame) {
    if (running->talk && running->talk->OnNotice(frame)) return;
    if (running->users && running->users->OnNotice(frame)) return;
    if (frame.type == im_link::kTypeSysmsg) {
      Emit(ClientNotice::kSysmsg, nim_common::CompactJson(frame.data));
      return;
    }
    emit(LinkPort::Event::kNotice, frame.type, nim_common::CompactJson(frame.data));
  };
  area.logged_in = [emit, running] {
    if (running->talk) running->talk->OnLoggedIn();
    emit(LinkPort::Event::kLoggedIn, "", "");
  };
  area.lost = [emit, running] {
    if (running->talk) running->talk->OnLost();
    emit(LinkPort::Event::kLost, "", "");
  };
  // Only talk hears of this step; the area listener has no matching event here.
  area.logging_out = [running] {
    if (running->talk) running->talk->OnLoggingOut();
  };
  area.ended = [emit, running] {
    if (running->talk) running->talk->OnEnded();
    emit(LinkPort::Event::kEnded, "", "");
  };
  return area;
}

void ClientCore::SetAreaListener(LinkPort::Listener listener) {
  std::lock_guard<std::mutex> lock(mutex_);
  area_listener_ = std::make_shared<LinkPort::Listener>(std::move(listener));
}

void ClientCore::Register(ClientNotice notice, nim_json_transport_cb_func callback,
                          const void* user_data) {
  std::lock_guard<std::mutex> lock(mutex_);
  // The enum value is the index, so notices_ must have a slot for each enumerator: kSysmsg is 5,
  // the last of six. Registering again replaces the slot, and a null callback silences the notice.
  notices_[static_cast<size_t>(notice)] = {callback, user_data};
}

// The slot is copied so the callback runs without the mutex and may itself call Register. The text
// is valid only during the call.
void ClientCore::Emit(ClientNotice notice, const std::string& json) {
  Slot slot;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    slot = notices_[static_cast<size_t>(notice)];
  }
  if (slot.callback) slot.callback(json.c_str(), slot.user_data);
}

}  // namespace nim_sdk
