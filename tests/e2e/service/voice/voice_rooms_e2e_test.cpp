// The voice rooms of a real talvo-service through bare voice control links and UDP sockets:
// who may log in where, stream ids, the notices of a room, forged packets that reach nobody,
// and the ends of a session (keep-alive lost, the account logged out, the room closed, logout),
// and control frames that make no sense.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "e2e/service/voice/voice_suite.h"
#include "platform/media/protocol/media_packet.h"
#include "platform/media/relay_link.h"
#include "platform/nim/protocol/im_link_protocol.h"
#include "wait_until.h"

namespace talvo_test {
namespace {

namespace vc = voice_control;
namespace mp = media_protocol;
using namespace std::chrono_literals;

// Runs a real service and plays several accounts against it at once, checking who gets a voice
// session, what reaches the others in a room, and what ends a session. A test takes accounts from
// the demo data, enters rooms over HTTPS, then logs in on control links; the login answer gives
// the session id, key and relay port with which the packet tests open their UDP side. Outcomes are
// read from answers, from notices on another account's link, and from the service's output, error
// log and session list. A room must be entered or owned before the voice login, or the login is
// refused.
class VoiceRoomsTest : public VoiceSuite {
 protected:
  // Reads the whole error log anew at each call, so it can be polled inside WaitUntil while the
  // service is still writing. A log that cannot be opened gives an empty string.
  std::string StderrLog() {
    std::ifstream file(service_->data_dir() / "stderr.log");
    return std::string(std::istreambuf_iterator<char>(file), {});
  }

