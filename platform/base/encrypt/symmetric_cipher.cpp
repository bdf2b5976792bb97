#include "platform/base/encrypt/symmetric_cipher.h"

#include <nettle/aes.h>

namespace nbase {
namespace {

constexpr size_t kAes128KeyLength = 16;
constexpr size_t kAesBlock = AES_BLOCK_SIZE;

const uint8_t* CipherBytes(std::string_view text) {
  return reinterpret_cast<const uint8_t*>(text.data());
}

}  // namespace

bool SymmetricCipher::SetMethod(EncryptMethod method) {
  if (method != ENC_AES128_ECB) {
    method_ = ENC_NONE;
    return false;
  }
  method_ = method;
  return true;
}

bool SymmetricCipher::SetKey(std::string_view key) {
  if (key.size() < kAes128KeyLength) return false;
  key_.assign(key.substr(0, kAes128KeyLength));
  return true;
}

bool SymmetricCipher::Encrypt(std::string_view in, std::string& out) const {
  return Run(true, in, out);
}

bool SymmetricCipher::Decrypt(std::string_view in, std::string& out) const {
  return Run(false, in, out);
}

bool SymmetricCipher::Run(bool encrypt, std::string_view in, std::string& out) const {
  out.clear();
  if (method_ != ENC_AES128_ECB || key_.size() != kAes128KeyLength) return false;
  aes128_ctx aes;
  if (encrypt) {
    aes128_set_encrypt_key(&aes, CipherBytes(key_));
    // PKCS#7: 1 to 16 bytes, each holding their count, fill the last block.
    const size_t whole = in.size() - in.size() % kAesBlock;
    std::string last(in.substr(whole));
    last.append(kAesBlock - last.size(), static_cast<char>(kAesBlock - last.size()));
    out.resize(whole + kAesBlock);
    auto* dst = reinterpret_cast<uint8_t*>(out.data());
    aes128_encrypt(&aes, whole, dst, CipherBytes(in));
    aes128_encrypt(&aes, kAesBlock, dst + whole, CipherBytes(last));
    return true;
  }
  aes128_set_decrypt_key(&aes, CipherBytes(key_));
  // Every whole block but a last one that ends the text comes out before the padding is
  // checked, and stays out when that check (or a broken last block) fails the call.
  const size_t whole = in.size() - in.size() % kAesBlock;
  if (whole == 0) return false;
  const bool closed = whole == in.size();
  out.resize(whole);
  auto* dst = reinterpret_cast<uint8_t*>(out.data());
  aes128_decrypt(&aes, whole, dst, CipherBytes(in));
  if (!closed) return false;
  const size_t pad = dst[whole - 1];
  bool padded = pad >= 1 && pad <= kAesBlock;
  for (size_t i = 1; padded && i <= pad; ++i) padded = dst[whole - i] == pad;
  out.resize(whole - (padded ? pad : kAesBlock));
  return padded;
}

}  // namespace nbase
