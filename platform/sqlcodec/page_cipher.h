// AES-128-CBC over whole pages with the per-page key and IV, and the two stored forms of
// page 1: the original one (encrypted whole, header included) and the later one that keeps
// header bytes 16..23 in clear so other tools can read the page size.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/sqlcodec/key_derivation.h"

namespace sqlcodec {

// The smallest read that DetectPageSize needs from the start of the file.
inline constexpr size_t kPageSizeProbeBytes = 32;

inline constexpr uint32_t kMinPageSize = 512;
inline constexpr uint32_t kMaxPageSize = 65536;
// A power of two from kMinPageSize to kMaxPageSize.
bool IsValidPageSize(uint64_t size);
// The page size named by header bytes 16..17 (1 means 65536); 0 when it is not a valid one.
uint32_t PageSizeFromHeader(const uint8_t* header);

// Not shared between threads: one per open file.
class PageCipher {
 public:
  PageCipher() = default;
  PageCipher(const PageCipher&) = delete;
  PageCipher& operator=(const PageCipher&) = delete;

  // `size` is a multiple of 16; `in` and `out` may be the same buffer.
  bool EncryptPage(const DatabaseKey& key, uint32_t page, const uint8_t* in, uint8_t* out,
                   size_t size);
  bool DecryptPage(const DatabaseKey& key, uint32_t page, const uint8_t* in, uint8_t* out,
                   size_t size);
  // Page 1 as stored in either form. A page in the later form that does not decrypt to its
  // clear header bytes is treated as the original form, which gives garbage for a wrong key,
  // so SQLite reports "file is not a database".
  bool DecryptFirstPage(const DatabaseKey& key, const uint8_t* in, uint8_t* out, size_t size);
  // The page size of an encrypted file from its first kPageSizeProbeBytes bytes; 0 when they
  // do not decrypt to a database header under this key.
  uint32_t DetectPageSize(const DatabaseKey& key, const uint8_t* start);

 private:
  bool Run(bool encrypt, const Block& key, const Block& iv, const uint8_t* in, uint8_t* out,
           size_t size);

  std::vector<uint8_t> scratch_;
};

}  // namespace sqlcodec
