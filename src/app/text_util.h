// Shared text helpers of the program.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

// The service's system accounts (notices, customer service and the like), which private chat
// and the session list treat apart.
inline constexpr std::array<std::string_view, 9> kSpecialAccounts = {
    "3c9a1f1a0d5e4b8f9a2c6e7d1b0f4a21", "7e2b6d4c9f1a4e3b8c5d2a1f0e9b7c32",
    "a4f8c2e19b7d4a6f8e3c1d5b2a0f9e43", "5d1e9a7c3b2f4e8d9a6c0b1f7e2d4a54",
    "c8b3f6a2e9d14c7b8a5f3e2d1c0b9a65", "2f7a9c1e5d3b4f6a8c2e9d1b7a0f3c76",
    "e1c5a9f3b7d24e8c6a1f9b3d5e7c2a87", "9b4d2f8a6c1e4b3d7f5a9c2e1b8d6f98",
    "6a3e8c2f9b5d4a1e7c3f8b2d6a9e1c09",
};

// Fills `result` with the non-empty pieces of `text` between occurrences of `delimiter`
// ("--a" split at "-" gives one piece, "a"). Empty text or delimiter gives nothing.
void SplitString(const std::string& text, const std::string& delimiter,
                 std::vector<std::string>& result);

// The leading decimal integer of a text as the C library's atoi reads it: leading blanks and
// a sign allowed, 0 when there are no digits; saturates instead of overflowing.
int ParseLeadingInt(const std::string& text);

// The longest prefix that fits `width` display cells: one cell for U+0020..U+007F and the
// half-width forms U+FF61..U+FF9F, two for every other character (a character above U+FFFF,
// two UTF-16 units, takes four). No ellipsis is added.
std::wstring TruncateToWidth(const std::wstring& text, int width);

// Text is UTF-8 throughout on this system, so the "ANSI" form is the same bytes.
std::string Utf8ToAnsi(const std::string& utf8);

std::string Base64Encode(const std::string& data);
// A new random UUID text, from the IM SDK's tool call "nim_tool_get_uuid".
std::string GetUuid();
// The lower-case hexadecimal MD5 of the text, from the IM SDK's tool call "nim_tool_get_md5"
// (which takes C text: the digest covers the bytes before the first NUL).
std::string GetMd5(const std::string& data);

// The URL with a fixed image-size query appended.
std::string ThumbUrl64(const std::string& url);
std::string ThumbUrl48(const std::string& url);
std::string ThumbUrl40(const std::string& url);
std::string ThumbUrl340x260(const std::string& url);
std::string ThumbUrl16(const std::string& url);

// True when the id is one of kSpecialAccounts (compared exactly).
bool IsSpecialAccount(const std::string& id);
