// The program's voice engines end to end: a voice_engine_peer process runs ZegoAudioSupport or
// AgoraAudioSupport over the stand-in SDK in a room of a real talvo-service, and a
// voice_sdk_peer process on the same SDK is the other user. Tones go both ways through the
// relay and are heard in each side's WAV play-out.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>

#include "e2e/service/voice/voice_suite.h"
#include "scoped_temp_dir.h"
#include "voice_peer_process.h"

namespace talvo_test {
namespace {

using namespace std::chrono_literals;

// Heard: a tone of the input's level after Opus and the jitter buffer; silent: far below.
constexpr double kHeard = 3000;
constexpr double kSilent = 300;

bool IsEvent(const Json::Value& e, const std::string& name) { return e["event"].asString() == name; }

class VoiceEnginesTest : public VoiceSuite {
 protected:
  std::vector<std::string> Env(const std::string& input, const std::string& faults) {
    return {
        "TALVO_SERVICE_ADDR=" + service_->address(),
        "TALVO_SERVICE_CA=" + service_->cert_path().string(),
        "TALVO_VOICE_INPUT=" + input,
        "TALVO_VOICE_FAULTS=" + faults,
        "PULSE_SERVER=unix:/nonexistent/talvo-test-no-server",
        "HOME=" + dir_.path(),  // the engines' log folders
    };
  }
  // The program's engine.
  std::unique_ptr<PeerProcess> Engine(const std::string& name, const std::string& engine, const VoiceAccount& account,
                                      const std::string& room, const std::string& input,
                                      const std::string& faults = "") {
    auto peer = std::make_unique<PeerProcess>(
        std::string(TALVO_BIN_DIR) + "/voice_engine_peer",
        std::vector<std::string>{"--engine", engine, "--token", account.token, "--wek-no", account.wek_no, "--room",
                                 room},
        dir_.path(), name, Env(input, faults));
    EXPECT_TRUE(peer->started());
    return peer;
  }
  // The other user, straight on the SDK.
  std::unique_ptr<PeerProcess> SdkPeer(const std::string& name, const std::string& engine, const std::string& user,
                                       const std::string& room, const std::string& input, bool send) {
    std::vector<std::string> args = {"--engine", engine, "--user", user, "--room", room};
    if (send) args.push_back("--send");
    auto peer = std::make_unique<PeerProcess>(std::string(TALVO_BIN_DIR) + "/voice_sdk_peer", args, dir_.path(),
                                              name, Env(input, ""));
    EXPECT_TRUE(peer->started());
    return peer;
  }
  static Json::Value Login(const PeerProcess& peer) { return peer.WaitForEvent("login"); }
  // The voice login succeeded and named this engine and room to the host.
  static bool LoggedInAsCurrent(const PeerProcess& peer, const std::string& room) {
    const Json::Value login = Login(peer);
    return login["ok"].asBool() && login["current"].asBool() && login["room"].asString() == room;
  }
  static void Command(PeerProcess& peer, const std::string& command) {
    ASSERT_TRUE(peer.Do(command)) << peer.OutputText();
  }
  // The engine `a` on a seat, heard at `b` as a tone of `hz`: muted it falls silent, unmuted it
  // is heard again, and off the seat it is silent for good.
  static void MuteUnmuteAndLeaveTheSeat(PeerProcess& a, const PeerProcess& b, double hz) {
    Command(a, "mute");
    EXPECT_TRUE(WaitUntil([&] { return b.ToneNow(hz) < kSilent; }, 1s)) << b.ToneNow(hz);
    Command(a, "unmute");
    EXPECT_TRUE(WaitUntil([&] { return b.ToneNow(hz) > kHeard; }, 2s)) << b.ToneNow(hz);
    Command(a, "unpublish");
    EXPECT_TRUE(WaitUntil([&] { return b.ToneNow(hz) < kSilent; }, 1s)) << b.ToneNow(hz);
  }
  // LeaveChannel and the engine deleted: nothing it reports may follow.
  static void LeaveAndQuit(PeerProcess& peer) {
    Command(peer, "leave");
    peer.Send("quit");
    EXPECT_TRUE(WaitUntil([&] { return !peer.Running(); }, 10s));
    EXPECT_EQ(peer.Count([](const Json::Value& e) { return e.isMember("late"); }), 0) << peer.OutputText();
    EXPECT_EQ(peer.exit_code(), 0);
  }

