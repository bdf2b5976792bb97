// AES-128-CTR under a random key that lives only as long as one temporary file (statement
// journals, sort spills, temporary tables), so their contents never reach the disk in clear
// and need no key of their own. Any byte range can be processed on its own.
#pragma once

#include <cstddef>
#include <cstdint>

#include <nettle/aes.h>

#include "platform/sqlcodec/key_derivation.h"

namespace sqlcodec {

class TempFileCipher {
 public:
  TempFileCipher();
  TempFileCipher(const TempFileCipher&) = delete;
  TempFileCipher& operator=(const TempFileCipher&) = delete;

  // Encrypts or decrypts (the same operation) the bytes found at `offset` in the file.
  bool Apply(const uint8_t* in, uint8_t* out, size_t size, uint64_t offset);

 private:
  aes128_ctx aes_;
  Block nonce_;
};

}  // namespace sqlcodec
