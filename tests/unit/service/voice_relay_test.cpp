#include "service/voice/relay_core.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

namespace mp = media_protocol;
using talvo::service::voice::DropReason;
using talvo::service::voice::RelayCore;
using talvo::service::voice::UdpAddress;

UdpAddress Address(std::uint16_t port) {
  UdpAddress address;
  address.bytes[0] = 127;
  address.bytes[3] = 1;
  address.port = port;
  return address;
}

// A client as the relay sees it: its session, key, address and counter.
struct Client {
  std::uint32_t session = 0;
  mp::SessionKey key = mp::NewSessionKey();
  UdpAddress address;
  std::uint64_t counter = 1;

  std::vector<std::uint8_t> Frame(std::uint32_t stream, std::uint32_t sequence,
                                  std::vector<std::uint8_t> payload = {1, 2, 3}) {
    return mp::SealPacket({session, counter++, stream, sequence, sequence * 960}, payload, key,
                          mp::Direction::kToRelay);
  }
  std::vector<std::uint8_t> KeepAlive() {
    return mp::SealPacket({session, counter++, mp::kKeepAliveStream, 0, 0}, {}, key, mp::Direction::kToRelay);
  }
};

class VoiceRelayTest : public ::testing::Test {
 protected:
  Client Join(const std::string& room, std::uint16_t port) {
    Client client;
    client.address = Address(port);
    client.session = relay.AddSession(client.key, room, now);
    // Its first keep-alive tells the relay where it is.
    EXPECT_TRUE(relay.OnPacket(client.KeepAlive(), client.address, now).empty());
    return client;
  }

  std::vector<talvo::service::voice::Outgoing> Send(const std::vector<std::uint8_t>& packet, const Client& from) {
    return relay.OnPacket(packet, from.address, now);
  }

  std::vector<std::string> log;
  RelayCore relay{[this](const std::string& line) { log.push_back(line); }};
  RelayCore::Clock::time_point now = RelayCore::Clock::now();
};

TEST_F(VoiceRelayTest, ForwardsAPublishedStreamToThePlayersOfItsRoomOnly) {
  Client a = Join("zego:100001", 5001);
  Client b = Join("zego:100001", 5002);
  Client c = Join("zego:100001", 5003);  // in the room, not playing
  Client d = Join("zego:100002", 5004);  // another room
  const std::uint32_t stream = *relay.AddStream(a.session);
  EXPECT_TRUE(relay.Play(b.session, stream));
  EXPECT_FALSE(relay.Play(d.session, stream));  // not in its room
  EXPECT_FALSE(relay.Play(b.session, stream + 100));  // no such stream

  const auto out = Send(a.Frame(stream, 7, {9, 8, 7}), a);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].to, b.address);
  // Sealed again for the receiver: its session, its key, the downward direction.
  mp::PacketHeader header;
  ASSERT_EQ(mp::ReadHeader(out[0].packet, &header), mp::HeaderCheck::kOk);
  EXPECT_EQ(header.session_id, b.session);
  EXPECT_EQ(header.counter, 1u);
  EXPECT_EQ(header.stream, stream);
  EXPECT_EQ(header.sequence, 7u);
  EXPECT_EQ(header.timestamp, 7u * 960);
  EXPECT_EQ(mp::OpenPacket(out[0].packet, b.key, mp::Direction::kFromRelay), (std::vector<std::uint8_t>{9, 8, 7}));
  EXPECT_EQ(mp::OpenPacket(out[0].packet, a.key, mp::Direction::kFromRelay), std::nullopt);
  EXPECT_EQ(mp::OpenPacket(out[0].packet, b.key, mp::Direction::kToRelay), std::nullopt);

  // Each receiver's counter goes up; c joins the players.
  EXPECT_TRUE(relay.Play(c.session, stream));
  const auto second = Send(a.Frame(stream, 8), a);
  ASSERT_EQ(second.size(), 2u);
  for (const auto& packet : second) {
    ASSERT_EQ(mp::ReadHeader(packet.packet, &header), mp::HeaderCheck::kOk);
    EXPECT_EQ(header.counter, header.session_id == b.session ? 2u : 1u);
  }
  relay.StopPlay(b.session, stream);
  ASSERT_EQ(Send(a.Frame(stream, 9), a).size(), 1u);
  EXPECT_EQ(relay.forwarded(), 4u);
}