  // Asks the running service through its control command and parses what that prints. A failed
  // command is recorded with its output but does not stop the test, as the method returns a value
  // and so cannot use ASSERT.
  Json::Value Sessions() {
    std::string output;
    EXPECT_EQ(service_->Ctl({"voice-sessions"}, &output), 0) << output;
    Json::Value sessions;
    Json::Reader().parse(output, sessions);
    return sessions;
  }
};

TEST_F(VoiceRoomsTest, LoginNeedsTheAppALiveSessionAndARoomEnteredOrOwned) {
  const VoiceAccount owner = Account("13800000001");   // owns the Zego room
  const VoiceAccount guest = Account("13800000003");   // enters it
  const VoiceAccount stranger = Account("13800000007");
  const VoiceAccount agora_owner = Account("13800000006");
  const VoiceAccount closed_owner = Account("13800000010");
  // Only the guest enters the room. The owners log in without this call, which is what shows that
  // owning a room is enough.
  ASSERT_TRUE(EnterRoom(guest, kZegoRoom));
  const std::string zego_app = std::to_string(vc::kZegoAppId);
  // Changes one hex digit to another valid one: a leading '0' becomes '1', anything else becomes
  // '0'. The sign keeps its length and stays hex, so the refusal is for its value and not for its
  // form.
  std::string wrong_sign = ZegoSignHex();
  wrong_sign[0] = wrong_sign[0] == '0' ? '1' : '0';

  // One login attempt: the strings go to VoiceLink::Login in this order, and `code` is the answer
  // expected. A refused row spoils one value, or names a room its user has no right to, so that
  // the code tells which check refused it.
  struct Case {
    const char* what;
    std::string engine, app_id, sign, user, room;
    int code;
  };
  const Case cases[] = {
      {"the owner", vc::kEngineZego, zego_app, ZegoSignHex(), owner.token, kZegoRoom, vc::kCodeOk},
      {"one who entered", vc::kEngineZego, zego_app, ZegoSignHex(), guest.token, kZegoRoom, vc::kCodeOk},
      {"another app id", vc::kEngineZego, "12345", ZegoSignHex(), owner.token, kZegoRoom, vc::kCodeBadApp},
      {"a wrong sign", vc::kEngineZego, zego_app, wrong_sign, owner.token, kZegoRoom, vc::kCodeBadApp},
      {"no sign", vc::kEngineZego, zego_app, "", owner.token, kZegoRoom, vc::kCodeBadApp},
      {"no such token", vc::kEngineZego, zego_app, ZegoSignHex(), std::string(32, '0'), kZegoRoom,
       vc::kCodeBadUser},
      {"the user number as Zego user", vc::kEngineZego, zego_app, ZegoSignHex(), owner.wek_no,
       kZegoRoom, vc::kCodeBadUser},
      {"a room not entered", vc::kEngineZego, zego_app, ZegoSignHex(), stranger.token, kZegoRoom,
       vc::kCodeRoomRefused},
      {"a closed room of one's own", vc::kEngineZego, zego_app, ZegoSignHex(), closed_owner.token,
       kClosedRoom, vc::kCodeRoomRefused},
      {"no such room", vc::kEngineZego, zego_app, ZegoSignHex(), owner.token, "999999",
       vc::kCodeRoomRefused},
      {"the Agora owner", vc::kEngineAgora, vc::kAgoraAppId, "", agora_owner.wek_no, kAgoraRoom,
       vc::kCodeOk},
      {"Agora, another app id", vc::kEngineAgora, std::string(32, 'a'), "", agora_owner.wek_no,
       kAgoraRoom, vc::kCodeBadApp},
      {"Agora, the token as uid", vc::kEngineAgora, vc::kAgoraAppId, "", agora_owner.token,
       kAgoraRoom, vc::kCodeBadUser},
      {"Agora, no such uid", vc::kEngineAgora, vc::kAgoraAppId, "", "99999999", kAgoraRoom,
       vc::kCodeBadUser},
      {"Agora, a room not entered", vc::kEngineAgora, vc::kAgoraAppId, "", stranger.wek_no,
       kAgoraRoom, vc::kCodeRoomRefused},
  };
  std::vector<VoiceLink> kept;  // logged-in links stay, so a later case sees them
  for (const Case& c : cases) {
    VoiceLink voice = Connect();
    const Json::Value answer = voice.Login(c.engine, c.app_id, c.sign, c.user, c.room);
    // EXPECT and not ASSERT, so that one wrong row is reported by its `what` and the rest of the
    // table still runs.
    EXPECT_EQ(Code(answer), c.code) << c.what << ": " << answer;
    if (c.code != vc::kCodeOk) continue;
    const Json::Value& data = answer["data"];
    EXPECT_GT(data[vc::kKeySessionId].asUInt(), 0u) << c.what;
    EXPECT_TRUE(mp::ParseSessionKey(data[vc::kKeySessionKey].asString())) << c.what;
    // The port in the answer must be the one the service wrote to its data folder, since clients
    // learn it from the login alone.
    EXPECT_EQ(data[vc::kKeyRelayPort].asUInt(), RelayPort()) << c.what;
    EXPECT_TRUE(data[vc::kKeyStreams].isArray()) << c.what;
    // Without the move the link's client would be destroyed at the end of this pass. The Agora
    // owner's link kept here is what makes the second login below answer kCodeUidInUse.
    kept.push_back(std::move(voice));
  }

  // One Agora voice session per uid and room; the first one holds.
  VoiceLink second = Connect();
  EXPECT_EQ(Code(AgoraLogin(second, agora_owner, kAgoraRoom)), vc::kCodeUidInUse);
  // Nothing but a login before the login; one login per link.
  VoiceLink fresh = Connect();
  EXPECT_EQ(Code(fresh.StreamRequest(vc::kTypePublish, owner.token + "1")), vc::kCodeNotLoggedIn);
  // A ping is answered even before the login, and the refused publish has not spoilt the link: the
  // same one logs in next.
  EXPECT_EQ(Code(fresh.Request(vc::kTypePing)), vc::kCodeOk);
  // The owner already has a session in this room, on a link held in `kept`. A Zego user may have
  // several at once, unlike an Agora uid.
  ASSERT_EQ(Code(ZegoLogin(fresh, owner, kZegoRoom)), vc::kCodeOk);
  EXPECT_EQ(Code(ZegoLogin(fresh, owner, kZegoRoom)), vc::kCodeAlreadyLoggedIn);

  // Leaving the room takes the right away from the next login.
  ASSERT_TRUE(LeaveRoom(guest, kZegoRoom));
  // A new link is needed: the guest's earlier one is still held in `kept`, and a link takes one
  // login, so trying there would not test the right to enter.
  VoiceLink after_leave = Connect();
  EXPECT_EQ(Code(ZegoLogin(after_leave, guest, kZegoRoom)), vc::kCodeRoomRefused);
  EXPECT_NE(service_->Output().find("voice login refused zego room 100001"), std::string::npos);
}

TEST_F(VoiceRoomsTest, StreamIdsNameTheirPublisherAndTheRoomHearsOfThem) {
  const VoiceAccount a = Account("13800000001");
  const VoiceAccount b = Account("13800000003");
  const VoiceAccount c = Account("13800000007");
  ASSERT_TRUE(EnterRoom(b, kZegoRoom));
  // A and B share one room and C sits in another, so each stream of A's can be tried from inside
  // and from outside its room.
  VoiceLink la = Connect(), lb = Connect(), lc = Connect();
  ASSERT_EQ(Code(ZegoLogin(la, a, kZegoRoom)), vc::kCodeOk);
  ASSERT_EQ(Code(ZegoLogin(lb, b, kZegoRoom)), vc::kCodeOk);
  ASSERT_EQ(Code(ZegoLogin(lc, c, kOtherRoom)), vc::kCodeOk);

  const std::string a_stream = a.token + "13350000000000001";
  struct Refusal {
    const char* what;
    std::string stream_id;
  };
  // A Zego stream id must start with the publisher's own token and go on after it: token + "1"
  // would do, the token alone does not. Each row breaks this in a different way.
  for (const Refusal& r : {Refusal{"another's token", b.token + "1"},
                           Refusal{"the token alone", a.token},
                           Refusal{"shorter than a token", a.token.substr(0, 20)},
                           Refusal{"the token not first", "1" + a.token}}) {
    EXPECT_EQ(Code(la.StreamRequest(vc::kTypePublish, r.stream_id)), vc::kCodeBadStreamId) << r.what;
  }
  const Json::Value published = la.StreamRequest(vc::kTypePublish, a_stream);
  ASSERT_EQ(Code(published), vc::kCodeOk) << published;
  // Control frames name a stream by its id, media packets by this number. Whoever plays the stream
  // must be given the same number, which is checked below with B's play.
  const std::uint32_t number = published["data"][vc::kKeyStream].asUInt();
  EXPECT_GT(number, 0u);
  // The same id again: the same stream.
  EXPECT_EQ(la.StreamRequest(vc::kTypePublish, a_stream)["data"][vc::kKeyStream].asUInt(), number);

  const Json::Value added = lb.WaitForNotice(vc::kTypeStreamsAdded);
  EXPECT_EQ(added["data"][vc::kKeyStreams], vc::StringsJson({a_stream})) << added;
  // B may not publish A's stream; B plays it; the other room knows nothing of it.
  EXPECT_EQ(Code(lb.StreamRequest(vc::kTypePublish, a_stream)), vc::kCodeBadStreamId);
  const Json::Value played = lb.StreamRequest(vc::kTypePlay, a_stream);
  EXPECT_EQ(Code(played), vc::kCodeOk);
  EXPECT_EQ(played["data"][vc::kKeyStream].asUInt(), number);
  // A stream that nobody published and one that lives in another room get the same answer, so C
  // cannot tell from it that A's stream exists.
  EXPECT_EQ(Code(lb.StreamRequest(vc::kTypePlay, b.token + "9")), vc::kCodeNoStream);
  EXPECT_EQ(Code(lc.StreamRequest(vc::kTypePlay, a_stream)), vc::kCodeNoStream);
  // Playing a stream gives no right over it: B is in the room and plays it, yet cannot take it
  // down.
  EXPECT_EQ(Code(lb.StreamRequest(vc::kTypeUnpublish, a_stream)), vc::kCodeNotPublishing);

  // A later login hears of the streams already there; the operator sees who plays what.
  VoiceLink la2 = Connect();
  // The list comes in the login answer itself, because the notice of the stream went out before
  // this link had logged in. It also holds streams published by the same account on another link.
  const Json::Value late = ZegoLogin(la2, a, kZegoRoom);
  EXPECT_EQ(late["data"][vc::kKeyStreams], vc::StringsJson({a_stream})) << late;
  bool listed = false;
  for (const Json::Value& session : Sessions()) {
    // Both fields are compared, since the list holds the sessions of the other accounts and rooms
    // too. `listed` makes the test fail when B's session is not there at all, which the loop alone
    // would pass over.
    if (session["mobile"].asString() == b.mobile && session["room"].asString() == kZegoRoom) {
      EXPECT_EQ(session["playing"], vc::StringsJson({a_stream}));
      listed = true;
    }
  }
  EXPECT_TRUE(listed) << Sessions();

  EXPECT_EQ(Code(la.StreamRequest(vc::kTypeUnpublish, a_stream)), vc::kCodeOk);
  const Json::Value removed = lb.WaitForNotice(vc::kTypeStreamsRemoved);
  EXPECT_EQ(removed["data"][vc::kKeyStreams], vc::StringsJson({a_stream})) << removed;

  // Agora: the stream is the uid.
  const VoiceAccount agora = Account("13800000006");
  VoiceLink lg = Connect();
  ASSERT_EQ(Code(AgoraLogin(lg, agora, kAgoraRoom)), vc::kCodeOk);
  EXPECT_EQ(Code(lg.StreamRequest(vc::kTypePublish, agora.token)), vc::kCodeBadStreamId);
  // Here the id must equal the uid exactly. A suffix, which a Zego id must have, is refused.
  EXPECT_EQ(Code(lg.StreamRequest(vc::kTypePublish, agora.wek_no + "0")), vc::kCodeBadStreamId);
  EXPECT_EQ(Code(lg.StreamRequest(vc::kTypePublish, agora.wek_no)), vc::kCodeOk);
  EXPECT_NE(service_->Output().find("not the publisher's stream id"), std::string::npos);
}

// A UDP socket of the test's own, for packets sent as they are.
TEST_F(VoiceRoomsTest, ForgedPacketsReachNobody) {
  const VoiceAccount a = Account("13800000001");
  const VoiceAccount b = Account("13800000003");
  const VoiceAccount c = Account("13800000007");
  ASSERT_TRUE(EnterRoom(b, kZegoRoom));
  VoiceLink la = Connect(), lb = Connect(), lc = Connect();
  const Json::Value login_a = ZegoLogin(la, a, kZegoRoom);
  const Json::Value login_b = ZegoLogin(lb, b, kZegoRoom);
  const Json::Value login_c = ZegoLogin(lc, c, kOtherRoom);
  ASSERT_EQ(Code(login_a), vc::kCodeOk);
  ASSERT_EQ(Code(login_b), vc::kCodeOk);
  ASSERT_EQ(Code(login_c), vc::kCodeOk);
  const std::string a_id = a.token + "1", c_id = c.token + "1";
  const std::uint32_t a_stream = la.StreamRequest(vc::kTypePublish, a_id)["data"][vc::kKeyStream].asUInt();
  const std::uint32_t c_stream = lc.StreamRequest(vc::kTypePublish, c_id)["data"][vc::kKeyStream].asUInt();
  // B plays A's stream and is refused C's. Both matter below: the first lets genuine frames
  // through to B, the second is why C's own frame must not arrive.
  ASSERT_EQ(Code(lb.StreamRequest(vc::kTypePlay, a_id)), vc::kCodeOk);
  EXPECT_EQ(Code(lb.StreamRequest(vc::kTypePlay, c_id)), vc::kCodeNoStream);

  std::string error;
  auto sa = media::RelayLink::Open(Params(login_a), &error);
  auto sb = media::RelayLink::Open(Params(login_b), &error);
  auto sc = media::RelayLink::Open(Params(login_c), &error);
  ASSERT_TRUE(sa && sb && sc) << error;
  ASSERT_TRUE(sb->SendKeepAlive());  // the relay learns where B is

  // Never cleared, so it also keeps frames that should not have come; the comparison at the end
  // relies on that.
  std::vector<media::ReceivedFrame> at_b;
  // Takes in what has arrived at B and looks through all frames so far for the sequence, for up to
  // 5 s. A frame received during an earlier wait therefore still counts.
  auto b_heard = [&](std::uint32_t sequence) {
    return WaitUntil([&] {
      sb->Receive([&](media::ReceivedFrame frame) { at_b.push_back(std::move(frame)); });
      return std::any_of(at_b.begin(), at_b.end(),
                         [&](const media::ReceivedFrame& f) { return f.sequence == sequence; });
    }, 5s);
  };
  const std::vector<std::uint8_t> payload = {1, 2, 3, 4};
  // Proves first that the path from A to B works. Otherwise the silence after the forged packets
  // would prove nothing.
  ASSERT_TRUE(sa->SendFrame(a_stream, 1, 960, payload));
  ASSERT_TRUE(b_heard(1)) << "the genuine frame reaches B";

  const mp::SessionKey a_key = Params(login_a).key;
  const mp::SessionKey c_key = Params(login_c).key;
  const std::uint32_t a_session = Params(login_a).session_id;
  const std::uint16_t port = RelayPort();
  // Sends from a port of its own, not from A's. Sequence 52 still has to reach B from here, so the
  // relay must go by session and seal and not by the sender's address.
  RawUdp raw;
  // Another session's id under one's own key.
  raw.Send(port, mp::SealPacket({a_session, 900, a_stream, 50, 0}, payload, c_key, mp::Direction::kToRelay));
  // A's session and key, the tag broken.
  auto broken = mp::SealPacket({a_session, 901, a_stream, 51, 0}, payload, a_key, mp::Direction::kToRelay);
  // Flipping one bit of the last byte always changes it, while the header still names A's session,
  // stream and a fresh counter.
  broken.back() ^= 0x01;
  raw.Send(port, broken);
  // A's genuine packet, then the same again: the second is a replay.
  const auto genuine = mp::SealPacket({a_session, 902, a_stream, 52, 0}, payload, a_key, mp::Direction::kToRelay);
  raw.Send(port, genuine);
  // The first copy must be through before the second is sent, so that the second is surely the
  // repeat of counter 902. Were it let in, 52 would stand twice in the list below.
  ASSERT_TRUE(b_heard(52));
  raw.Send(port, genuine);
  // B sends on A's stream; C (another room) on A's stream and on its own, which B does not play.
  ASSERT_TRUE(sb->SendFrame(a_stream, 53, 0, payload));
  ASSERT_TRUE(sc->SendFrame(a_stream, 54, 0, payload));
  // This packet is in order in itself: C publishes the stream and seals with its own key. It must
  // stay away from B only because B does not play it.
  ASSERT_TRUE(sc->SendFrame(c_stream, 55, 0, payload));
  // A marker from A: once it is in, everything sent before it has been dealt with.
  raw.Send(port, mp::SealPacket({a_session, 903, a_stream, 56, 0}, payload, a_key, mp::Direction::kToRelay));
  ASSERT_TRUE(b_heard(56));
  std::vector<std::uint32_t> sequences;
  for (const auto& frame : at_b) sequences.push_back(frame.sequence);
  // The exact list is compared, so 50, 51, 53, 54 and 55 must be missing and 52 must be there
  // once.
  EXPECT_EQ(sequences, (std::vector<std::uint32_t>{1, 52, 56}));
  for (const auto& frame : at_b) EXPECT_EQ(frame.stream, a_stream);

  // Polled, as the drops may be logged after the marker has reached B. The broken tag, the
  // repeated 902 and the frames 53 and 54 on a stream not their sender's account for the three
  // reasons.
  EXPECT_TRUE(WaitUntil([&] {
    const std::string out = service_->Output();
    return out.find("voice relay: dropped") != std::string::npos &&
           out.find("bad tag") != std::string::npos &&
           out.find("replayed counter") != std::string::npos &&
           out.find("stream not published by the sender") != std::string::npos;
  }, 5s)) << service_->Output();
}

TEST_F(VoiceRoomsTest, ASessionWithoutKeepAliveEndsAndItsStreamsGo) {
  const VoiceAccount a = Account("13800000001");
  const VoiceAccount b = Account("13800000003");
  ASSERT_TRUE(EnterRoom(b, kZegoRoom));
  VoiceLink la = Connect(), lb = Connect();
  ASSERT_EQ(Code(ZegoLogin(la, a, kZegoRoom)), vc::kCodeOk);
  const Json::Value login_b = ZegoLogin(lb, b, kZegoRoom);
  ASSERT_EQ(Code(login_b), vc::kCodeOk);
  const std::string a_id = a.token + "77";
  ASSERT_EQ(Code(la.StreamRequest(vc::kTypePublish, a_id)), vc::kCodeOk);
  std::string error;
  auto sb = media::RelayLink::Open(Params(login_b), &error);
  ASSERT_TRUE(sb) << error;

  // B keeps itself alive; A sends nothing and is ended within the 10 s and the sweep's second.
  Json::Value ended;
  const auto start = std::chrono::steady_clock::now();
  // Each pass sends B's keep-alive and then waits up to 200 ms for A's end, so B is heard from
  // several times a second. Without that B's session would run out as well, and could not hear
  // that A's stream is gone.
  ASSERT_TRUE(WaitUntil([&] {
    sb->SendKeepAlive();
    ended = la.WaitForNotice(vc::kTypeEnded, 200ms);
    return !ended.isNull();
  }, 15s));
  // Guards against an end that comes too early. The bound is below 10 s because the clock here
  // starts only after A's login and publish.
  EXPECT_GE(std::chrono::steady_clock::now() - start, 8s);
  EXPECT_EQ(ended["data"][vc::kKeyReason].asString(), vc::kReasonKeepAlive);
  const Json::Value removed = lb.WaitForNotice(vc::kTypeStreamsRemoved);
  EXPECT_EQ(removed["data"][vc::kKeyStreams], vc::StringsJson({a_id}));
  EXPECT_TRUE(la.link->WaitForEnd()) << "the service closes the ended session's link";
  for (const Json::Value& session : Sessions()) EXPECT_NE(session["mobile"].asString(), a.mobile);
  EXPECT_NE(service_->Output().find("ended after 10 s without keep-alive"), std::string::npos);
  lb.link->Close();
}

TEST_F(VoiceRoomsTest, TheAccountsLogoutAndTheRoomsCloseEndTheirSessions) {
  // The IM logout of an account ends its voice sessions.
  const VoiceAccount a = Account("13800000001");
  ImLinkTestClient im;
  std::string error;
  ASSERT_TRUE(im.Connect({service_->address(), service_->cert_path().string(), im_link::kLinkHost,
                          im_link::kLinkPath}, &error)) << error;
  ASSERT_EQ(im.Login(a.token, im_link::kClientPc, "pc-voice")["code"].asInt(), 200);
  VoiceLink la = Connect();
  ASSERT_EQ(Code(ZegoLogin(la, a, kZegoRoom)), vc::kCodeOk);
  Json::Value logout(Json::objectValue);
  logout[im_link::kKeyLogoutType] = 1;
  // The answer is not awaited; the notice on the voice link is the proof that the logout was
  // carried out.
  im.SendRequest(im_link::kTypeLogout, logout);
  const Json::Value ended = la.WaitForNotice(vc::kTypeEnded);
  EXPECT_EQ(ended["data"][vc::kKeyReason].asString(), vc::kReasonAccount) << ended;

  // Closing a room ends the voice sessions in it.
  const VoiceAccount music_owner = Account("13800000011");  // owns 100007, an Agora room
  VoiceLink lm = Connect();
  ASSERT_EQ(Code(AgoraLogin(lm, music_owner, "100007")), vc::kCodeOk);
  ASSERT_EQ(service_->Ctl({"room-close", "100007"}), 0);
  const Json::Value closed = lm.WaitForNotice(vc::kTypeEnded);
  EXPECT_EQ(closed["data"][vc::kKeyReason].asString(), vc::kReasonRoomClosed) << closed;

  // A logout ends the session and the link.
  VoiceLink lo = Connect();
  // The same token logs in again after the IM logout above: that ended the account's voice
  // sessions without taking away its right to start new ones.
  ASSERT_EQ(Code(ZegoLogin(lo, a, kZegoRoom)), vc::kCodeOk);
  EXPECT_EQ(Code(lo.Request(vc::kTypeLogout)), vc::kCodeOk);
  EXPECT_TRUE(lo.link->WaitForEnd());
}

// An IM kick-out by another device ends the account's session and its voice sessions with it;
// the same device back on a new link (a relogin before its old link was seen gone) does not.
TEST_F(VoiceRoomsTest, AKickOutByAnotherDeviceEndsTheVoiceSessionsTheSameDeviceBackDoesNot) {
  const VoiceAccount a = Account("13800000001");
  const VoiceAccount b = Account("13800000003");
  ASSERT_TRUE(EnterRoom(b, kZegoRoom));
  // Returns nothing, as ASSERT demands. A failed ASSERT leaves this lambda only, not the test
  // around it.
  auto im_login = [&](ImLinkTestClient& im, const std::string& device) {
    std::string error;
    ASSERT_TRUE(im.Connect({service_->address(), service_->cert_path().string(), im_link::kLinkHost,
                            im_link::kLinkPath}, &error)) << error;
    ASSERT_EQ(im.Login(a.token, im_link::kClientPc, device)["code"].asInt(), 200);
  };
  // All three live until the test ends, so the first link is still open when the same device comes
  // back on the second.
  ImLinkTestClient first, again, other;
  im_login(first, "pc-1");
  VoiceLink la = Connect(), lb = Connect();
  ASSERT_EQ(Code(ZegoLogin(la, a, kZegoRoom)), vc::kCodeOk);
  ASSERT_EQ(Code(ZegoLogin(lb, b, kZegoRoom)), vc::kCodeOk);
  ASSERT_EQ(Code(la.StreamRequest(vc::kTypePublish, a.token + "1")), vc::kCodeOk);
  ASSERT_FALSE(lb.WaitForNotice(vc::kTypeStreamsAdded).isNull());

  // The kick-out is dealt with before the new login is answered, and the voice link's frames
  // come in order: an end would come before the ping's answer.
  im_login(again, "pc-1");
  // Sent by hand instead of through Request, which waits for the answer alone. Here the first of
  // two frames counts, an end or the ping's answer, and it must be the answer.
  const std::int64_t ping = la.link->SendRequest(vc::kTypePing);
  const Json::Value next = la.link->WaitFor([&](const Json::Value& frame) {
    return frame["type"].asString() == vc::kTypeEnded || frame["rid"].asInt64() == ping;
  });
  EXPECT_EQ(next["type"].asString(), vc::kTypePing) << next;

  // Same account and same client kind, but another device name: that difference alone turns the
  // relogin into a kick-out.
  im_login(other, "pc-2");
  const Json::Value ended = la.WaitForNotice(vc::kTypeEnded);
  EXPECT_EQ(ended["data"][vc::kKeyReason].asString(), vc::kReasonAccount) << ended;
  const Json::Value removed = lb.WaitForNotice(vc::kTypeStreamsRemoved);
  ASSERT_FALSE(removed.isNull());
  EXPECT_EQ(removed["data"][vc::kKeyStreams][0].asString(), a.token + "1");
}

TEST_F(VoiceRoomsTest, ControlFramesThatMakeNoSenseAreLoggedAndDropped) {
  const VoiceAccount a = Account("13800000001");
  VoiceLink voice = Connect();
  ASSERT_EQ(Code(ZegoLogin(voice, a, kZegoRoom)), vc::kCodeOk);
  const std::vector<std::pair<std::string, std::string>> frames = {
      {"not JSON", "{\"type\":"},
      {"not a JSON object", "[1,2]"},
      {"without a request id", R"({"type":"play","data":{"stream_id":"x"}})"},
      {"without a stream id", R"({"type":"play","rid":900,"data":{}})"},
      {"a stream id of the wrong type", R"({"type":"publish","rid":901,"data":{"stream_id":5}})"},
      {"unknown type", R"({"type":"teleport","rid":902})"},
      {"a login with the wrong types", R"({"type":"login","rid":903,"data":{"engine":1}})"},
  };
  // Sent one after another without waiting for answers. The ping that follows on the same link
  // shows that none of them ended it or its session.
  for (const auto& [what, text] : frames) voice.link->SendText(text);
  voice.link->SendBinary("\x01\x02");
  // The link still serves.
  EXPECT_EQ(Code(voice.Request(vc::kTypePing)), vc::kCodeOk);
  EXPECT_TRUE(WaitUntil([&] {
    const std::string log = StderrLog();
    return log.find("dropped not JSON") != std::string::npos &&
           log.find("dropped unknown type teleport") != std::string::npos &&
           log.find("dropped a play without a stream id") != std::string::npos &&
           log.find("dropped a binary message") != std::string::npos;
  }, 5s)) << StderrLog();
  // An oversized one ends the link.
  voice.link->SendText(R"({"type":"ping","rid":1,"data":{"pad":")" +
                       std::string(vc::kMaxFrameBytes, 'x') + "\"}}");
  // The padding alone is as long as the largest frame allowed, so with the JSON around it the
  // message is surely over the limit. Unlike the frames above it costs the sender the link.
  EXPECT_TRUE(voice.link->WaitForEnd());
}

TEST_F(VoiceRoomsTest, AFrameNestedPastAnyMessageOfOursIsDroppedBeforeLogin) {
  const VoiceAccount a = Account("13800000001");
  VoiceLink voice = Connect();
  // JsonCpp's default nesting limit is 1000, and this goes one level past it with brackets that
  // are properly closed, so depth is all that is wrong with it.
  const std::string deep = std::string(1001, '[') + std::string(1001, ']');
  voice.link->SendText(deep);
  voice.link->SendText(R"({"type":"login","rid":5,"data":)" + deep + "}");
  // A request id too large for a signed 64-bit integer, which ends near 9.22e18. It is valid JSON
  // and a known type, so it gets past the checks that stop the other two.
  voice.link->SendText(R"({"type":"ping","rid":1e19})");
  EXPECT_TRUE(WaitUntil([&] {
    return StderrLog().find("dropped JSON nested too deep") != std::string::npos;
  }, 5s)) << StderrLog();
  // The login on the very same link shows that neither the deep frames nor the huge id ended it,
  // and that the deep login did not count as its one login.
  ASSERT_EQ(Code(ZegoLogin(voice, a, kZegoRoom)), vc::kCodeOk);
  EXPECT_EQ(Code(voice.Request(vc::kTypePing)), vc::kCodeOk);
}

}  // namespace
}  // namespace talvo_test
