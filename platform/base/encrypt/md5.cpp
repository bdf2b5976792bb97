#include "platform/base/encrypt/md5.h"

#include <openssl/evp.h>

#include <new>

namespace nbase {
namespace {

const EVP_MD* Md5Method() {
  static EVP_MD* const md = EVP_MD_fetch(nullptr, "MD5", nullptr);
  return md;
}

}  // namespace

Md5::Md5() : ctx_(EVP_MD_CTX_new()) {
  if (!ctx_ || !Md5Method()) {
    EVP_MD_CTX_free(ctx_);
    throw std::bad_alloc();
  }
  Restart();
}

Md5::~Md5() { EVP_MD_CTX_free(ctx_); }

void Md5::Restart() { EVP_DigestInit_ex2(ctx_, Md5Method(), nullptr); }

Md5& Md5::Update(const void* data, size_t size) {
  EVP_DigestUpdate(ctx_, data, size);
  return *this;
}

Md5Digest Md5::Final() {
  Md5Digest digest{};
  unsigned int length = 0;
  EVP_DigestFinal_ex(ctx_, digest.data(), &length);
  Restart();
  return digest;
}

Md5Digest Md5::Of(const void* data, size_t size) {
  // Per-page key derivation calls this twice for every page read or written.
  thread_local Md5 md5;
  return md5.Update(data, size).Final();
}

}  // namespace nbase
