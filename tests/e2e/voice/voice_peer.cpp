// voice_peer: one client of a voice room as the end-to-end tests run it in a process of its own.
// It logs in (HTTP and IM), asks the lobby's enter request for a room and opens it through the
// room session (RuzeRazoManager), whose voice road makes the program's engine (Zego or Agora, as
// the shell registers them), logs it in and enters the IM chat room. In place of the room window
// it has the tests' window (seats, speaking marks, room messages); in place of nothing, a probe
// between the engines and the session that reports what the engines tell the session.
//
// Commands on stdin, one a line; each ends with a "done" event (command, publishing, muted):
//   login MOBILE        HTTP login, profile, IM login   -> logged_in {token, wek_no} | login_failed
//   room ROOM           the lobby's enter request       -> enter_reply {ok}
//   unenter ROOM        the lobby's leave request (the room stays known for "road")
//   road                the room session's join road for the last room replied
//   enter ROOM          room, then road
//   seat | unseat       the own token on / off a guest seat, and the engine publishes / stops
//   seats TOKEN...      the other tokens on guest seats (the engine's speaker sweep asks)
//   mute | unmute       the engine's microphone
//   leave               the room session's leave; afterwards anything the engine reports is "late"
//   quit
// Events on stdout, one JSON object a line (the program's log lines are not JSON): the window's
// (opened, error, enter, exit, msg, speak_uid, speak_token, link, ...) with "text" and "code";
// the probe's voice_login {ok, room}, voice_answered, sound_level {token, level}.
//
// The service address, the ends and the fault hooks come from the environment as the program and
// the SDKs read them (TALVO_SERVICE_ADDR, TALVO_SERVICE_CA, TALVO_VOICE_INPUT, TALVO_VOICE_OUTPUT,
// TALVO_VOICE_FAULTS); HOME holds the IM SDK's and the engines' folders.
#include <future>
#include <iostream>
#include <memory>
#include <mutex>
#include <set>
#include <sstream>
#include <string>

#include "api/api_hosts.h"
#include "api/endpoints.h"
#include "api/reply_parser.h"
#include "app/shell/voice_engines.h"
#include "app/threads.h"
#include "voice_peer_events.h"
#include "login/context/app_context.h"
#include "login/records/room_info.h"
#include "platform/base/framework_thread.h"
#include "platform/base/string_util.h"
#include "platform/nim/wrapper/nim_client.h"
#include "platform/nim/wrapper/nim_http.h"
#include "platform/nim/wrapper/nim_ruzerazo.h"
#include "registered_test_thread.h"
#include "ruzerazo/session/ruzerazo_manager.h"
#include "ruzerazo/session/ruzerazo_sdk_callback.h"
#include "test_room_window.h"
#include "voice/audio_service.h"
#include "voice/voice_room_host.h"

namespace {

using talvo_test::peer_events::Event;
using talvo_test::peer_events::Print;

constexpr char kPassword[] = "talvo123";
constexpr char kImPassword[] = "907381";
constexpr char kDataFolder[] = "ZiDedaVevu/";

// What the engines tell the room session, reported on the way through.
class HostProbe : public VoiceRoomHost {
 public:
  explicit HostProbe(VoiceRoomHost& session) : session_(session) {}

  void OnVoiceLogin(IAudioService* engine, const std::string& room_id, bool ok) override {
    Json::Value event = Event("voice_login");
    event["ok"] = ok;
    event["room"] = room_id;
    Print(event);
    session_.OnVoiceLogin(engine, room_id, ok);
  }
  void MarkVoiceAnswered() override {
    Print(Event("voice_answered"));
    session_.MarkVoiceAnswered();
  }
  void ReportOpenError(const std::wstring& text) override { session_.ReportOpenError(text); }
  void RequestEnter() override { session_.RequestEnter(); }
  bool IsSpeaker(const std::string& token) override { return session_.IsSpeaker(token); }
  void SendSoundLevel(const std::string& token, float level) override {
    Json::Value event = Event("sound_level");
    event["token"] = token;
    event["level"] = level;
    Print(event);
    session_.SendSoundLevel(token, level);
  }

