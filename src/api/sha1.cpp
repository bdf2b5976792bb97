/*
 * Wraps nettle's SHA-1 context: construction initialises it, Update feeds it bytes, and Final
 * hex-encodes the 20-byte digest and leaves the context ready again. Sha1Hex runs one such cycle
 * on a fresh object.
 */
#include "api/sha1.h"

#include "platform/base/encoding_util.h"

Sha1::Sha1() { sha1_init(&context_); }

Sha1::~Sha1() = default;

void Sha1::Update(std::string_view text) {
  sha1_update(&context_, text.size(), reinterpret_cast<const uint8_t*>(text.data()));
}

std::string Sha1::Final() {
  uint8_t digest[SHA1_DIGEST_SIZE];
  sha1_digest(&context_, sizeof(digest), digest);  // also starts the context again
  return nbase::BinaryToHexString(std::string_view(reinterpret_cast<const char*>(digest),
                                                   sizeof(digest)));
}

std::string Sha1Hex(std::string_view text) {
  Sha1 sha1;
  sha1.Update(text);
  return sha1.Final();
}
