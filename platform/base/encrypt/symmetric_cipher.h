// The symmetric-cipher interface (AES from Nettle).
//
//   nbase::SymmetricCipher cipher(nbase::ENC_AES128_ECB);
//   cipher.SetKey(key_text.substr(0, 16));
//   std::string sealed;
//   cipher.Encrypt(password, sealed);
//
// One object per use; it is not shared between threads.
#pragma once

#include <string>
#include <string_view>

namespace nbase {

// Methods by their numbers in the interface; only those the program uses exist.
enum EncryptMethod : int {
  ENC_NONE = 0,
  ENC_AES128_ECB = 14,  // AES-128-ECB, PKCS#7 padding, no IV
};

class SymmetricCipher {
 public:
  SymmetricCipher() = default;
  explicit SymmetricCipher(EncryptMethod method) { SetMethod(method); }

  // False for a method this build does not know; the cipher then stays unusable.
  bool SetMethod(EncryptMethod method);
  EncryptMethod method() const { return method_; }

  // The raw key bytes. A longer key is cut to the method's key length; a shorter one is
  // refused.
  bool SetKey(std::string_view key);

  // `out` receives what the cipher produced, also when the call fails (bad padding on
  // decryption, say): the bytes before the failure, possibly none.
  bool Encrypt(std::string_view in, std::string& out) const;
  bool Decrypt(std::string_view in, std::string& out) const;

 private:
  bool Run(bool encrypt, std::string_view in, std::string& out) const;

  EncryptMethod method_ = ENC_NONE;
  std::string key_;
};

}  // namespace nbase
