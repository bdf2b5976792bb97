#include "platform/base/digest.h"

#include <openssl/evp.h>

#include "platform/base/encoding_util.h"

namespace nbase {

std::string SHA1Digest(std::string_view data) {
  unsigned char out[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (EVP_Digest(data.data(), data.size(), out, &length, EVP_sha1(), nullptr) != 1) return {};
  return std::string(reinterpret_cast<const char*>(out), length);
}

std::string SHA1Hex(std::string_view data) { return BinaryToHexString(SHA1Digest(data)); }

}  // namespace nbase
