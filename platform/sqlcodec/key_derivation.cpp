/*
 * Turns a passphrase into a database key, and that key with a page number into a page key; the IV
 * comes from the page number alone. The padded passphrase and its RC4-scrambled form are digested
 * together, then the digest is chained through MD5 again. Nothing here is random, so changing a
 * constant, round count or byte order makes existing databases unreadable.
 */
#include "platform/sqlcodec/key_derivation.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "platform/base/encrypt/md5.h"

namespace sqlcodec {
namespace {

constexpr PaddedPassphrase kPad = {
    0x28, 0xBF, 0x4E, 0x5E, 0x4E, 0x75, 0x8A, 0x41, 0x64, 0x00, 0x4E, 0x56, 0xFF, 0xFA, 0x01, 0x08,
    0x2E, 0x2E, 0x00, 0xB6, 0xD0, 0x68, 0x3E, 0x80, 0x2F, 0x0C, 0xA9, 0xFE, 0x64, 0x53, 0x69, 0x7A};
constexpr int kDigestRounds = 50;   // re-digests after the first one
constexpr int kRc4Rounds = 20;
constexpr char kPageSalt[] = "sAlT";
// The IV's number sequence: z(i) = 40692 * z(i-1) mod 2147483399.
constexpr uint64_t kIvMultiplier = 40692;
constexpr uint64_t kIvModulus = 2147483399;

Block Redigest(Block digest) {
  for (int i = 0; i < kDigestRounds; ++i) digest = nbase::Md5::Of(digest.data(), digest.size());
  return digest;
}

// Plain RC4 without a keystream drop, in place.
void Rc4(const Block& key, PaddedPassphrase& data) {
  std::array<uint8_t, 256> s;
  for (int i = 0; i < 256; ++i) s[i] = static_cast<uint8_t>(i);
  uint8_t j = 0;
  for (int i = 0; i < 256; ++i) {
    // The 16-byte key repeats sixteen times over the 256 steps.
    j = static_cast<uint8_t>(j + s[i] + key[i % key.size()]);
    std::swap(s[i], s[j]);
  }
  uint8_t a = 0;
  uint8_t b = 0;
  for (uint8_t& byte : data) {
    a = static_cast<uint8_t>(a + 1);
    b = static_cast<uint8_t>(b + s[a]);
    std::swap(s[a], s[b]);
    byte ^= s[static_cast<uint8_t>(s[a] + s[b])];
  }
}

void PutLe32(uint8_t* out, uint32_t value) {
  for (int i = 0; i < 4; ++i) out[i] = static_cast<uint8_t>(value >> (8 * i));
}

}  // namespace

PaddedPassphrase PadPassphrase(std::string_view passphrase) {
  PaddedPassphrase padded;
  const size_t n = std::min(passphrase.size(), padded.size());
  std::memcpy(padded.data(), passphrase.data(), n);
  // A 5-byte passphrase takes the first 27 pad bytes; one of 32 bytes or more takes none.
  std::memcpy(padded.data() + n, kPad.data(), padded.size() - n);
  return padded;
}

Block OwnerDigest() {
  static const Block digest = Redigest(nbase::Md5::Of(kPad.data(), kPad.size()));
  return digest;
}

PaddedPassphrase ScrambledPassphrase(const PaddedPassphrase& padded) {
  const Block owner = OwnerDigest();
  PaddedPassphrase out = padded;
  for (int round = 0; round < kRc4Rounds; ++round) {
    Block key;
    // Round 0 uses the owner digest unchanged.
    for (size_t k = 0; k < key.size(); ++k) key[k] = owner[k] ^ static_cast<uint8_t>(round);
    Rc4(key, out);
  }
  return out;
}

DatabaseKey DeriveDatabaseKey(std::string_view passphrase) {
  const PaddedPassphrase padded = PadPassphrase(passphrase);
  const PaddedPassphrase scrambled = ScrambledPassphrase(padded);
  nbase::Md5 md5;
  // One digest over 64 bytes, padded form first, then 50 more.
  return Redigest(md5.Update(padded).Update(scrambled).Final());
}

Block PageKey(const DatabaseKey& key, uint32_t page) {
  uint8_t input[sizeof(DatabaseKey) + 4 + 4];
  std::memcpy(input, key.data(), key.size());
  // Written byte by byte, so the key does not depend on the machine's byte order.
  PutLe32(input + key.size(), page);
  // Four bytes leave out the literal's terminating zero.
  std::memcpy(input + key.size() + 4, kPageSalt, 4);
  return nbase::Md5::Of(input, sizeof(input));
}

Block PageIv(uint32_t page) {
  uint8_t input[16];
  uint64_t z = static_cast<uint64_t>(page) + 1;
  for (int i = 0; i < 4; ++i) {
    // Page 1 starts from 2, so its first number is 81384, stored as E8 3D 01 00. The product needs
    // 64 bits.
    z = (kIvMultiplier * z) % kIvModulus;
    PutLe32(input + 4 * i, static_cast<uint32_t>(z));
  }
  return nbase::Md5::Of(input, sizeof(input));
}

}  // namespace sqlcodec
