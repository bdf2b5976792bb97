/*
 * Turns a password into hexadecimal cipher text and back, building a new cipher object for each
 * call, so calls share no cipher state.
 */
#include "login/db/password_cipher.h"

#include "login/db/login_db_statements.h"
#include "platform/base/encoding_util.h"
#include "platform/base/encrypt/symmetric_cipher.h"

namespace nim_comp {
namespace {

nbase::SymmetricCipher PasswordCipher() {
  nbase::SymmetricCipher cipher(nbase::ENC_AES128_ECB);
  cipher.SetKey(login_db::kPasswordKey);
  return cipher;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::string EncryptPassword(std::string_view password) {
  std::string sealed;
  PasswordCipher().Encrypt(password, sealed);
  return nbase::BinaryToHexString(sealed);
}

std::string DecryptPassword(std::string_view hex) {
  std::string sealed;
  // Adding to i, not subtracting from the size, keeps empty input from wrapping. An odd last digit
  // is dropped: "4a6" gives the single byte 4 << 4 | 10 = 0x4A.
  for (size_t i = 0; i + 1 < hex.size(); i += 2) {
    const int high = HexDigit(hex[i]);
    const int low = HexDigit(hex[i + 1]);
    if (high < 0 || low < 0) break;
    sealed.push_back(static_cast<char>(high << 4 | low));
  }
  std::string password;
  PasswordCipher().Decrypt(sealed, password);
  return password;
}

}  // namespace nim_comp
