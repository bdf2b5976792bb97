// Binary-to-text encodings.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace nbase {

// Standard Base64 (A-Z a-z 0-9 + /) padded with "=".
std::string Base64Encode(std::string_view data);
// Nothing when the text is not padded standard Base64.
std::optional<std::string> Base64Decode(std::string_view text);

// Lower-case hexadecimal, two digits per byte.
std::string BinaryToHexString(std::string_view data);
// Accepts either case; nothing for an odd length or a non-hex digit.
std::optional<std::string> HexStringToBinary(std::string_view hex);

}  // namespace nbase
