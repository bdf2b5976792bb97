// The room session's voice road when the voice side refuses or fails: rooms not entered, the
// service down at the voice login and restarted in the middle of a room, a publication the SDK
// asks to retry, and the Zego engine's play limit with real publishers in the room. Each client
// a voice_peer process (voice_room_suite.h).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <thread>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/media/opus_codec.h"
#include "voice_room_suite.h"

namespace talvo_test {
namespace {

namespace vc = voice_control;

constexpr char kConnectFailed[] = "语音服务器连接失败！";
constexpr char kConnectTimeout[] = "语音服务器连接超时！";

class VoiceRoomFaultTest : public VoiceRoomTest {
 protected:
  // When (ms) the road was asked for and when its command was done: the session's timers start
  // in between.
  struct Road {
    std::int64_t asked = 0;
    std::int64_t done = 0;
  };
  // The peer has the room's record from the lobby, then leaves it there: the service no longer
  // counts it as entered when the road starts.
  static Road RoadIntoARoomNotEntered(PeerProcess& peer, const std::string& room) {
    Do(peer, "room " + room);
    Road road;
    road.asked = DoneAt(peer, "unenter " + room);
    road.done = DoneAt(peer, "road");
    return road;
  }
};

// Zego refuses the login at once; Agora never joins and the session's time-out speaks after 10 s.
TEST_F(VoiceRoomFaultTest, ARoomNotEnteredFailsTheVoiceLogin) {
  auto zego = StartPeer({.name = "zego"});
  auto agora = StartPeer({.name = "agora"});
  LogIn(*zego, "13800000007");
  LogIn(*agora, "13800000011");
  const Road agora_road = RoadIntoARoomNotEntered(*agora, kAgoraRoom);
  RoadIntoARoomNotEntered(*zego, kZegoRoom);

  EXPECT_FALSE(zego->WaitFor(Named("error", kConnectFailed), 3s).isNull()) << zego->OutputText();
  const Json::Value timeout = agora->WaitFor(Named("error", kConnectTimeout), 12s);
  ASSERT_FALSE(timeout.isNull()) << agora->OutputText();
  // The timer started after the road was asked for and before its command was done (which, in
  // the sanitizer build on a loaded machine, has taken over half a second more).
  EXPECT_GE(timeout["ms"].asInt64() - agora_road.asked, 10000);
  EXPECT_LE(timeout["ms"].asInt64() - agora_road.done, 11500);
  EXPECT_EQ(agora->Count([](const Json::Value& e) { return IsEvent(e, "error"); }), 1) << agora->OutputText();
  EXPECT_EQ(zego->Count(Entered()) + agora->Count(Entered()), 0) << "no chat room without the voice";
}

// A service of the test's own: down when one client's voice login starts, restarted while two
// others speak in the room; the sound comes back.
TEST_F(VoiceRoomFaultTest, AServiceDownFailsTheVoiceLoginAndARestartedOneBringsTheSoundBack) {
  const std::uint16_t port = FreeLoopbackPort();
  ScopedTempDir data;
  ServiceFixture service(data.path(), port);
  ASSERT_TRUE(service.Start()) << service.error();
  auto a = StartPeer({.name = "a", .input = "tone:800", .service = &service});
  auto b = StartPeer({.name = "b", .service = &service});
  auto c = StartPeer({.name = "c", .service = &service});
  LogIn(*a, "13800000001");
  LogIn(*b, "13800000003");
  LogIn(*c, "13800000007");
  Enter(*a, kZegoRoom);
  Enter(*b, kZegoRoom);
  Do(*a, "seat");
  ASSERT_TRUE(WaitUntil([&] { return b->ToneNow(800) > kHeard; }, 2s)) << b->OutputText();
  Do(*c, "room " + std::string(kZegoRoom));

  ASSERT_EQ(service.Stop(), 0);
  EXPECT_TRUE(WaitUntil([&] { return b->ToneNow(800) < kSilent; }, 2s));
  Do(*c, "road");
  EXPECT_FALSE(c->WaitFor(Named("error", kConnectFailed), 5s).isNull()) << c->OutputText();

  ASSERT_TRUE(service.Start()) << service.error();
  EXPECT_TRUE(WaitUntil([&] { return b->ToneNow(800) > kHeard; }, 15s)) << a->OutputText() << b->OutputText();
  a.reset();
  b.reset();
  c.reset();
  EXPECT_EQ(service.Stop(), 0);
}

// The SDK reports publish state 7 twice: the engine tries again 2 s later each time, then is heard.
TEST_F(VoiceRoomFaultTest, APublicationRefusedTwiceWithState7IsRetriedUntilHeard) {
  auto a = StartPeer({.name = "a", .input = "tone:900", .faults = "publish_state7=2"});
  auto b = StartPeer({.name = "b"});
  LogIn(*a, "13800000001");
  LogIn(*b, "13800000003");
  Enter(*a, kZegoRoom);
  Enter(*b, kZegoRoom);
  const std::int64_t seated = DoneAt(*a, "seat");
  EXPECT_TRUE(WaitUntil([&] { return b->ToneNow(900) > kHeard; }, 7s)) << a->OutputText();
  EXPECT_GE(NowMs() - seated, 3500) << "two retries 2 s apart come first";
  EXPECT_EQ(a->OutputCount("ZegoAudioSupport::DelayStartPublishStream"), 2u) << a->OutputText();
}

// Thirteen publishers: the engine plays twelve, is refused the thirteenth, stops the streams of
// those who hold no seat (all but one here) and plays the refused one 2 s later.
TEST_F(VoiceRoomFaultTest, ThePlayRefusedAtTheLimitMakesRoomByTheSeatsAndIsPlayedLater) {
  std::vector<VoiceAccount> accounts;
  for (int i = 101; i <= 113; ++i) {
    accounts.push_back(Account("13700000" + std::to_string(i)));
    ASSERT_TRUE(EnterRoom(accounts.back(), kZegoRoom));
  }
  // The room lists its streams in the order of their ids, so the engine plays the first twelve
  // and is refused the last. The first holds a seat; the last speaks at its own pitch.
  std::sort(accounts.begin(), accounts.end(), [](const auto& x, const auto& y) { return x.token < y.token; });
  std::vector<std::unique_ptr<Publisher>> publishers;
  for (std::size_t i = 0; i < accounts.size(); ++i) {
    publishers.push_back(std::make_unique<Publisher>(*service_, accounts[i], i + 1 == accounts.size() ? 1500 : 600));
  }
  ASSERT_TRUE(WaitUntil([&] {
    return std::all_of(publishers.begin(), publishers.end(), [](const auto& p) { return p->published(); });
  }, 10s));

  auto a = StartPeer({.name = "a"});
  LogIn(*a, "13800000001");
  Do(*a, "seats " + accounts.front().token);
  Enter(*a, kZegoRoom);
  const std::string refused = accounts.back().token + "1";
  // Bounds for a slow machine (the sanitizer build under load took more than 3 s to the first tone).
  ASSERT_TRUE(WaitUntil([&] { return a->ToneNow(600) > kHeard; }, 15s)) << a->OutputText();
  EXPECT_TRUE(WaitUntil([&] { return a->ToneNow(1500) > kHeard; }, 15s)) << a->OutputText();
  const std::string out = a->OutputText();
  EXPECT_EQ(a->OutputCount("ZegoAudioSupport::OnStartPlayStreamFailed failedStreamId = " + refused), 1u) << out;
  EXPECT_EQ(a->OutputCount("ZegoAudioSupport::OnStartPlayStreamFailed invalidStreamId = "), 11u) << out;
  // What the engine plays now, as the service sees it: the seated one and the refused one.
  const std::set<std::string> expected = {accounts.front().token + "1", refused};
  std::set<std::string> playing;
  EXPECT_TRUE(WaitUntil([&] {
    std::string sessions;
    service_->Ctl({"voice-sessions"}, &sessions);
    Json::Value all;
    std::istringstream(sessions) >> all;
    playing.clear();
    for (const Json::Value& session : all) {
      if (session["mobile"].asString() != "13800000001") continue;
      for (const Json::Value& id : session["playing"]) playing.insert(id.asString());
    }
    return playing == expected;
  }, 3s)) << playing.size();
}

// The relay carries nothing forged to a client of the room: B's engine plays C's stream, and
// packets of a 1 kHz tone on it under another session's id, with a broken tag, from a session
// that does not publish it, from another room, or replayed, are never heard; C's own are. A
// stream id under B's token is refused to C.
TEST_F(VoiceRoomFaultTest, ForgedPacketsAndAnotherTokensStreamIdReachNobody) {
  namespace mp = media_protocol;
  auto b = StartPeer({.name = "b"});
  LogIn(*b, "13800000003");
  Enter(*b, kZegoRoom);
  const VoiceAccount me_b = Account("13800000003");
  const VoiceAccount c = Account("13800000007"), d = Account("13800000009"), e = Account("13800000012");
  ASSERT_TRUE(EnterRoom(c, kZegoRoom));
  ASSERT_TRUE(EnterRoom(d, kZegoRoom));
  VoiceLink lc = Connect(), ld = Connect(), le = Connect();
  const Json::Value login_c = ZegoLogin(lc, c, kZegoRoom);
  const Json::Value login_d = ZegoLogin(ld, d, kZegoRoom);
  const Json::Value login_e = ZegoLogin(le, e, "100008");  // e's own room
  ASSERT_EQ(Code(login_c), vc::kCodeOk);
  ASSERT_EQ(Code(login_d), vc::kCodeOk);
  ASSERT_EQ(Code(login_e), vc::kCodeOk);
  EXPECT_EQ(Code(lc.StreamRequest(vc::kTypePublish, me_b.token + "1")), vc::kCodeBadStreamId);
  const Json::Value published = lc.StreamRequest(vc::kTypePublish, c.token + "1");
  ASSERT_EQ(Code(published), vc::kCodeOk);
  const std::uint32_t stream = published["data"][vc::kKeyStream].asUInt();
  // B's engine hears of the stream and plays it.
  ASSERT_TRUE(WaitUntil([&] {
    std::string out;
    service_->Ctl({"voice-sessions"}, &out);
    return out.find("\"" + c.token + "1\"") != std::string::npos && out.find(me_b.token) != std::string::npos &&
           out.find("\"playing\":[\"" + c.token + "1\"]") != std::string::npos;
  }, 5s));

  const media::SessionParams pc = Params(login_c), pd = Params(login_d), pe = Params(login_e);
  auto encoder = media::OpusFrameEncoder::Create(1);
  ASSERT_TRUE(encoder);
  RawUdp udp;
  // The relay's counts once it has read every packet sent before: a packet too short to be one,
  // sent after them to the same port, is counted last.
  struct RelayCounts {
    std::uint64_t forwarded = 0;
    std::uint64_t replayed = 0;
  };
  auto relay_counts = [&] {
    Json::Value counts;
    auto read = [&]() -> std::optional<std::uint64_t> {
      std::string out;
      if (service_->Ctl({"voice-relay"}, &out) != 0) return std::nullopt;
      counts = Json::Value();
      std::istringstream(out) >> counts;
      return counts["dropped"]["too short"].asUInt64();
    };
    std::optional<std::uint64_t> marker;
    EXPECT_TRUE(WaitUntil([&] { return (marker = read()).has_value(); }, 10s));
    udp.Send(pc.relay_port, {0});
    EXPECT_TRUE(WaitUntil([&] {
      const std::optional<std::uint64_t> now = read();
      return marker && now && *now > *marker;
    }, 10s)) << counts;
    return RelayCounts{counts["forwarded"].asUInt64(), counts["dropped"]["replayed counter"].asUInt64()};
  };
  std::uint64_t counter = 1000;
  std::uint32_t sequence = 0;
  // 1.2 s of the tone in real time, each 20 ms frame as `send` seals it; the loudest B heard.
  constexpr int kFrames = 60;
  auto send_tone = [&](const std::function<void(const mp::PacketHeader&, const std::vector<std::uint8_t>&)>& send) {
    std::vector<std::int16_t> frame(960);
    double loudest = 0;
    auto next = std::chrono::steady_clock::now();
    for (int i = 0; i < kFrames; ++i, ++sequence, ++counter) {
      for (std::size_t n = 0; n < frame.size(); ++n) {
        frame[n] = static_cast<std::int16_t>(16384 * std::sin(2 * std::numbers::pi * 1000 * (sequence * 960.0 + n) / 48000));
      }
      send({pc.session_id, counter, stream, sequence, sequence * 960}, encoder->Encode(frame));
      loudest = std::max(loudest, b->ToneNow(1000, 40));
      next += 20ms;
      std::this_thread::sleep_until(next);  // the sender's own clock
    }
    return std::max(loudest, b->ToneNow(1000, 40));
  };
  // C's session lives on keep-alives (counters after the last sent, well within the replay
  // window) while nothing genuine comes from it.
  auto last_keep_alive = std::chrono::steady_clock::now();
  auto keep_c_alive = [&] {
    udp.Send(pc.relay_port, mp::SealPacket({pc.session_id, counter++, mp::kKeepAliveStream, 0, 0}, {}, pc.key,
                                           mp::Direction::kToRelay));
    last_keep_alive = std::chrono::steady_clock::now();
  };
  keep_c_alive();
  const RelayCounts before = relay_counts();
  const double forged = send_tone([&](mp::PacketHeader header, const std::vector<std::uint8_t>& payload) {
    udp.Send(pc.relay_port, mp::SealPacket(header, payload, pd.key, mp::Direction::kToRelay));  // c's id, d's key
    auto broken = mp::SealPacket(header, payload, pc.key, mp::Direction::kToRelay);
    broken.back() ^= 0x01;
    udp.Send(pc.relay_port, broken);
    header.session_id = pd.session_id;  // d: in the room, not the stream's publisher
    udp.Send(pc.relay_port, mp::SealPacket(header, payload, pd.key, mp::Direction::kToRelay));
    header.session_id = pe.session_id;  // e: another room
    udp.Send(pc.relay_port, mp::SealPacket(header, payload, pe.key, mp::Direction::kToRelay));
  });
  EXPECT_LT(forged, kSilent);
  const RelayCounts after_forged = relay_counts();
  EXPECT_EQ(after_forged.forwarded, before.forwarded) << "a forged packet was forwarded";

  std::vector<std::vector<std::uint8_t>> genuine;
  const double heard = send_tone([&](const mp::PacketHeader& header, const std::vector<std::uint8_t>& payload) {
    genuine.push_back(mp::SealPacket(header, payload, pc.key, mp::Direction::kToRelay));
    udp.Send(pc.relay_port, genuine.back());
  });
  // Every genuine packet the relay read is forwarded before the replay starts, to B alone. One
  // it never read (its socket's buffer full while a loaded machine starved it) is fresh at the
  // replay and rightly goes through then.
  const RelayCounts after_genuine = relay_counts();
  const std::uint64_t accepted = after_genuine.forwarded - after_forged.forwarded;
  EXPECT_LE(accepted, static_cast<std::uint64_t>(kFrames));
  // B plays them as they come, or a little later when a loaded machine held it back.
  EXPECT_TRUE(heard > kHeard || WaitUntil([&] { return b->ToneNow(1000, 40) > kHeard; }, 5s))
      << "c's own packets are heard; the relay forwarded " << accepted << " of them";
  // The genuine tone is over at B before the replay: B's play-out stays silent through more than
  // its jitter buffer holds. One silent 40 ms is no proof: on a loaded machine late frames leave
  // a gap in the tone, and the rest of it then played during the replay.
  constexpr std::size_t kQuietFrames = (media::kJitterMaxMs + 300) * 48;
  std::optional<std::size_t> quiet_from;
  ASSERT_TRUE(WaitUntil([&] {
    if (std::chrono::steady_clock::now() - last_keep_alive >= media::kKeepAliveInterval) keep_c_alive();
    if (b->ToneNow(1000, 40) >= kSilent) {
      quiet_from.reset();
      return false;
    }
    const std::size_t played = b->Played();
    if (!quiet_from) quiet_from = played;
    return played - *quiet_from >= kQuietFrames;
  }, 15s));
  double replayed = 0;
  auto next = std::chrono::steady_clock::now();
  for (const auto& packet : genuine) {
    udp.Send(pc.relay_port, packet);
    replayed = std::max(replayed, b->ToneNow(1000, 40));
    next += 20ms;
    std::this_thread::sleep_until(next);
  }
  replayed = std::max(replayed, b->ToneNow(1000, 40));
  const RelayCounts after_replay = relay_counts();
  const std::uint64_t refused = after_replay.replayed - after_genuine.replayed;
  const std::uint64_t passed = after_replay.forwarded - after_genuine.forwarded;
  const std::string counts = "the relay forwarded " + std::to_string(accepted) + " of " + std::to_string(kFrames) +
                             " genuine packets; of their replays it refused " + std::to_string(refused) +
                             " and forwarded " + std::to_string(passed);
  EXPECT_EQ(refused, accepted) << "every counter the relay had accepted is refused again: " << counts;
  EXPECT_EQ(passed, kFrames - accepted) << "only counters the relay never read pass: " << counts;
  // Nothing forwarded, nothing heard.
  if (passed == 0) EXPECT_LT(replayed, kSilent) << "B heard the replay: " << counts << "\n" << b->OutputText();
}

}  // namespace
}  // namespace talvo_test
