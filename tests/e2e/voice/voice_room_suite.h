// What the tests of voice rooms through the room session share: voice_peer processes (the
// program's room session and engines, one client each) against a real talvo-service, logged in
// and in rooms, and what to look for in their events and play-out.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "e2e/service/voice/voice_suite.h"
#include "platform/media/media_constants.h"
#include "platform/media/media_engine.h"
#include "platform/voicelink/voice_session.h"
#include "platform/wslink/link_target.h"
#include "scoped_temp_dir.h"
#include "voice_peer_process.h"

namespace talvo_test {

using namespace std::chrono_literals;

// Heard: a tone of the input's level after Opus and the jitter buffer; silent: far below.
inline constexpr double kHeard = 3000;
inline constexpr double kSilent = 300;
// What the play-out may take to fall silent once the sender stopped: what the listener's
// jitter buffer may hold (it grows up to its maximum when a loaded machine delays frames), the
// 40 ms the tone is measured over, and the frames still on their way through the relay.
inline constexpr auto kSilentWithin = std::chrono::milliseconds(media::kJitterMaxMs) + 40ms + 160ms;
// Zego and Agora rooms of the demo data, with their voice engine.
inline constexpr char kZegoSecondRoom[] = "100005";
inline constexpr char kAgoraSecondRoom[] = "100010";

// The peers' clock (their events' "ms"): CLOCK_MONOTONIC, as steady_clock is here.
inline std::int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}
inline bool IsEvent(const Json::Value& e, const std::string& name) { return e["event"].asString() == name; }
inline auto Named(const std::string& name, const std::string& text) {
  return [name, text](const Json::Value& e) { return IsEvent(e, name) && e["text"].asString() == text; };
}
inline int Late(const PeerProcess& peer) {
  return peer.Count([](const Json::Value& e) { return e.isMember("late"); });
}
// The times (ms) of the events `match` accepts.
inline std::vector<std::int64_t> Times(const PeerProcess& peer, const std::function<bool(const Json::Value&)>& match) {
  std::vector<std::int64_t> times;
  for (const Json::Value& e : peer.Events()) {
    if (match(e)) times.push_back(e["ms"].asInt64());
  }
  return times;
}
// Waits until `peer` has played `ms` more of its output (it plays in real time): time passing
// for the peer, not a fixed sleep of the test.
inline bool PlayedFor(const PeerProcess& peer, std::chrono::milliseconds ms, std::chrono::milliseconds bound = 10s) {
  const std::size_t from = peer.Played();
  return WaitUntil([&] { return peer.Played() >= from + static_cast<std::size_t>(ms.count()) * 48; }, bound);
}

// A publisher of the room straight on a voice session with its own media engine (tone in,
// nothing out), as a client on another seat would be.
class Publisher {
 public:
  Publisher(const ServiceFixture& service, const VoiceAccount& account, double hz) {
    media::EngineOptions options;
    options.ends.input.kind = media::InputEnd::Kind::kTone;
    options.ends.input.tone_hz = hz;
    options.ends.output.kind = media::OutputEnd::Kind::kNull;
    options.log = [](const std::string&) {};
    engine_ = media::MediaEngine::Create(std::move(options));
    voicelink::SessionOptions session;
    session.engine = engine_.get();
    session.target = wslink::MakeTarget(service.address(), service.cert_path().string(), voice_control::kLinkHost,
                                        voice_control::kLinkPort, voice_control::kLinkPath);
    const std::string stream_id = account.token + "1";
    session.events.login = [this, stream_id](int code, const std::vector<std::string>&) {
      if (code == 0) session_->Publish(stream_id, false);
    };
    session.events.publish = [this](const std::string&, int code) { published_ = code == 0; };
    session_ = voicelink::VoiceSession::Create(std::move(session));
    session_->Login(voicelink::LoginParams::Zego(voice_control::kZegoAppId, voice_control::kZegoAppSign.data(), voice_control::kZegoAppSign.size(),
                                                 account.token, kZegoRoom));
  }
  bool published() const { return published_; }

