/*
 * Checks that a sealed media packet opens with the key and direction it was sealed with, and is
 * refused once the key, the direction, a byte or the length changes. The packet tests share one
 * fixed key, header and payload: SealPacket builds the bytes, ReadHeader judges size and version
 * without a key, and OpenPacket returns the payload or nullopt. The replay window is tested apart
 * from packets, on bare counters. There the order of calls matters, since an accepted counter
 * changes the answer for later ones.
 */
#include "platform/media/protocol/media_packet.h"

#include <gtest/gtest.h>

#include <vector>

namespace mp = media_protocol;

namespace {

// The text is 32 valid hex digits, so the optional holds a value and can be dereferenced. Byte i
// of the key equals i.
const mp::SessionKey kKey = *mp::ParseSessionKey("000102030405060708090a0b0c0d0e0f");
// Differing bytes make the byte order visible: 0x01020304 must appear in the packet as 1, 2, 3, 4.
const mp::PacketHeader kHeader{0x01020304u, 0x1122334455667788ull, 7, 9, 960};
const std::vector<std::uint8_t> kPayload{1, 2, 3, 4, 5};

TEST(MediaPacketTest, SealedPacketOpensWithItsKeyAndDirection) {
  const auto packet = mp::SealPacket(kHeader, kPayload, kKey, mp::Direction::kToRelay);
  ASSERT_EQ(packet.size(), mp::kHeaderSize + kPayload.size() + mp::kTagSize);
  mp::PacketHeader header;
  ASSERT_EQ(mp::ReadHeader(packet, &header), mp::HeaderCheck::kOk);
  EXPECT_EQ(header, kHeader);
  // The header travels in clear, big-endian.
  EXPECT_EQ(packet[0], mp::kPacketVersion);
  EXPECT_EQ(std::vector<std::uint8_t>(packet.begin() + 1, packet.begin() + 5),
            (std::vector<std::uint8_t>{1, 2, 3, 4}));
  // The payload does not.
  EXPECT_NE(std::vector<std::uint8_t>(packet.begin() + 25, packet.begin() + 30), kPayload);
  EXPECT_EQ(mp::OpenPacket(packet, kKey, mp::Direction::kToRelay), kPayload);
  EXPECT_EQ(mp::OpenPacket(packet, kKey, mp::Direction::kFromRelay), std::nullopt);
  mp::SessionKey other = kKey;
  // One flipped bit, 0x0f to 0x0e in the last byte, must already count as another key.
  other[15] ^= 1;
  EXPECT_EQ(mp::OpenPacket(packet, other, mp::Direction::kToRelay), std::nullopt);
}

TEST(MediaPacketTest, KeepAliveHasNoPayloadAndIsSealedToo) {
  mp::PacketHeader keep_alive{5, 1, mp::kKeepAliveStream, 0, 0};
  const auto packet = mp::SealPacket(keep_alive, {}, kKey, mp::Direction::kToRelay);
  ASSERT_EQ(packet.size(), mp::kMinPacketSize);
  auto opened = mp::OpenPacket(packet, kKey, mp::Direction::kToRelay);
  ASSERT_TRUE(opened);
  EXPECT_TRUE(opened->empty());
  auto forged = packet;
  // Offset 13 comes after the version byte, a 4-byte field and an 8-byte field; 3 more reaches the
  // low byte of the big-endian stream number.
  forged[13 + 3] = 1;  // claims a stream
  EXPECT_EQ(mp::OpenPacket(forged, kKey, mp::Direction::kToRelay), std::nullopt);
}

TEST(MediaPacketTest, EveryTamperedByteIsRefused) {
  const auto packet = mp::SealPacket(kHeader, kPayload, kKey, mp::Direction::kToRelay);
  for (std::size_t i = 1; i < packet.size(); ++i) {  // byte 0 is the version, checked apart
    auto tampered = packet;
    // Flips a single bit per round, so header, payload and tag bytes are each shown to be covered
    // on their own.
    tampered[i] ^= 0x40;
    EXPECT_EQ(mp::OpenPacket(tampered, kKey, mp::Direction::kToRelay), std::nullopt) << "byte " << i;
  }
}

TEST(MediaPacketTest, SizeAndVersionChecks) {
  const auto packet = mp::SealPacket(kHeader, kPayload, kKey, mp::Direction::kToRelay);
  mp::PacketHeader header;
  struct Case {
    std::vector<std::uint8_t> bytes;
    mp::HeaderCheck expected;
  };
  auto wrong_version = packet;
  wrong_version[0] = 2;
  const std::vector<Case> cases = {
      {{}, mp::HeaderCheck::kShort},
      {std::vector<std::uint8_t>(packet.begin(), packet.begin() + mp::kHeaderSize), mp::HeaderCheck::kShort},
      {std::vector<std::uint8_t>(mp::kMinPacketSize - 1, 1), mp::HeaderCheck::kShort},
      {std::vector<std::uint8_t>(mp::kMaxPacketSize + 1, 1), mp::HeaderCheck::kLong},
      {wrong_version, mp::HeaderCheck::kUnknownVersion},
      {packet, mp::HeaderCheck::kOk},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(mp::ReadHeader(c.bytes, &header), c.expected) << c.bytes.size() << " bytes";
    if (c.expected != mp::HeaderCheck::kOk) {
      EXPECT_EQ(mp::OpenPacket(c.bytes, kKey, mp::Direction::kToRelay), std::nullopt);
    }
  }
  // A cut-off packet keeps a valid header but loses its tag.
  auto cut = packet;
  // The 5-byte payload leaves the cut packet 4 bytes above the minimum size, so the size check
  // passes and the refusal has to come from opening it.
  cut.pop_back();
  EXPECT_EQ(mp::OpenPacket(cut, kKey, mp::Direction::kToRelay), std::nullopt);
  // The largest payload fits; one byte more is not sealed at all.
  EXPECT_EQ(mp::SealPacket(kHeader, std::vector<std::uint8_t>(mp::kMaxPayloadSize), kKey,
                           mp::Direction::kToRelay).size(), mp::kMaxPacketSize);
  // An empty vector is how SealPacket reports a refusal; a sealed packet has at least its header
  // and tag.
  EXPECT_TRUE(mp::SealPacket(kHeader, std::vector<std::uint8_t>(mp::kMaxPayloadSize + 1), kKey,
                             mp::Direction::kToRelay).empty());
}

TEST(MediaPacketTest, SessionKeysInHex) {
  EXPECT_EQ(mp::SessionKeyToHex(kKey), "000102030405060708090a0b0c0d0e0f");
  EXPECT_EQ(mp::ParseSessionKey("000102030405060708090A0B0C0D0E0F"), kKey);
  // In order: nothing, too few digits, 31 digits, 32 with a non-hex last one, and 34.
  for (const char* bad : {"", "00", "000102030405060708090a0b0c0d0e0", "000102030405060708090a0b0c0d0e0g",
                          "000102030405060708090a0b0c0d0e0f00"}) {
    EXPECT_EQ(mp::ParseSessionKey(bad), std::nullopt) << bad;
  }
  EXPECT_NE(mp::NewSessionKey(), mp::NewSessionKey());
}

TEST(ReplayWindowTest, AcceptsEachCounterOnceWithinTheWindow) {
  mp::ReplayWindow window;
  EXPECT_FALSE(window.Accept(0));  // counters start at 1
  EXPECT_TRUE(window.Accept(1));
  EXPECT_FALSE(window.Accept(1));
  EXPECT_TRUE(window.Accept(5));
  EXPECT_TRUE(window.Accept(3));   // late but fresh
  EXPECT_FALSE(window.Accept(3));
  EXPECT_TRUE(window.Accept(4));
  // Counters 4 and 2 fill the gaps left below the highest one, 5, so the window has to remember
  // single counters and not just the maximum.
  EXPECT_TRUE(window.Accept(2));
  EXPECT_FALSE(window.Accept(5));
  // Checking records nothing.
  EXPECT_TRUE(window.IsFresh(6));
  EXPECT_TRUE(window.IsFresh(6));
  EXPECT_TRUE(window.Accept(6));
}

TEST(ReplayWindowTest, CountersOlderThanTheWindowAreRefused) {
  mp::ReplayWindow window;
  EXPECT_TRUE(window.Accept(1000));
  // The window spans kWindow counters including the newest, so this is the oldest one still
  // accepted and the next lower one is refused.
  EXPECT_TRUE(window.Accept(1000 - mp::ReplayWindow::kWindow + 1));
  EXPECT_FALSE(window.Accept(1000 - mp::ReplayWindow::kWindow));
  // A jump further than the window forgets everything below it.
  EXPECT_TRUE(window.Accept(5000));
  EXPECT_FALSE(window.Accept(1000));
  // 4999 was never seen; a mark left over from before the jump would wrongly refuse it.
  EXPECT_TRUE(window.Accept(4999));
  EXPECT_TRUE(window.Accept(5001));
  // Moving on by one to 5001 must keep the marks of 4999 and 5000.
  EXPECT_FALSE(window.Accept(4999));
  EXPECT_FALSE(window.Accept(5000));
}

}  // namespace