 private:
  VoiceRoomHost& session_;
};

// Window events that come from the engine (its marks) or its login: late after the leave.
bool FromVoice(const std::string& kind) {
  return kind == "speak_uid" || kind == "speak_token";
}

// Waits for a reply of the HTTP transport: its "result" when the service accepted.
Json::Value Call(const std::function<void(const ReplyCallback&)>& endpoint) {
  auto reply = std::make_shared<std::promise<Json::Value>>();
  endpoint([reply](bool ok, int, const std::string& text) {
    Json::Value result;
    std::string code, msg;
    if (!ParseReply(ok, text, result, false, code, msg)) result = Json::Value();
    reply->set_value(result);
  });
  return reply->get_future().get();
}

class Peer {
 public:
  void Run(const std::string& line) {
    std::istringstream in(line);
    std::string command;
    in >> command;
    if (command == "login") {
      std::string mobile;
      in >> mobile;
      Login(mobile);
    } else if (command == "room" || command == "enter") {
      std::string room_id;
      in >> room_id;
      const Json::Value result = Call([&](const ReplyCallback& cb) { api::EnterRuzeRazo(room_id, cb); });
      Json::Value event = Event("enter_reply");
      event["ok"] = !result.isNull();
      Print(event, false);
      if (!result.isNull()) room_ = RoomInfo(result);
      if (command == "enter" && !result.isNull()) Road();
    } else if (command == "unenter") {
      std::string room_id;
      in >> room_id;
      Json::Value event = Event("leave_reply");
      event["ok"] = !Call([&](const ReplyCallback& cb) { api::LeaveRuzeRazo(room_id, cb); }).isNull();
      Print(event, false);
    } else if (command == "road") {
      Road();
    } else if (command == "seat" || command == "unseat") {
      {
        std::lock_guard lock(mutex_);
        seated_self_ = command == "seat";
        if (seated_self_) seats_.insert(my_token_);
        else seats_.erase(my_token_);
        window_->set_seated_tokens(seats_);
      }
      OnEngine([&](IAudioService& engine) {
        if (command == "seat") engine.StartPublishStream();
        else engine.StopPublishStream();
      });
    } else if (command == "seats") {
      std::lock_guard lock(mutex_);
      seats_.clear();
      for (std::string token; in >> token;) seats_.insert(token);
      if (seated_self_) seats_.insert(my_token_);
      window_->set_seated_tokens(seats_);
    } else if (command == "mute" || command == "unmute") {
      OnEngine([&](IAudioService& engine) { engine.MuteMic(command == "mute"); });
    } else if (command == "leave") {
      talvo_test::RunOnUi([] { RuzeRazoManager::GetInstance()->LeaveRuzeRazo(); });
      talvo_test::peer_events::SetLeft(true);
      Print(Event("left"), false);
    }
    Json::Value done = Event("done");
    done["command"] = command;
    talvo_test::RunOnUi([&] {
      if (IAudioService* engine = RuzeRazoManager::GetInstance()->GetAudioService()) {
        done["publishing"] = engine->IsPublishing();
        done["muted"] = engine->IsMicMuted();
      }
    });
    Print(done, false);
  }

  void Start() {
    window_ = std::make_unique<talvo_test::TestRoomWindow>();
    window_->set_observer([](const talvo_test::TestRoomWindow::Event& e) {
      Json::Value event = Event(e.kind);
      event["text"] = e.text;
      event["code"] = e.code;
      Print(event, FromVoice(e.kind));
    });
  }
  void Stop() { window_.reset(); }

 private:
  void Login(const std::string& mobile) {
    const Json::Value login = Call([&](const ReplyCallback& cb) { api::Login(mobile, kPassword, cb); });
    if (login.isNull()) return Print(Event("login_failed"), false);
    AccountInfo account(login);
    AppContext::GetInstance()->SetAccountInfo(account);
    const Json::Value profile = Call([&](const ReplyCallback& cb) { api::GetUserSimpleProfile(account.token, cb); });
    if (!profile.isNull()) AppContext::GetInstance()->SetUserProfile(profile);
    std::promise<int> im;
    nim::Client::Login(GetImAppKey(), account.token, kImPassword, [&im, answered = false](const nim::LoginRes& r) mutable {
      if (answered || (r.res_code_ == 200 && r.login_step_ != 3)) return;
      answered = true;
      im.set_value(r.res_code_);
    });
    const int code = im.get_future().get();
    Json::Value event = Event(code == 200 ? "logged_in" : "login_failed");
    event["code"] = code;
    event["token"] = account.token;
    event["wek_no"] = AppContext::GetInstance()->GetAccountInfo().wekNo;
    my_token_ = account.token;
    Print(event, false);
  }

  void Road() {
    talvo_test::peer_events::SetLeft(false);
    const RoomInfo room = room_;
    talvo_test::RunOnUi([room] { RuzeRazoManager::GetInstance()->StartJoinRoad(room); });
  }

  void OnEngine(const std::function<void(IAudioService&)>& f) {
    talvo_test::RunOnUi([&] {
      if (IAudioService* engine = RuzeRazoManager::GetInstance()->GetAudioService()) f(*engine);
    });
  }

  std::unique_ptr<talvo_test::TestRoomWindow> window_;
  RoomInfo room_;
  std::string my_token_;
  std::mutex mutex_;
  std::set<std::string> seats_;
  bool seated_self_ = false;
};

}  // namespace

int main() {
  RegisteredTestThread ui(kThreadUI);
  RegisteredTestThread misc(kThreadGlobalMisc);
  ui.Start();
  misc.Start();
  nim_http::Init();
  nim::SdkConfig config;
  config.login_max_retry_times_ = 5;
  nim::Client::Init(GetImAppKey(), kDataFolder, "", config);
  nim_ruzerazo::RuzeRazo::Init("");
  RuzeRazoSdkCallback::RegisterCallbacks();
  RegisterVoiceEngines();
  HostProbe probe(*RuzeRazoManager::GetInstance());
  SetVoiceRoomHost(&probe);

  Peer peer;
  peer.Start();
  Print(Event("ready"), false);
  std::string line;
  while (std::getline(std::cin, line)) {
    line = nbase::StringTrim(line);
    if (line == "quit") break;
    if (!line.empty()) peer.Run(line);
  }
  talvo_test::RunOnUi([] { RuzeRazoManager::GetInstance()->LeaveRuzeRazo(); });
  talvo_test::peer_events::SetLeft(true);
  peer.Stop();
  nim_ruzerazo::RuzeRazo::Cleanup();
  nim::Client::Cleanup();
  SetVoiceRoomHost(RuzeRazoManager::GetInstance());
  nim_http::Uninit();
  misc.Stop();
  ui.Stop();
  std::_Exit(0);
}
