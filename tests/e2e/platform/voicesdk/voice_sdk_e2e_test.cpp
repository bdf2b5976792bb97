// Both stand-in SDKs end to end: voice_sdk_peer processes in the rooms of a real talvo-service
// on loopback, sending tones through the relay and hearing them in their WAV play-out.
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

// Heard: a tone of the input's level (16384) after Opus and the jitter buffer; silent: far below.
constexpr double kHeard = 3000;
// Ten times below kHeard, so a level between the two passes neither check. ToneNow also returns 0
// while the play-out is shorter than its window, so a silence check proves something only once the
// same play-out is known to run.
constexpr double kSilent = 300;

// A line without an "event" member reads as null and matches no event name.
bool IsEvent(const Json::Value& e, const std::string& name) { return e["event"].asString() == name; }

// Starts voice_sdk_peer processes against the suite's service and judges them from outside, by the
// events they print and the tones in their play-out files. Commands go one way through Send, so a
// test sees their effect only by waiting for an event or a change of tone.
class VoiceSdkTest : public VoiceSuite {
 protected:
  // The tests fill this with designated initializers, which must follow the order of declaration;
  // moving a member breaks their compilation.
  struct PeerSetup {
    std::string name, engine, user, room;
    std::string input = "silence";
    bool send = false;
    std::string faults;
    std::vector<std::string> extra_args;
    const ServiceFixture* service = nullptr;  // null: the suite's
    std::string address;                      // empty: the service's
  };
  // Turns a setup into arguments and environment. The name also names the peer's output and WAV
  // files in dir_, so two peers of one test need different names. TALVO_VOICE_OUTPUT is left out
  // of the list on purpose for the tone checks: PeerProcess then sends the play-out to the WAV
  // file that ToneNow reads.
  std::unique_ptr<PeerProcess> Peer(const PeerSetup& setting) {
    const ServiceFixture* service = setting.service ? setting.service : service_;
    std::vector<std::string> args = {"--engine", setting.engine, "--user", setting.user, "--room", setting.room};
    if (setting.send) args.push_back("--send");
    args.insert(args.end(), setting.extra_args.begin(), setting.extra_args.end());
    // An address given by the test replaces only the address; the certificate still comes from the
    // service. The PulseAudio path does not exist, so a peer cannot reach the sound server of the
    // machine.
    std::vector<std::string> env = {
        "TALVO_SERVICE_ADDR=" + (setting.address.empty() ? service->address() : setting.address),
        "TALVO_SERVICE_CA=" + service->cert_path().string(),
        "TALVO_VOICE_INPUT=" + setting.input,
        "TALVO_VOICE_FAULTS=" + setting.faults,
        "PULSE_SERVER=unix:/nonexistent/talvo-test-no-server",
    };
    auto peer = std::make_unique<PeerProcess>(std::string(TALVO_BIN_DIR) + "/voice_sdk_peer", args, dir_.path(),
                                              setting.name, env);
    // A fatal assertion cannot be used in a function that returns a value, so a failed start is
    // recorded here and the peer is returned all the same.
    EXPECT_TRUE(peer->started());
    return peer;
  }
  // The wait reads the output from its beginning each time, so a login that came before the call
  // counts too. A null event means that none came within the default 15 s.
  static bool LoggedIn(const PeerProcess& peer) {
    return !peer.WaitFor([](const Json::Value& e) { return IsEvent(e, "login") && e["code"].asInt() == 0; })
                .isNull();
  }
  static bool Published(const PeerProcess& peer) {
    return !peer.WaitFor([](const Json::Value& e) { return IsEvent(e, "publish_state") && e["state"].asInt() == 0; })
                .isNull();
  }
  static bool Joined(const PeerProcess& peer) { return !peer.WaitForEvent("join").isNull(); }
  // Leaves the room and ends the SDK, then the process: no callback may follow the end.
  static void LeaveAndQuit(PeerProcess& peer) {
    // The "left" event is awaited before "quit" is sent, so the SDK has ended while the process
    // still runs and could still print a late callback.
    peer.Send("leave");
    ASSERT_FALSE(peer.WaitForEvent("left").isNull()) << peer.OutputText();
    peer.Send("quit");
    // Running() is what collects the ended process and stores its exit code, so exit_code() below
    // has a value only after this wait. The output file is complete by then as well, which makes
    // the count of "late" events final.
    EXPECT_TRUE(WaitUntil([&] { return !peer.Running(); }, 10s));
    EXPECT_EQ(peer.Count([](const Json::Value& e) { return e.isMember("late"); }), 0) << peer.OutputText();
    EXPECT_EQ(peer.exit_code(), 0);
  }

