#include "api/sha1.h"

#include <openssl/evp.h>

#include "platform/base/encoding_util.h"

struct Sha1::Context {
  Context() : md(EVP_MD_CTX_new()) { Reset(); }
  ~Context() { EVP_MD_CTX_free(md); }
  void Reset() { EVP_DigestInit_ex(md, EVP_sha1(), nullptr); }
  EVP_MD_CTX* md;
};

Sha1::Sha1() : context_(std::make_unique<Context>()) {}
Sha1::~Sha1() = default;

void Sha1::Update(const std::string& text) {
  EVP_DigestUpdate(context_->md, text.data(), text.size());
}

std::string Sha1::Final() {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  EVP_DigestFinal_ex(context_->md, digest, &size);
  context_->Reset();
  return nbase::BinaryToHexString(std::string_view(reinterpret_cast<const char*>(digest), size));
}

std::string Sha1Hex(const std::string& text) {
  Sha1 sha1;
  sha1.Update(text);
  return sha1.Final();
}
