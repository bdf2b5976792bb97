/*
 * Seals and opens relay datagrams with AES-128-GCM, converts session keys to and from hex, and
 * tracks which counters have been seen. A sender fills a PacketHeader and calls SealPacket; a
 * receiver reads the header, asks ReplayWindow whether its counter is fresh, opens the packet, and
 * only then accepts the counter. The header travels in clear but is covered by the tag, so its
 * fields are unproven until OpenPacket succeeds.
 */
#include "platform/media/protocol/media_packet.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <algorithm>
#include <memory>
#include <stdexcept>

#include "platform/base/encoding_util.h"

namespace media_protocol {

namespace {

constexpr std::size_t kNonceSize = 12;

using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

// Writes the lowest byte last: 0x0102 in 4 bytes becomes 00 01 02. Higher bytes that do not fit
// are dropped.
void PutBigEndian(std::uint8_t* out, std::uint64_t value, int bytes) {
  for (int i = bytes - 1; i >= 0; --i) {
    out[i] = static_cast<std::uint8_t>(value & 0xff);
    value >>= 8;
  }
}

std::uint64_t GetBigEndian(const std::uint8_t* in, int bytes) {
  std::uint64_t value = 0;
  for (int i = 0; i < bytes; ++i) value = (value << 8) | in[i];
  return value;
}

// Byte 0 is the direction, bytes 1 to 3 stay zero and bytes 4 to 11 hold the counter. GCM breaks
// down when a nonce repeats under one key, so a caller must never seal two packets with the same
// counter, direction and key.
std::array<std::uint8_t, kNonceSize> Nonce(std::uint64_t counter, Direction direction) {
  std::array<std::uint8_t, kNonceSize> nonce{};
  nonce[0] = static_cast<std::uint8_t>(direction);
  PutBigEndian(nonce.data() + 4, counter, 8);
  return nonce;
}

void WriteHeader(const PacketHeader& header, std::uint8_t* out) {
  out[0] = kPacketVersion;
  PutBigEndian(out + 1, header.session_id, 4);
  PutBigEndian(out + 5, header.counter, 8);
  PutBigEndian(out + 13, header.stream, 4);
  PutBigEndian(out + 17, header.sequence, 4);
  PutBigEndian(out + 21, header.timestamp, 4);
}

}  // namespace

// On any result but kOk, `header` is left as it was.
HeaderCheck ReadHeader(std::span<const std::uint8_t> packet, PacketHeader* header) {
  if (packet.size() < kMinPacketSize) return HeaderCheck::kShort;
  if (packet.size() > kMaxPacketSize) return HeaderCheck::kLong;
  if (packet[0] != kPacketVersion) return HeaderCheck::kUnknownVersion;
  const std::uint8_t* in = packet.data();
  header->session_id = static_cast<std::uint32_t>(GetBigEndian(in + 1, 4));
  header->counter = GetBigEndian(in + 5, 8);
  header->stream = static_cast<std::uint32_t>(GetBigEndian(in + 13, 4));
  header->sequence = static_cast<std::uint32_t>(GetBigEndian(in + 17, 4));
  header->timestamp = static_cast<std::uint32_t>(GetBigEndian(in + 21, 4));
  return HeaderCheck::kOk;
}

std::vector<std::uint8_t> SealPacket(const PacketHeader& header,
                                     std::span<const std::uint8_t> payload,
                                     const SessionKey& key, Direction direction) {
  if (payload.size() > kMaxPayloadSize) return {};
  // A keep-alive without payload comes to 25 + 0 + 16 = 41 bytes, which is kMinPacketSize.
  std::vector<std::uint8_t> packet(kHeaderSize + payload.size() + kTagSize);
  WriteHeader(header, packet.data());
  const auto nonce = Nonce(header.counter, direction);
  CipherContext ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
  int length = 0;
  // The order is fixed by GCM: key and nonce, then the header as associated data (a null output
  // means authenticate only), then the payload, and the tag only after the final step. The final
  // step writes no bytes in this mode.
  const bool sealed =
      ctx && EVP_EncryptInit_ex(ctx.get(), EVP_aes_128_gcm(), nullptr, key.data(), nonce.data()) == 1 &&
      EVP_EncryptUpdate(ctx.get(), nullptr, &length, packet.data(), kHeaderSize) == 1 &&
      (payload.empty() ||
       EVP_EncryptUpdate(ctx.get(), packet.data() + kHeaderSize, &length, payload.data(),
                         static_cast<int>(payload.size())) == 1) &&
      EVP_EncryptFinal_ex(ctx.get(), packet.data() + kHeaderSize + payload.size(), &length) == 1 &&
      EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, kTagSize,
                          packet.data() + kHeaderSize + payload.size()) == 1;
  if (!sealed) return {};
  return packet;
}