  // Peers are locals of the test bodies, so they have ended before this directory of theirs is
  // removed.
  ScopedTempDir dir_;
};

TEST_F(VoiceSdkTest, ZegoPeersHearEachOtherAndNeverThemselves) {
  const VoiceAccount owner = Account("13800000001");
  const VoiceAccount guest = Account("13800000003");
  // Only the guest makes this call; the owner's login is expected to succeed without it.
  ASSERT_TRUE(EnterRoom(guest, kZegoRoom));
  // Different tones tell in each play-out who is heard. Both fit a whole number of cycles into the
  // 100 ms window (70 at 700 Hz, 110 at 1100 Hz), so one does not leak into the measure of the
  // other.
  auto a = Peer({.name = "a", .engine = "zego", .user = owner.token, .room = kZegoRoom, .input = "tone:700", .send = true});
  auto b = Peer({.name = "b", .engine = "zego", .user = guest.token, .room = kZegoRoom, .input = "tone:1100", .send = true});
  ASSERT_TRUE(LoggedIn(*a)) << a->OutputText();
  ASSERT_TRUE(LoggedIn(*b)) << b->OutputText();
  ASSERT_TRUE(Published(*a)) << a->OutputText();
  ASSERT_TRUE(Published(*b)) << b->OutputText();
  // Each plays the other's stream and hears its tone within 2 s of both sending.
  EXPECT_TRUE(WaitUntil([&] { return b->ToneNow(700) > kHeard && a->ToneNow(1100) > kHeard; }, 2s))
      << "b hears 700: " << b->ToneNow(700) << ", a hears 1100: " << a->ToneNow(1100);
  // Checked after both tones were heard, so the play-outs are known to run and a low value here
  // means that the tone is absent.
  EXPECT_LT(a->ToneNow(700), kSilent) << "nobody plays his own stream";
  EXPECT_LT(b->ToneNow(1100), kSilent);

  // The microphone off: silence at the other end, and the sound back when it is on again.
  a->Send("mute");
  // ToneNow looks at the latest 100 ms, which must fill with silence before the level falls, hence
  // a wait and not a single look.
  EXPECT_TRUE(WaitUntil([&] { return b->ToneNow(700) < kSilent; }, 1s)) << b->ToneNow(700);
  a->Send("unmute");
  EXPECT_TRUE(WaitUntil([&] { return b->ToneNow(700) > kHeard; }, 2s)) << b->ToneNow(700);
  // Publication stopped: the stream leaves the room and b hears nothing more of it.
  a->Send("unpublish");
  EXPECT_FALSE(b->WaitForEvent("streams_removed").isNull()) << b->OutputText();
  EXPECT_TRUE(WaitUntil([&] { return b->ToneNow(700) < kSilent; }, 1s)) << b->ToneNow(700);
  // One look at the latest 100 ms can fall on a drop-out that a play-out behind a starved
  // sender plays (concealment fading to silence until frames come again): wait for the tone,
  // as everywhere else.
  EXPECT_TRUE(WaitUntil([&] { return a->ToneNow(1100) > kHeard; }, 2s)) << "a still hears b: " << a->ToneNow(1100);
  // Leaving: UnInitSDK, after which no callback runs.
  LeaveAndQuit(*a);
}

