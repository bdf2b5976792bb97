#include "platform/sqlcodec/page_cipher.h"

#include <nettle/aes.h>
#include <nettle/cbc.h>

#include <cstring>

namespace sqlcodec {
namespace {

constexpr uint8_t kHeaderMagic[16] = {'S', 'Q', 'L', 'i', 't', 'e', ' ', 'f',
                                      'o', 'r', 'm', 'a', 't', ' ', '3', 0};
// Header bytes 16..23 (page size, versions, reserve, payload fractions) stay in clear in the
// later form; their encrypted form is kept at 8..15.
constexpr size_t kClearStart = 16;
constexpr size_t kClearEnd = 24;
constexpr size_t kClearCipherStart = 8;
constexpr size_t kClearLength = kClearEnd - kClearStart;

// Nettle's CBC takes the block function in its generic form.
void AesEncryptBlocks(const void* aes, size_t length, uint8_t* out, const uint8_t* in) {
  aes128_encrypt(static_cast<const aes128_ctx*>(aes), length, out, in);
}

void AesDecryptBlocks(const void* aes, size_t length, uint8_t* out, const uint8_t* in) {
  aes128_decrypt(static_cast<const aes128_ctx*>(aes), length, out, in);
}

// Bytes 21..23 of every SQLite header: maximum, minimum and leaf payload fractions.
bool LooksLikeHeader(const uint8_t* header) {
  return PageSizeFromHeader(header) != 0 && header[21] == 0x40 && header[22] == 0x20 &&
         header[23] == 0x20;
}

}  // namespace

bool IsValidPageSize(uint64_t size) {
  return size >= kMinPageSize && size <= kMaxPageSize && (size & (size - 1)) == 0;
}

uint32_t PageSizeFromHeader(const uint8_t* header) {
  uint32_t size = (static_cast<uint32_t>(header[16]) << 8) | header[17];
  if (size == 1) size = kMaxPageSize;
  return IsValidPageSize(size) ? size : 0;
}

// AES on Nettle: no library state to set up, unlike OpenSSL, whose first cipher fetch loads
// and initialises its default provider while the program starts (about 2 MiB resident).
bool PageCipher::Run(bool encrypt, const Block& key, const Block& iv, const uint8_t* in,
                     uint8_t* out, size_t size) {
  if (size % 16 != 0) return false;
  aes128_ctx aes;
  Block chain = iv;  // CBC advances it
  if (encrypt) {
    aes128_set_encrypt_key(&aes, key.data());
    cbc_encrypt(&aes, AesEncryptBlocks, AES_BLOCK_SIZE, chain.data(), size, out, in);
  } else {
    aes128_set_decrypt_key(&aes, key.data());
    cbc_decrypt(&aes, AesDecryptBlocks, AES_BLOCK_SIZE, chain.data(), size, out, in);
  }
  return true;
}

bool PageCipher::EncryptPage(const DatabaseKey& key, uint32_t page, const uint8_t* in,
                             uint8_t* out, size_t size) {
  return Run(true, PageKey(key, page), PageIv(page), in, out, size);
}

bool PageCipher::DecryptPage(const DatabaseKey& key, uint32_t page, const uint8_t* in,
                             uint8_t* out, size_t size) {
  return Run(false, PageKey(key, page), PageIv(page), in, out, size);
}

bool PageCipher::DecryptFirstPage(const DatabaseKey& key, const uint8_t* in, uint8_t* out,
                                  size_t size) {
  if (size >= kPageSizeProbeBytes && size % 16 == 0 && LooksLikeHeader(in)) {
    // The cipher text is bytes 8..15 followed by bytes 24..end: the page from byte 16 on.
    scratch_.resize(size - kClearStart);
    std::memcpy(scratch_.data(), in + kClearCipherStart, kClearLength);
    std::memcpy(scratch_.data() + kClearLength, in + kClearEnd, size - kClearEnd);
    if (DecryptPage(key, 1, scratch_.data(), scratch_.data(), scratch_.size()) &&
        std::memcmp(scratch_.data(), in + kClearStart, kClearLength) == 0) {
      if (out != in) std::memcpy(out + kClearStart, in + kClearStart, kClearLength);
      std::memcpy(out, kHeaderMagic, sizeof(kHeaderMagic));
      std::memcpy(out + kClearEnd, scratch_.data() + kClearLength, size - kClearEnd);
      return true;
    }
  }
  return DecryptPage(key, 1, in, out, size);
}

uint32_t PageCipher::DetectPageSize(const DatabaseKey& key, const uint8_t* start) {
  const Block page_key = PageKey(key, 1);
  const Block iv = PageIv(1);
  uint8_t plain[kPageSizeProbeBytes];
  if (LooksLikeHeader(start)) {
    uint8_t block[16];
    std::memcpy(block, start + kClearCipherStart, kClearLength);
    std::memcpy(block + kClearLength, start + kClearEnd, kClearLength);
    if (Run(false, page_key, iv, block, plain, sizeof(block)) &&
        std::memcmp(plain, start + kClearStart, kClearLength) == 0) {
      return PageSizeFromHeader(start);
    }
  }
  if (!Run(false, page_key, iv, start, plain, sizeof(plain))) return 0;
  return LooksLikeHeader(plain) ? PageSizeFromHeader(plain) : 0;
}

}  // namespace sqlcodec
