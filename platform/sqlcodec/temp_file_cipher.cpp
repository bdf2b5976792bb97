#include "platform/sqlcodec/temp_file_cipher.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <new>

namespace sqlcodec {
namespace {

const EVP_CIPHER* Aes128Ctr() {
  static EVP_CIPHER* const cipher = EVP_CIPHER_fetch(nullptr, "AES-128-CTR", nullptr);
  return cipher;
}

// nonce + block as 128-bit big-endian numbers: the counter of that block.
Block CounterAt(const Block& nonce, uint64_t block) {
  Block counter = nonce;
  uint64_t carry = block;
  for (int i = 15; i >= 0 && carry != 0; --i) {
    const uint64_t sum = counter[i] + (carry & 0xFF);
    counter[i] = static_cast<uint8_t>(sum);
    carry = (carry >> 8) + (sum >> 8);
  }
  return counter;
}

}  // namespace

TempFileCipher::TempFileCipher() : ctx_(EVP_CIPHER_CTX_new()) {
  if (!ctx_ || !Aes128Ctr() || RAND_bytes(key_.data(), key_.size()) != 1 ||
      RAND_bytes(nonce_.data(), nonce_.size()) != 1) {
    EVP_CIPHER_CTX_free(ctx_);
    throw std::bad_alloc();
  }
}

TempFileCipher::~TempFileCipher() { EVP_CIPHER_CTX_free(ctx_); }

bool TempFileCipher::Apply(const uint8_t* in, uint8_t* out, size_t size, uint64_t offset) {
  const Block counter = CounterAt(nonce_, offset / 16);
  if (EVP_EncryptInit_ex2(ctx_, Aes128Ctr(), key_.data(), counter.data(), nullptr) != 1) {
    return false;
  }
  int produced = 0;
  // Skip the keystream bytes of the first block that lie before `offset`.
  if (const int skip = static_cast<int>(offset % 16); skip != 0) {
    uint8_t discard[16] = {};
    if (EVP_EncryptUpdate(ctx_, discard, &produced, discard, skip) != 1) return false;
  }
  return size == 0 ||
         (EVP_EncryptUpdate(ctx_, out, &produced, in, static_cast<int>(size)) == 1 &&
          static_cast<size_t>(produced) == size);
}

}  // namespace sqlcodec