// The aux input (music) muted locally is still sent: the other end hears it, its sender not.
TEST_F(VoiceSdkTest, ZegoAuxMutedLocallyIsStillSent) {
  const VoiceAccount owner = Account("13800000001");
  const VoiceAccount guest = Account("13800000003");
  ASSERT_TRUE(EnterRoom(guest, kZegoRoom));
  // The input is left at its default of silence, so a 600 Hz tone at b can come only from the aux.
  auto a = Peer({.name = "a", .engine = "zego", .user = owner.token, .room = kZegoRoom, .send = true, .extra_args = {"--aux", "600"}});
  auto b = Peer({.name = "b", .engine = "zego", .user = guest.token, .room = kZegoRoom});
  ASSERT_TRUE(Published(*a)) << a->OutputText();
  // Half the usual bound is 1500, still five times kSilent.
  EXPECT_TRUE(WaitUntil([&] { return b->ToneNow(600) > kHeard / 2; }, 3s)) << b->ToneNow(600);
  // The sender's play-out runs all the same, without the aux.
  ASSERT_TRUE(WaitUntil([&] { return a->Played() > 48000u; }, 3s));
  // The 500 ms window needs 24000 samples. The wait above leaves more than 48000 frames in the
  // file, so the window is full and the low value is not just the 0 that ToneNow gives for a short
  // file.
  EXPECT_LT(a->ToneNow(600, 500), kSilent) << "MuteAux(true) keeps it out of the sender's play-out";
}

TEST_F(VoiceSdkTest, AgoraListenerHearsTheSpeakerAndItsVolumeReportsNameHim) {
  const VoiceAccount owner = Account("13800000006");
  const VoiceAccount guest = Account("13800000004");
  ASSERT_TRUE(EnterRoom(guest, kAgoraRoom));
  auto a = Peer({.name = "a", .engine = "agora", .user = owner.wek_no, .room = kAgoraRoom, .input = "tone:1000", .send = true});
  // b gets a tone although it does not send, so that its absence at a means something; the same
  // tone is heard later, once b publishes.
  auto b = Peer({.name = "b", .engine = "agora", .user = guest.wek_no, .room = kAgoraRoom, .input = "tone:500"});
  ASSERT_TRUE(Joined(*a)) << a->OutputText();
  ASSERT_TRUE(Joined(*b)) << b->OutputText();
  EXPECT_TRUE(WaitUntil([&] { return b->ToneNow(1000) > kHeard; }, 3s)) << b->ToneNow(1000) << b->OutputText();
  EXPECT_LT(a->ToneNow(500), kSilent) << "b receives only: nothing of b is sent";
  // The volume reports carry numeric ids, and the user's wek_no read as a number is the one
  // expected for him.
  const unsigned a_uid = static_cast<unsigned>(std::stoul(owner.wek_no));
  // Builds a matcher for volume reports that list this uid with a level above 0; each speaker is
  // an array of uid and level. The uid is captured by value because the matcher outlives the call
  // that made it.
  auto names = [](unsigned uid) {
    return [uid](const Json::Value& e) {
      if (!IsEvent(e, "volumes")) return false;
      for (const Json::Value& speaker : e["speakers"]) {
        if (speaker[0].asUInt() == uid && speaker[1].asUInt() > 0) return true;
      }
      return false;
    };
  };
  EXPECT_FALSE(b->WaitFor(names(a_uid), 3s).isNull()) << "b's reports name a";
  EXPECT_FALSE(a->WaitFor(names(0), 3s).isNull()) << "a's reports name himself as uid 0";
  EXPECT_EQ(b->Count(names(0)), 0) << "b sends nothing";
  // Muted: silence at b, and b's reports stop naming a.
  a->Send("mute");
  EXPECT_TRUE(WaitUntil([&] { return b->ToneNow(1000) < kSilent; }, 1s)) << b->ToneNow(1000);
  // Counts only grow, since the output is read whole each time, so "stops naming" is measured
  // against the number taken here. If 8 reports had named a, at most 9 may do so after three more
  // reports have come.
  const int named = b->Count(names(a_uid));
  const int reports = b->Count([](const Json::Value& e) { return IsEvent(e, "volumes"); });
  ASSERT_TRUE(WaitUntil([&] { return b->Count([](const Json::Value& e) { return IsEvent(e, "volumes"); }) >= reports + 3; }, 5s));
  // The one extra allows for a report that still covers sound from before the mute.
  EXPECT_LE(b->Count(names(a_uid)), named + 1);
  // The listener takes the broadcaster's role: now a hears b.
  b->Send("publish");
  EXPECT_TRUE(WaitUntil([&] { return a->ToneNow(500) > kHeard; }, 3s)) << a->ToneNow(500);
  // b is the one to leave, so that a stays in the room and can report the other user going
  // offline.
  LeaveAndQuit(*b);
  EXPECT_FALSE(a->WaitForEvent("user_offline").isNull());
}

