#include "platform/sqlcodec/temp_file_cipher.h"

#include <nettle/ctr.h>

#include <algorithm>
#include <new>

#include "platform/base/digest.h"

namespace sqlcodec {
namespace {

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

// Nettle's block function type over the AES key.
void AesBlocks(const void* aes, size_t length, uint8_t* dst, const uint8_t* src) {
  aes128_encrypt(static_cast<const aes128_ctx*>(aes), length, dst, src);
}

}  // namespace

TempFileCipher::TempFileCipher() {
  Block key;
  if (!nbase::RandomBytes(key.data(), key.size()) ||
      !nbase::RandomBytes(nonce_.data(), nonce_.size())) {
    throw std::bad_alloc();
  }
  aes128_set_encrypt_key(&aes_, key.data());
}

bool TempFileCipher::Apply(const uint8_t* in, uint8_t* out, size_t size, uint64_t offset) {
  Block counter = CounterAt(nonce_, offset / 16);
  // The first block's keystream bytes before `offset` are skipped.
  if (const size_t skip = offset % 16; skip != 0 && size != 0) {
    Block stream;
    aes128_encrypt(&aes_, stream.size(), stream.data(), counter.data());
    const size_t take = std::min(size, 16 - skip);
    for (size_t i = 0; i < take; ++i) out[i] = in[i] ^ stream[skip + i];
    in += take;
    out += take;
    size -= take;
    counter = CounterAt(counter, 1);
  }
  // ctr_crypt counts the whole 16 bytes up as one big-endian number, as CounterAt does.
  if (size != 0) {
    ctr_crypt(&aes_, &AesBlocks, counter.size(),
              counter.data(), size, out, in);
  }
  return true;
}

}  // namespace sqlcodec
