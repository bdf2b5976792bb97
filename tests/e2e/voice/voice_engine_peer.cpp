// One client of a voice room on one of the program's voice engines (ZegoAudioSupport or
// AgoraAudioSupport over the stand-in SDKs), as the end-to-end tests run it in a process of its
// own. In place of the room session it keeps a small host that turns what the engine reports
// into events, and on a successful voice login unmutes the engine as the session does.
// Commands on stdin, one a line: publish, unpublish, mute, unmute, leave (the engine's
// LeaveChannel, after which it is deleted), quit. Events on stdout, one JSON object a line
// (the engine's own log lines are on stdout too; they are not JSON).
//
//   voice_engine_peer --engine zego|agora --token TOKEN --wek-no N --room ID
//
// The service address, the ends and the fault hooks come from the environment as the SDKs read
// them (TALVO_SERVICE_ADDR, TALVO_SERVICE_CA, TALVO_VOICE_INPUT, TALVO_VOICE_OUTPUT,
// TALVO_VOICE_FAULTS).
#include <json/json.h>

#include <atomic>
#include <future>
#include <iostream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "app/threads.h"
#include "login/context/app_context.h"
#include "voice_peer_events.h"
#include "platform/base/framework_thread.h"
#include "platform/base/string_util.h"
#include "voice/agora/agora_audio_support.h"
#include "voice/audio_service.h"
#include "voice/user_speak_callback.h"
#include "voice/voice_room_host.h"
#include "voice/zego/zego_audio_support.h"

namespace {

using talvo_test::peer_events::Event;
using talvo_test::peer_events::Print;

class UiThread : public nbase::FrameworkThread {
 public:
  UiThread() : nbase::FrameworkThread("peer ui") {}
  ~UiThread() override { Stop(); }

 protected:
  void Init() override { nbase::ThreadManager::RegisterThread(kThreadUI); }
  void Cleanup() override { nbase::ThreadManager::UnregisterThread(); }
};

void RunOnUi(const std::function<void()>& f) {
  std::promise<void> done;
  PostTask(kThreadUI, [&] {
    f();
    done.set_value();
  });
  done.get_future().wait();
}

// What the room session would be: the engine's reports as events.
class PeerHost : public VoiceRoomHost, public IUserSpeakCallback {
 public:
  void SetEngine(IAudioService* engine, const std::string& room) {
    std::lock_guard lock(mutex_);
    engine_ = engine;
    room_ = room;
  }

  void OnVoiceLogin(IAudioService* engine, const std::string& room_id, bool ok) override {
    Json::Value event = Event("login");
    event["ok"] = ok;
    event["room"] = room_id;
    {
      std::lock_guard lock(mutex_);
      event["current"] = engine == engine_ && room_id == room_;
    }
    Print(event);
    if (!ok) return;
    PostTask(kThreadUI, [this, engine] {
      std::lock_guard lock(mutex_);
      if (engine == engine_) engine->MuteMic(false);
    });
  }
  void MarkVoiceAnswered() override { Print(Event("answered")); }
  void ReportOpenError(const std::wstring& text) override {
    Json::Value event = Event("open_error");
    event["text"] = nbase::WideToUTF8(text);
    Print(event);
  }
  void RequestEnter() override { Print(Event("request_enter")); }
  bool IsSpeaker(const std::string& /*token*/) override { return true; }
  void SendSoundLevel(const std::string& token, float level) override {
    Json::Value event = Event("sound_level");
    event["token"] = token;
    event["level"] = level;
    Print(event);
  }
  void OnUserSpeakByUid(unsigned uid) override {
    Json::Value event = Event("speak_uid");
    event["uid"] = uid;
    Print(event);
  }
  void OnUserSpeakByToken(std::string token) override {
    Json::Value event = Event("speak_token");
    event["token"] = token;
    Print(event);
  }

 private:
  std::mutex mutex_;
  IAudioService* engine_ = nullptr;
  std::string room_;
};

}  // namespace

int main(int argc, char** argv) {
  std::string engine_name, token, wek_no, room;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string key = argv[i], value = argv[i + 1];
    if (key == "--engine") engine_name = value;
    if (key == "--token") token = value;
    if (key == "--wek-no") wek_no = value;
    if (key == "--room") room = value;
  }
  if (engine_name != "zego" && engine_name != "agora") {
    std::cerr << "usage: voice_engine_peer --engine zego|agora --token T --wek-no N --room ID\n";
    return 2;
  }
  AccountInfo account;
  account.token = token;
  account.wekNo = wek_no;
  account.nickname = "peer";
  AppContext::GetInstance()->SetAccountInfo(account);

  UiThread ui;
  ui.Start();
  PeerHost host;
  SetVoiceRoomHost(&host);
  std::unique_ptr<IAudioService> engine;
  RunOnUi([&] {
    if (engine_name == "zego") {
      engine = std::make_unique<ZegoAudioSupport>();
    } else {
      engine = std::make_unique<AgoraAudioSupport>();
    }
    host.SetEngine(engine.get(), room);
    engine->SetUserSpeakCallback(&host);
    engine->Init();
    engine->JoinChannel(room, [](bool) {});
  });
  Print(Event("joining"), false);

  std::string line;
  while (std::getline(std::cin, line)) {
    line = nbase::StringTrim(line);
    if (line == "quit") break;
    RunOnUi([&] {
      if (!engine) return;
      if (line == "publish") engine->StartPublishStream();
      if (line == "unpublish") engine->StopPublishStream();
      if (line == "mute") engine->MuteMic(true);
      if (line == "unmute") engine->MuteMic(false);
      if (line == "leave") {
        engine->LeaveChannel();
        talvo_test::peer_events::SetLeft(true);
        host.SetEngine(nullptr, "");
        engine.reset();
      }
    });
    Json::Value done = Event("done");
    done["command"] = line;
    if (engine) {
      done["publishing"] = engine->IsPublishing();
      done["muted"] = engine->IsMicMuted();
    }
    Print(done, false);
    if (line == "leave") Print(Event("left"), false);
  }
  RunOnUi([&] {
    if (engine) engine->LeaveChannel();
    talvo_test::peer_events::SetLeft(true);
    engine.reset();
  });
  SetVoiceRoomHost(nullptr);
  ui.Stop();
  return 0;
}