TEST_F(VoiceRelayTest, DropsAndCountsEveryBadPacket) {
  Client a = Join("zego:100001", 5001);
  Client b = Join("zego:100001", 5002);
  Client other_room = Join("agora:100002", 5003);
  const std::uint32_t stream = *relay.AddStream(a.session);
  const std::uint32_t b_stream = *relay.AddStream(b.session);
  const std::uint32_t foreign_room_stream = *relay.AddStream(other_room.session);
  ASSERT_TRUE(relay.Play(b.session, stream));
  ASSERT_TRUE(relay.Play(a.session, b_stream));

  const auto good = a.Frame(stream, 1);
  ASSERT_EQ(Send(good, a).size(), 1u);

  auto tampered = a.Frame(stream, 2);
  tampered[30] ^= 1;
  Client forger = a;  // knows a's session id but not its key
  forger.key = mp::NewSessionKey();
  Client unknown = a;
  unknown.session = 999;
  auto wrong_version = a.Frame(stream, 3);
  wrong_version[0] = 9;

  struct Case {
    const char* what;
    std::vector<std::uint8_t> packet;
    DropReason reason;
  };
  const std::vector<Case> cases = {
      {"empty", {}, DropReason::kShort},
      {"header only", std::vector<std::uint8_t>(good.begin(), good.begin() + mp::kHeaderSize), DropReason::kShort},
      {"too long", std::vector<std::uint8_t>(mp::kMaxPacketSize + 1, 1), DropReason::kLong},
      {"unknown version", wrong_version, DropReason::kUnknownVersion},
      {"unknown session", unknown.Frame(stream, 4), DropReason::kUnknownSession},
      {"tampered", tampered, DropReason::kBadTag},
      {"other key", forger.Frame(stream, 5), DropReason::kBadTag},
      {"replayed", good, DropReason::kReplayed},
      {"foreign stream (another's)", a.Frame(b_stream, 6), DropReason::kForeignStream},
      {"foreign stream (another room's)", a.Frame(foreign_room_stream, 7), DropReason::kForeignStream},
      {"no such stream", a.Frame(stream + 1000, 8), DropReason::kForeignStream},
  };
  for (const Case& c : cases) {
    const std::uint64_t before = relay.dropped(c.reason);
    EXPECT_TRUE(Send(c.packet, a).empty()) << c.what;
    EXPECT_EQ(relay.dropped(c.reason), before + 1) << c.what;
  }
  // The forged packet's counter was never recorded: a may still use it.
  a.counter = forger.counter - 1;
  EXPECT_EQ(Send(a.Frame(stream, 9), a).size(), 1u);

  // The counts reach the log at the sweep, once per reason, and only when they changed.
  relay.Sweep(now);
  auto has = [this](const std::string& text) {
    for (const auto& line : log) {
      if (line.find(text) != std::string::npos) return true;
    }
    return false;
  };
  EXPECT_TRUE(has("dropped 2 packet(s): bad tag (2 in all)"));
  EXPECT_TRUE(has("dropped 3 packet(s): stream not published by the sender (3 in all)"));
  EXPECT_TRUE(has("replayed counter"));
  const std::size_t lines = log.size();
  relay.Sweep(now);
  EXPECT_EQ(log.size(), lines);
  Send({}, a);
  relay.Sweep(now);
  ASSERT_EQ(log.size(), lines + 1);
  EXPECT_NE(log.back().find("dropped 1 packet(s): too short (3 in all)"), std::string::npos) << log.back();
}

TEST_F(VoiceRelayTest, ASenderIsOnlyKnownAtTheAddressOfItsGoodPackets) {
  Client a = Join("zego:1", 5001);
  Client b = Join("zego:1", 5002);
  const std::uint32_t stream = *relay.AddStream(a.session);
  ASSERT_TRUE(relay.Play(b.session, stream));
  // A forged keep-alive "from b" at another address does not move b.
  Client fake_b = b;
  fake_b.key = mp::NewSessionKey();
  fake_b.address = Address(6666);
  relay.OnPacket(fake_b.KeepAlive(), fake_b.address, now);
  auto out = Send(a.Frame(stream, 1), a);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].to, Address(5002));
  // b's own packet from a new port (a rebinding) does.
  b.address = Address(5012);
  relay.OnPacket(b.KeepAlive(), b.address, now);
  out = Send(a.Frame(stream, 2), a);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].to, Address(5012));
  // A player that never said where it is gets nothing yet.
  Client silent;
  silent.session = relay.AddSession(silent.key, "zego:1", now);
  ASSERT_TRUE(relay.Play(silent.session, stream));
  EXPECT_EQ(Send(a.Frame(stream, 3), a).size(), 1u);
}

