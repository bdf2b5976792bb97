/*
 * Converts bytes to Base64 or hexadecimal text and back. Both decoders check as they go and give
 * nothing at the first bad character, never a partial result; an empty text decodes to an empty
 * string.
 */
#include "platform/base/encoding_util.h"

#include <nettle/base64.h>

#include <array>
#include <cstdint>

namespace nbase {

namespace {

// A digit's position is its six-bit value, and the decoding table is built from this same order.
constexpr char kBase64Digits[] =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Each character's six bits; -1 for a character outside the alphabet ('=' included).
constexpr std::array<int8_t, 256> Base64Values() {
  std::array<int8_t, 256> values{};
  values.fill(-1);
  for (int i = 0; i < 64; ++i) values[static_cast<unsigned char>(kBase64Digits[i])] = int8_t(i);
  return values;
}

}  // namespace

std::string Base64Encode(std::string_view data) {
  // The raw length counts padding but no terminator: 4 bytes need 8 characters.
  std::string out(BASE64_ENCODE_RAW_LENGTH(data.size()), '\0');
  base64_encode_raw(out.data(), data.size(),
                    reinterpret_cast<const uint8_t*>(data.data()));
  return out;
}

std::optional<std::string> Base64Decode(std::string_view text) {
  static constexpr std::array<int8_t, 256> kValues = Base64Values();
  if (text.size() % 4 != 0) return std::nullopt;
  // Up to two '=' close the last group, and nothing else may be one.
  size_t padding = 0;
  // A third '=' stays among the digits, where its table value of -1 makes the decode fail.
  while (padding < 2 && padding < text.size() && text[text.size() - 1 - padding] == '=') {
    ++padding;
  }
  const std::string_view digits = text.substr(0, text.size() - padding);
  std::string out;
  out.reserve(digits.size() * 3 / 4);
  uint32_t bits = 0;
  int held = 0;
  for (char c : digits) {
    const int value = kValues[static_cast<unsigned char>(c)];
    if (value < 0) return std::nullopt;
    // Bits gather until a byte is ready. "TWE=" brings 19, 22 and 4: after two digits 12 bits are
    // held and 'M' goes out, after the third 10 are held and 'a' goes out, and the last 2 are
    // ignored.
    bits = (bits << 6) | static_cast<uint32_t>(value);
    held += 6;
    if (held >= 8) {
      held -= 8;
      out.push_back(static_cast<char>((bits >> held) & 0xFF));
    }
  }
  return out;
}

std::string BinaryToHexString(std::string_view data) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  out.reserve(data.size() * 2);
  // Taken as unsigned, since a negative char from 0x80 up would index before the digits.
  for (unsigned char byte : data) {
    out.push_back(kDigits[byte >> 4]);
    out.push_back(kDigits[byte & 0x0F]);
  }
  return out;
}

std::optional<std::string> HexStringToBinary(std::string_view hex) {
  if (hex.size() % 2 != 0) return std::nullopt;
  auto value = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  std::string out;
  out.reserve(hex.size() / 2);
  for (size_t i = 0; i < hex.size(); i += 2) {
    int high = value(hex[i]);
    int low = value(hex[i + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    // The first digit is the high half: "4d" gives 4 * 16 + 13 = 77, 'M'.
    out.push_back(static_cast<char>(high << 4 | low));
  }
  return out;
}

}  // namespace nbase
