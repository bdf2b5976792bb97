/*
 * Writes MD5 digests as text and makes random identifiers from the kernel's random bytes.
 */
#include "platform/base/digest.h"

#include <sys/random.h>

#include <cerrno>
#include <random>

#include "platform/base/encoding_util.h"
#include "platform/base/encrypt/md5.h"

namespace nbase {

std::string MD5Hex(std::string_view data) {
  const Md5Digest digest = Md5::Of(data.data(), data.size());
  return BinaryToHexString(
      std::string_view(reinterpret_cast<const char*>(digest.data()), digest.size()));
}

bool RandomBytes(void* out, size_t size) {
  auto* at = static_cast<unsigned char*>(out);
  while (size > 0) {
    // One call may give fewer bytes than asked or be interrupted by a signal, so the loop goes on
    // from where it got to.
    const ssize_t got = getrandom(at, size, 0);
    if (got < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    at += got;
    size -= static_cast<size_t>(got);
  }
  return true;
}

std::string GenerateUUID() {
  unsigned char bytes[16];
  if (!RandomBytes(bytes, sizeof(bytes))) {
    // When the kernel call fails, the standard library's device fills the bytes, so an identifier
    // is still made.
    std::random_device device;
    for (unsigned char& byte : bytes) byte = static_cast<unsigned char>(device());
  }
  bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0F) | 0x40);  // version 4
  // The top two bits become 10 and the rest stay random: 0xF5 turns into 0xB5.
  bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3F) | 0x80);  // RFC 4122 variant
  std::string hex = BinaryToHexString(std::string_view(reinterpret_cast<const char*>(bytes), 16));
  return hex.substr(0, 8) + "-" + hex.substr(8, 4) + "-" + hex.substr(12, 4) + "-" +
         hex.substr(16, 4) + "-" + hex.substr(20);
}

}  // namespace nbase
