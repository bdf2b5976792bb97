// The password column of the login records: AES-128-ECB (PKCS#7 padding) under the first
// 16 characters of the column key, stored as lower-case hexadecimal text.
#pragma once

#include <string>
#include <string_view>

namespace nim_comp {

// n bytes give 32 * (n / 16 + 1) hexadecimal digits; "" gives one padded block.
std::string EncryptPassword(std::string_view password);
// Reads hexadecimal pairs of either case up to the first pair that is not one, then
// deciphers them; a value that does not decipher whole gives what the cipher produced
// before the failure (possibly "").
std::string DecryptPassword(std::string_view hex);

}  // namespace nim_comp
