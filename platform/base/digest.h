// SHA-1 digests. (MD5 texts and UUIDs come from the IM SDK's tool calls; raw MD5 for key
// derivations is in platform/base/encrypt/md5.h.)
#pragma once

#include <string>
#include <string_view>

namespace nbase {

// The raw 20-byte SHA-1 digest.
std::string SHA1Digest(std::string_view data);
// The digest as 40 lower-case hexadecimal digits.
std::string SHA1Hex(std::string_view data);

}  // namespace nbase
