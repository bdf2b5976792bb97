#include "platform/base/encrypt/symmetric_cipher.h"

#include <openssl/evp.h>

#include <memory>

namespace nbase {
namespace {

constexpr size_t kAes128KeyLength = 16;

struct CipherCtxDeleter {
  void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};

// Fetched once: an implicit fetch on every call costs a provider lookup.
const EVP_CIPHER* Aes128Ecb() {
  static EVP_CIPHER* const cipher = EVP_CIPHER_fetch(nullptr, "AES-128-ECB", nullptr);
  return cipher;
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
  if (method_ != ENC_AES128_ECB || key_.size() != kAes128KeyLength || !Aes128Ecb()) return false;
  std::unique_ptr<EVP_CIPHER_CTX, CipherCtxDeleter> ctx(EVP_CIPHER_CTX_new());
  if (!ctx) return false;
  const auto* key = reinterpret_cast<const unsigned char*>(key_.data());
  if (EVP_CipherInit_ex2(ctx.get(), Aes128Ecb(), key, nullptr, encrypt ? 1 : 0, nullptr) != 1) {
    return false;
  }
  // One block of room for the padding (encryption) or the held-back block (decryption).
  out.resize(in.size() + EVP_MAX_BLOCK_LENGTH);
  auto* dst = reinterpret_cast<unsigned char*>(out.data());
  int produced = 0;
  if (EVP_CipherUpdate(ctx.get(), dst, &produced,
                       reinterpret_cast<const unsigned char*>(in.data()),
                       static_cast<int>(in.size())) != 1) {
    out.clear();
    return false;
  }
  int tail = 0;
  const bool finished = EVP_CipherFinal_ex(ctx.get(), dst + produced, &tail) == 1;
  out.resize(static_cast<size_t>(produced) + (finished ? tail : 0));
  return finished;
}

}  // namespace nbase