  ScopedTempDir dir_;
};

TEST_F(VoiceEnginesTest, ZegoEngineIsHeardFromItsSeatHearsTheRoomAndStopsBeingHeardOffIt) {
  const VoiceAccount owner = Account("13800000001");
  const VoiceAccount guest = Account("13800000003");
  ASSERT_TRUE(EnterRoom(guest, kZegoRoom));
  auto a = Engine("a", "zego", owner, kZegoRoom, "tone:700");
  auto b = SdkPeer("b", "zego", guest.token, kZegoRoom, "tone:1100", true);
  ASSERT_TRUE(LoggedInAsCurrent(*a, kZegoRoom)) << a->OutputText();

  // Off the seat: the engine plays the room (b) and sends nothing.
  EXPECT_TRUE(WaitUntil([&] { return a->ToneNow(1100) > kHeard; }, 3s)) << a->ToneNow(1100) << a->OutputText();
  EXPECT_LT(b->ToneNow(700), kSilent);

  // On the seat: heard at b, and the own level marks the seat and goes to the room each second.
  Command(*a, "publish");
  EXPECT_TRUE(WaitUntil([&] { return b->ToneNow(700) > kHeard; }, 3s)) << b->ToneNow(700);
  const Json::Value level = a->WaitForEvent("sound_level", 4s);
  ASSERT_FALSE(level.isNull()) << a->OutputText();
  EXPECT_EQ(level["token"].asString(), owner.token);
  EXPECT_GT(level["level"].asDouble(), 0.0);
  EXPECT_FALSE(a->WaitForEvent("speak_token", 1s).isNull());

  MuteUnmuteAndLeaveTheSeat(*a, *b, 700);
  EXPECT_TRUE(WaitUntil([&] { return a->ToneNow(1100) > kHeard; }, 2s)) << "a still hears b: " << a->ToneNow(1100);
  LeaveAndQuit(*a);
}

TEST_F(VoiceEnginesTest, ZegoPublicationRetriedAfterState7AndALoginTheRoomRefusesIsReported) {
  const VoiceAccount owner = Account("13800000001");
  const VoiceAccount guest = Account("13800000003");
  ASSERT_TRUE(EnterRoom(guest, kZegoRoom));
  auto b = SdkPeer("b", "zego", guest.token, kZegoRoom, "silence", false);
  auto a = Engine("a", "zego", owner, kZegoRoom, "tone:700", "publish_state7=2");
  ASSERT_TRUE(Login(*a)["ok"].asBool()) << a->OutputText();
  Command(*a, "publish");
  // Two retries two seconds apart, then the stream goes out.
  EXPECT_TRUE(WaitUntil([&] { return b->ToneNow(700) > kHeard; }, 8s)) << b->ToneNow(700) << a->OutputText();
  EXPECT_EQ(a->OutputCount("ZegoAudioSupport::DelayStartPublishStream"), 2u) << a->OutputText();
  LeaveAndQuit(*a);

  // A user who did not enter the room: refused by the room, reported as the failed voice login.
  const VoiceAccount stranger = Account("13800000007");
  auto c = Engine("c", "zego", stranger, kZegoRoom, "silence");
  const Json::Value refused = Login(*c);
  ASSERT_FALSE(refused.isNull()) << c->OutputText();
  EXPECT_FALSE(refused["ok"].asBool());
  LeaveAndQuit(*c);
}

TEST_F(VoiceEnginesTest, AgoraEngineJoinsSpeaksByItsRoleAndItsVolumeReportsNameTheSpeakers) {
  const VoiceAccount owner = Account("13800000006");
  const VoiceAccount guest = Account("13800000004");
  ASSERT_TRUE(EnterRoom(guest, kAgoraRoom));
  auto a = Engine("a", "agora", owner, kAgoraRoom, "tone:1000");
  auto b = SdkPeer("b", "agora", guest.wek_no, kAgoraRoom, "tone:500", true);
  ASSERT_TRUE(LoggedInAsCurrent(*a, kAgoraRoom)) << a->OutputText();

  // Receive only until the seat: a hears b, b hears nothing of a.
  EXPECT_TRUE(WaitUntil([&] { return a->ToneNow(500) > kHeard; }, 3s)) << a->ToneNow(500) << a->OutputText();
  EXPECT_LT(b->ToneNow(1000), kSilent);
  const unsigned b_uid = static_cast<unsigned>(std::stoul(guest.wek_no));
  auto speaks = [](unsigned uid) {
    return [uid](const Json::Value& e) { return IsEvent(e, "speak_uid") && e["uid"].asUInt() == uid; };
  };
  EXPECT_FALSE(a->WaitFor(speaks(b_uid), 3s).isNull()) << "a's reports name b";

  Command(*a, "publish");
  EXPECT_TRUE(WaitUntil([&] { return b->ToneNow(1000) > kHeard; }, 3s)) << b->ToneNow(1000);
  EXPECT_FALSE(a->WaitFor(speaks(0), 3s).isNull()) << "a's reports name himself as uid 0";
  MuteUnmuteAndLeaveTheSeat(*a, *b, 1000);
  LeaveAndQuit(*a);
}

}  // namespace
}  // namespace talvo_test
