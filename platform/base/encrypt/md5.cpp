/*
 * Wraps Nettle's MD5 both as a context fed in pieces and as a single call with a context of its
 * own.
 */
#include "platform/base/encrypt/md5.h"

namespace nbase {

Md5::Md5() { md5_init(&ctx_); }

// Pieces join without a boundary: "ab" then "c" gives the digest of "abc".
Md5& Md5::Update(const void* data, size_t size) {
  md5_update(&ctx_, size, static_cast<const uint8_t*>(data));
  return *this;
}

Md5Digest Md5::Final() {
  Md5Digest digest{};
  md5_digest(&ctx_, digest.size(), digest.data());  // also starts the context again
  return digest;
}

Md5Digest Md5::Of(const void* data, size_t size) {
  Md5Digest digest{};
  md5_ctx ctx;
  md5_init(&ctx);
  md5_update(&ctx, size, static_cast<const uint8_t*>(data));
  md5_digest(&ctx, digest.size(), digest.data());
  return digest;
}

}  // namespace nbase