std::optional<std::vector<std::uint8_t>> OpenPacket(std::span<const std::uint8_t> packet,
                                                    const SessionKey& key, Direction direction) {
  PacketHeader header;
  if (ReadHeader(packet, &header) != HeaderCheck::kOk) return std::nullopt;
  // Cannot wrap below zero, because ReadHeader has refused anything under 41 bytes.
  const std::size_t payload_size = packet.size() - kHeaderSize - kTagSize;
  std::vector<std::uint8_t> payload(payload_size);
  std::array<std::uint8_t, kTagSize> tag;
  std::copy(packet.end() - kTagSize, packet.end(), tag.begin());
  const auto nonce = Nonce(header.counter, direction);
  CipherContext ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
  int length = 0;
  // The final step is reached only when every earlier one succeeded; it checks the tag.
  const bool opened =
      ctx && EVP_DecryptInit_ex(ctx.get(), EVP_aes_128_gcm(), nullptr, key.data(), nonce.data()) == 1 &&
      EVP_DecryptUpdate(ctx.get(), nullptr, &length, packet.data(), kHeaderSize) == 1 &&
      (payload_size == 0 ||
       EVP_DecryptUpdate(ctx.get(), payload.data(), &length, packet.data() + kHeaderSize,
                         static_cast<int>(payload_size)) == 1) &&
      EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, kTagSize, tag.data()) == 1 &&
      EVP_DecryptFinal_ex(ctx.get(), payload.data() + payload_size, &length) == 1;
  // The payload was decrypted before the tag was checked, so on failure it is dropped here and
  // never handed out.
  if (!opened) return std::nullopt;
  return payload;
}

std::optional<SessionKey> ParseSessionKey(std::string_view hex) {
  const std::optional<std::string> bytes = nbase::HexStringToBinary(hex);
  // 32 digits give the 16 bytes of a key; any other length is refused before the copy, which would
  // overrun the array.
  if (!bytes || bytes->size() != kKeySize) return std::nullopt;
  SessionKey key;
  std::copy(bytes->begin(), bytes->end(), key.begin());
  return key;
}

std::string SessionKeyToHex(const SessionKey& key) {
  return nbase::BinaryToHexString(std::string_view(reinterpret_cast<const char*>(key.data()), key.size()));
}

SessionKey NewSessionKey() {
  SessionKey key;
  if (RAND_bytes(key.data(), static_cast<int>(key.size())) != 1) {
    throw std::runtime_error("no random bytes for a session key");
  }
  return key;
}

// Needs `counter` at most highest_ and less than kWindow below it; otherwise the subtraction wraps
// or test() throws. IsFresh checks both first.
bool ReplayWindow::Seen(std::uint64_t counter) const {
  return seen_.test(static_cast<std::size_t>(highest_ - counter));
}

bool ReplayWindow::IsFresh(std::uint64_t counter) const {
  if (counter == 0) return false;
  if (counter > highest_) return true;
  // With highest_ at 200, counter 73 is 127 back and still judged by its bit; 72 is 128 back and
  // refused as too old.
  if (highest_ - counter >= kWindow) return false;
  return !Seen(counter);
}

bool ReplayWindow::Accept(std::uint64_t counter) {
  if (!IsFresh(counter)) return false;
  if (counter > highest_) {
    // Shifting keeps bit i tied to highest_ - i. Going from 10 to 13 moves the bit of counter 10
    // from 0 to 3, and 13 - 3 is 10 again.
    const std::uint64_t shift = counter - highest_;
    // A jump of a whole window or more leaves no old counter in range; testing the 64-bit value
    // first also keeps the cast from cutting it short.
    if (shift >= kWindow) seen_.reset();
    else seen_ <<= static_cast<std::size_t>(shift);
    highest_ = counter;
  }
  seen_.set(static_cast<std::size_t>(highest_ - counter));
  return true;
}

}  // namespace media_protocol