TEST_F(VoiceSdkTest, LoginsToARoomNotEnteredAreRefused) {
  // No EnterRoom call for this account: that is the reason for the refusal expected from both
  // engines.
  const VoiceAccount stranger = Account("13800000007");
  auto zego = Peer({.name = "zego", .engine = "zego", .user = stranger.token, .room = kZegoRoom, .send = true});
  EXPECT_FALSE(zego->WaitFor([](const Json::Value& e) {
                     return IsEvent(e, "login") && e["code"].asInt() == voice_control::kCodeRoomRefused;
                   }).isNull())
      << zego->OutputText();
  auto agora = Peer({.name = "agora", .engine = "agora", .user = stranger.wek_no, .room = kAgoraRoom, .send = true});
  // This engine reports the refusal as an "error" event, where the other gives the code in its
  // "login" event.
  EXPECT_FALSE(agora->WaitFor([](const Json::Value& e) {
                      return IsEvent(e, "error") && e["code"].asInt() == voice_control::kCodeRoomRefused;
                    }).isNull())
      << agora->OutputText();
  // Counted after the refusal has arrived, so the absence of a join is not merely an early look.
  EXPECT_EQ(agora->Count([](const Json::Value& e) { return IsEvent(e, "join"); }), 0);
}

TEST_F(VoiceSdkTest, AServiceThatIsDownFailsTheLogin) {
  const VoiceAccount owner = Account("13800000001");
  // A free port with no service started on it, so the connection itself fails and the code differs
  // from that of a refused room.
  const std::string nowhere = "127.0.0.1:" + std::to_string(FreeLoopbackPort());
  auto zego = Peer({.name = "zego", .engine = "zego", .user = owner.token, .room = kZegoRoom, .address = nowhere});
  EXPECT_FALSE(zego->WaitFor([](const Json::Value& e) {
                     return IsEvent(e, "login") && e["code"].asInt() == voice_control::kCodeLinkFailed;
                   }).isNull())
      << zego->OutputText();
  auto agora = Peer({.name = "agora", .engine = "agora", .user = owner.wek_no, .room = kAgoraRoom, .address = nowhere});
  EXPECT_FALSE(agora->WaitFor([](const Json::Value& e) {
                      return IsEvent(e, "error") && e["code"].asInt() == voice_control::kCodeLinkFailed;
                    }).isNull())
      << agora->OutputText();
}

TEST_F(VoiceSdkTest, RetriesAskedForByTheFaultHooksEndInSound) {
  const VoiceAccount owner = Account("13800000001");
  const VoiceAccount guest = Account("13800000003");
  ASSERT_TRUE(EnterRoom(guest, kZegoRoom));
  // Each peer gets faults of its own side: a has its publishing fail with state 7 twice, b has one
  // play request refused and one play state of 7.
  auto a = Peer({.name = "a", .engine = "zego", .user = owner.token, .room = kZegoRoom, .input = "tone:900", .send = true, .faults = "publish_state7=2"});
  auto b = Peer({.name = "b", .engine = "zego", .user = guest.token, .room = kZegoRoom, .faults = "play_refused=1,play_state=7"});
  ASSERT_TRUE(LoggedIn(*a));
  ASSERT_TRUE(LoggedIn(*b));
  ASSERT_TRUE(Published(*a)) << a->OutputText();
  // Published has waited for state 0, so the failures that come before it are already in the
  // output and the count can be exact.
  EXPECT_EQ(a->Count([](const Json::Value& e) { return IsEvent(e, "publish_state") && e["state"].asInt() == 7; }), 2);
  EXPECT_TRUE(WaitUntil([&] { return b->ToneNow(900) > kHeard; }, 5s)) << b->OutputText();
  // The tone has been heard by now, so the refused request and the failed play state lie behind
  // and each must have occurred exactly once.
  EXPECT_EQ(b->Count([](const Json::Value& e) { return IsEvent(e, "play_request") && !e["ok"].asBool(); }), 1);
  EXPECT_EQ(b->Count([](const Json::Value& e) { return IsEvent(e, "play_state") && e["state"].asInt() == 7; }), 1);
}