 private:
  std::unique_ptr<media::MediaEngine> engine_;
  std::atomic<bool> published_{false};
  std::unique_ptr<voicelink::VoiceSession> session_;  // gone before the engine
};

class VoiceRoomTest : public VoiceSuite {
 protected:
  struct PeerSetup {
    std::string name;
    std::string input = "silence";
    std::string faults;
    const ServiceFixture* service = nullptr;  // null: the suite's
    std::vector<std::string> env;             // more settings
  };

  std::unique_ptr<PeerProcess> StartPeer(const PeerSetup& setup) {
    const ServiceFixture* service = setup.service ? setup.service : service_;
    const std::string home = dir_.path() + setup.name + "/";
    ::mkdir(home.c_str(), 0700);
    std::vector<std::string> env = {
        "TALVO_SERVICE_ADDR=" + service->address(),
        "TALVO_SERVICE_CA=" + service->cert_path().string(),
        "TALVO_VOICE_INPUT=" + setup.input,
        "TALVO_VOICE_FAULTS=" + setup.faults,
        "PULSE_SERVER=unix:/nonexistent/talvo-test-no-server",
        "HOME=" + home,
        "XDG_DATA_HOME=" + home,
        "XDG_CONFIG_HOME=" + home,
    };
    for (const std::string& set : setup.env) {
      std::erase_if(env, [&](const std::string& e) { return e.substr(0, e.find('=')) == set.substr(0, set.find('=')); });
      env.push_back(set);
    }
    auto peer = std::make_unique<PeerProcess>(std::string(TALVO_BIN_DIR) + "/voice_peer", std::vector<std::string>{},
                                              dir_.path(), setup.name, env);
    EXPECT_TRUE(peer->started());
    return peer;
  }

  // Logged in (HTTP and IM); the "logged_in" event (token, wek_no).
  static Json::Value LogIn(PeerProcess& peer, const std::string& mobile) {
    EXPECT_TRUE(peer.Do("login " + mobile, 20s)) << peer.OutputText();
    const Json::Value me = peer.WaitForEvent("logged_in", 1s);
    EXPECT_FALSE(me.isNull()) << peer.OutputText();
    return me;
  }
  // The room opened through the session's road: voice logged in and the IM chat room entered.
  static void Enter(PeerProcess& peer, const std::string& room) {
    const int entered = peer.Count(Entered());
    ASSERT_TRUE(peer.Do("enter " + room, 20s)) << peer.OutputText();
    ASSERT_TRUE(WaitUntil([&] { return peer.Count(Entered()) > entered; }, 20s)) << peer.OutputText();
  }
  static std::function<bool(const Json::Value&)> Entered() {
    return [](const Json::Value& e) { return IsEvent(e, "enter") && e["code"].asInt() == 200; };
  }
  static void Do(PeerProcess& peer, const std::string& command) {
    ASSERT_TRUE(peer.Do(command)) << peer.OutputText();
  }
  // Does `command` and gives the time (ms) of its completion.
  static std::int64_t DoneAt(PeerProcess& peer, const std::string& command) {
    EXPECT_TRUE(peer.Do(command)) << peer.OutputText();
    const std::string name = command.substr(0, command.find(' '));
    const std::vector<std::int64_t> times = Times(peer, [&](const Json::Value& e) {
      return IsEvent(e, "done") && e["command"].asString() == name;
    });
    return times.empty() ? 0 : times.back();
  }
  // After `command` at `a`, `b` plays no more `hz` within the bound.
  static void FallsSilent(PeerProcess& a, const PeerProcess& b, const std::string& command, double hz) {
    ASSERT_TRUE(a.Do(command)) << a.OutputText();
    EXPECT_TRUE(WaitUntil([&] { return b.ToneNow(hz, 40) < kSilent; }, kSilentWithin))
        << command << ": " << b.ToneNow(hz, 40);
  }

  ScopedTempDir dir_;
};

}  // namespace talvo_test
