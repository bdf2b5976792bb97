// Raw MD5 digests, for key derivations that chain digest bytes.
// (Hexadecimal digests of text are in platform/base/digest.h.)
#pragma once

#include <nettle/md5.h>

#include <array>
#include <cstddef>
#include <cstdint>

namespace nbase {

using Md5Digest = std::array<uint8_t, 16>;

// A reusable MD5 context: Update any number of times, Final, then start again.
// Not shared between threads.
class Md5 {
 public:
  Md5();
  Md5(const Md5&) = delete;
  Md5& operator=(const Md5&) = delete;

  Md5& Update(const void* data, size_t size);
  template <size_t N>
  Md5& Update(const std::array<uint8_t, N>& bytes) {
    return Update(bytes.data(), N);
  }
  // The digest of everything given since the last Final; the context is ready again.
  Md5Digest Final();

  static Md5Digest Of(const void* data, size_t size);

 private:
  // Nettle's: a plain state that needs no provider set up first (OpenSSL's first digest loads
  // and initialises its whole default provider, about 2 MiB of the program's start).
  md5_ctx ctx_;
};

}  // namespace nbase
