#include "api/sha1.h"

#include <openssl/evp.h>

#include "platform/base/encoding_util.h"

void Sha1::ContextDeleter::operator()(evp_md_ctx_st* context) const { EVP_MD_CTX_free(context); }

Sha1::Sha1() : context_(EVP_MD_CTX_new()) { Reset(); }

Sha1::~Sha1() = default;

void Sha1::Reset() { EVP_DigestInit_ex(context_.get(), EVP_sha1(), nullptr); }

void Sha1::Update(std::string_view text) {
  EVP_DigestUpdate(context_.get(), text.data(), text.size());
}

std::string Sha1::Final() {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EVP_DigestFinal_ex(context_.get(), digest, &length);
  Reset();
  return nbase::BinaryToHexString(
      std::string_view(reinterpret_cast<const char*>(digest), length));
}

std::string Sha1Hex(std::string_view text) {
  Sha1 sha1;
  sha1.Update(text);
  return sha1.Final();
}