TEST_F(VoiceRelayTest, SessionsEndAfterTenSecondsWithoutKeepAlive) {
  Client a = Join("zego:1", 5001);
  Client b = Join("zego:1", 5002);
  const std::uint32_t stream = *relay.AddStream(a.session);
  ASSERT_TRUE(relay.Play(b.session, stream));
  const auto start = now;
  // b keeps alive; a only sends media, which counts as well.
  for (int second = 1; second <= 9; ++second) {
    now = start + std::chrono::seconds(second);
    relay.OnPacket(b.KeepAlive(), b.address, now);
    EXPECT_TRUE(relay.Sweep(now).empty());
  }
  ASSERT_EQ(Send(a.Frame(stream, 1), a).size(), 1u);
  now = start + std::chrono::seconds(18);
  EXPECT_TRUE(relay.Sweep(now).empty());
  now = start + std::chrono::milliseconds(19001);
  const auto ended = relay.Sweep(now);
  ASSERT_EQ(ended.size(), 2u);  // both: a last spoke at 9 s, b at 9 s
  EXPECT_FALSE(relay.HasSession(a.session));
  EXPECT_EQ(ended[0].session_id, a.session);
  EXPECT_EQ(ended[0].room, "zego:1");
  EXPECT_EQ(ended[0].streams, std::vector<std::uint32_t>{stream});
  EXPECT_NE(log.back().find("without keep-alive"), std::string::npos);
  // An ended session's packets are strangers now.
  EXPECT_TRUE(Send(a.Frame(stream, 2), a).empty());
  EXPECT_EQ(relay.dropped(DropReason::kUnknownSession), 1u);
}

TEST_F(VoiceRelayTest, RemovingASessionRemovesItsStreamsFromEveryPlayer) {
  Client a = Join("zego:1", 5001);
  Client b = Join("zego:1", 5002);
  const std::uint32_t stream = *relay.AddStream(a.session);
  ASSERT_TRUE(relay.Play(b.session, stream));
  const auto ended = relay.RemoveSession(a.session);
  ASSERT_TRUE(ended);
  EXPECT_EQ(ended->streams, std::vector<std::uint32_t>{stream});
  EXPECT_FALSE(relay.RemoveSession(a.session));
  EXPECT_FALSE(relay.AddStream(a.session));
  // Stream numbers are not handed out again, and never 0.
  Client c = Join("zego:1", 5003);
  const std::uint32_t next = *relay.AddStream(c.session);
  EXPECT_NE(next, 0u);
  EXPECT_NE(next, stream);
  ASSERT_TRUE(relay.Play(b.session, next));
  relay.RemoveStream(next);
  EXPECT_TRUE(Send(c.Frame(next, 1), c).empty());
  EXPECT_EQ(relay.dropped(DropReason::kForeignStream), 1u);
  EXPECT_NE(a.session, c.session);
}

// The relay's thread reads packets while the voice control's thread adds and ends sessions,
// plays and streams: every call is whole (the sanitizer build's checks watch this test).
TEST_F(VoiceRelayTest, PacketsAndControlCallsFromTwoThreadsKeepTheTablesWhole) {
  Client a = Join("zego:1", 5001);
  Client b = Join("zego:1", 5002);
  const std::uint32_t stream = *relay.AddStream(a.session);
  ASSERT_TRUE(relay.Play(b.session, stream));
  constexpr int kPackets = 3000;
  std::size_t sent_out = 0;
  std::thread packets([&] {
    for (int i = 1; i <= kPackets; ++i) {
      for (const auto& out : Send(a.Frame(stream, static_cast<std::uint32_t>(i)), a)) {
        ++sent_out;
        EXPECT_NE(out.to.port, 0);
      }
    }
  });
  int joined = 0;
  for (int i = 0; i < 300; ++i) {
    Client c;
    c.session = relay.AddSession(c.key, "zego:1", now);
    c.address = Address(static_cast<std::uint16_t>(6000 + i));
    relay.OnPacket(c.KeepAlive(), c.address, now);
    EXPECT_TRUE(relay.Play(c.session, stream));
    const auto own = relay.AddStream(c.session);
    ASSERT_TRUE(own);
    if (i % 2) relay.StopPlay(c.session, stream);
    if (i % 3) relay.RemoveStream(*own);
    ASSERT_TRUE(relay.RemoveSession(c.session));
    ++joined;
  }
  packets.join();
  EXPECT_EQ(joined, 300);
  // B heard every packet; the others only while they played.
  EXPECT_GE(sent_out, static_cast<std::size_t>(kPackets));
  EXPECT_EQ(relay.forwarded(), sent_out);
  // The tables hold only A and B and A's stream: B alone hears the next packet.
  const auto out = Send(a.Frame(stream, kPackets + 1), a);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].to, b.address);
}

}  // namespace
