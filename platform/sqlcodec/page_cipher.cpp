#include "platform/sqlcodec/page_cipher.h"

#include <openssl/evp.h>

#include <cstring>
#include <new>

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

const EVP_CIPHER* Aes128Cbc() {
  static EVP_CIPHER* const cipher = EVP_CIPHER_fetch(nullptr, "AES-128-CBC", nullptr);
  return cipher;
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

PageCipher::PageCipher() : ctx_(EVP_CIPHER_CTX_new()) {
  if (!ctx_ || !Aes128Cbc()) {
    EVP_CIPHER_CTX_free(ctx_);
    throw std::bad_alloc();
  }
}

PageCipher::~PageCipher() { EVP_CIPHER_CTX_free(ctx_); }

bool PageCipher::Run(bool encrypt, const Block& key, const Block& iv, const uint8_t* in,
                     uint8_t* out, size_t size) {
  if (size % 16 != 0) return false;
  if (EVP_CipherInit_ex2(ctx_, Aes128Cbc(), key.data(), iv.data(), encrypt ? 1 : 0, nullptr) !=
      1) {
    return false;
  }
  EVP_CIPHER_CTX_set_padding(ctx_, 0);
  int produced = 0;
  return EVP_CipherUpdate(ctx_, out, &produced, in, static_cast<int>(size)) == 1 &&
         static_cast<size_t>(produced) == size;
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