TEST_F(VoiceSdkTest, ACutLinkIsRestoredAndTheSoundComesBack) {
  const VoiceAccount owner = Account("13800000006");
  const VoiceAccount guest = Account("13800000004");
  ASSERT_TRUE(EnterRoom(guest, kAgoraRoom));
  auto a = Peer({.name = "a", .engine = "agora", .user = owner.wek_no, .room = kAgoraRoom, .input = "tone:1000", .send = true});
  auto b = Peer({.name = "b", .engine = "agora", .user = guest.wek_no, .room = kAgoraRoom});
  ASSERT_TRUE(Joined(*a));
  ASSERT_TRUE(Joined(*b));
  ASSERT_TRUE(WaitUntil([&] { return b->ToneNow(1000) > kHeard; }, 3s));
  std::string output;
  // The link is cut from the service's side, by account; a result of 0 means that the command
  // succeeded, and its text is shown if not.
  ASSERT_EQ(service_->Ctl({"voice-cut", "13800000006"}, &output), 0) << output;
  // a must first notice the loss and then report the return; only after both is the tone looked
  // for at b.
  EXPECT_FALSE(a->WaitForEvent("broken").isNull()) << a->OutputText();
  EXPECT_FALSE(a->WaitForEvent("reconnected").isNull()) << a->OutputText();
  EXPECT_TRUE(WaitUntil([&] { return b->ToneNow(1000) > kHeard; }, 5s)) << b->OutputText();
}

// The service itself goes away in the middle of the room and comes back on the same port (a
// service of the test's own, beside the suite's).
TEST_F(VoiceSdkTest, ZegoSoundResumesAfterTheServiceRestarts) {
  // The port is chosen once and kept, because the peers get the address when they start and must
  // find the restarted service there.
  const std::uint16_t port = FreeLoopbackPort();
  // Declared before the service and so removed after it; the second start uses the same data.
  ScopedTempDir data;
  ServiceFixture service(data.path(), port);
  ASSERT_TRUE(service.Start()) << service.error();
  VoiceAccount owner, guest;
  {
    // The client lives only in this block and is gone before the service is stopped.
    SignedClient client(service, std::string(talvo::service::protocol::kAppSigningKey));
    owner = LoginVoiceAccount(client, "13800000001");
    guest = LoginVoiceAccount(client, "13800000003");
    ASSERT_TRUE(RoomCall(client, talvo::service::protocol::kPathEnterRoom, guest, kZegoRoom));
  }
  auto a = Peer({.name = "a", .engine = "zego", .user = owner.token, .room = kZegoRoom, .input = "tone:800", .send = true, .service = &service});
  auto b = Peer({.name = "b", .engine = "zego", .user = guest.token, .room = kZegoRoom, .service = &service});
  ASSERT_FALSE(a->WaitFor([](const Json::Value& e) { return IsEvent(e, "publish_state") && e["state"].asInt() == 0; })
                   .isNull())
      << a->OutputText();
  ASSERT_TRUE(WaitUntil([&] { return b->ToneNow(800) > kHeard; }, 3s)) << b->OutputText();
  ASSERT_EQ(service.Stop(), 0);
  EXPECT_FALSE(a->WaitForEvent("broken").isNull());
  // Silence must be seen before the restart; otherwise the tone found at the end could be the old
  // one.
  EXPECT_TRUE(WaitUntil([&] { return b->ToneNow(800) < kSilent; }, 2s));
  ASSERT_TRUE(service.Start()) << service.error();
  // Both peers lost their link, so both must report the return. They keep the tokens they were
  // started with: nobody logs in to the service again.
  EXPECT_FALSE(a->WaitForEvent("reconnected", 20s).isNull()) << a->OutputText();
  EXPECT_FALSE(b->WaitForEvent("reconnected", 20s).isNull()) << b->OutputText();
  EXPECT_TRUE(WaitUntil([&] { return b->ToneNow(800) > kHeard; }, 5s)) << b->OutputText();
  // The peers are ended before the service stops for good. Destroying one sends "quit" and waits
  // up to 10 s for the process to end.
  a.reset();
  b.reset();
  EXPECT_EQ(service.Stop(), 0);
}

}  // namespace
}  // namespace talvo_test
