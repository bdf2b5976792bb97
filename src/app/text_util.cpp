/*
 * Holds small text helpers that keep no state between calls. Splitting, number reading and width
 * cutting are worked out here, while Base64, UUID and MD5 are passed on to the base library and
 * the IM SDK. The thumbnail functions differ only in the size query they append.
 */
#include "app/text_util.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <string_view>

#include "platform/base/encoding_util.h"
#include "platform/base/string_util.h"
#include "platform/nim/wrapper/nim_tool.h"

namespace {

std::string WithQuery(const std::string& url, std::string_view query) {
  return url + std::string(query);
}

}  // namespace

void SplitString(const std::string& text, const std::string& delimiter,
                 std::vector<std::string>& result) {
  // Cleared before the early return, so old content does not survive an empty input.
  result.clear();
  if (text.empty() || delimiter.empty()) return;
  for (std::string& piece : nbase::StringSplit(text, delimiter)) {
    if (!piece.empty()) result.push_back(std::move(piece));
  }
}

int ParseLeadingInt(const std::string& text) {
  size_t i = 0;
  while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  long long value = 0;
  for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
    value = value * 10 + (text[i] - '0');
    // Stops once the value passes INT_MAX + 1, the magnitude of INT_MIN, so the 64-bit sum cannot
    // overflow. "99999999999" stops at 9999999999 and is then cut to INT_MAX; with a minus sign it
    // becomes INT_MIN.
    if (value > static_cast<long long>(INT_MAX) + 1) break;
  }
  if (negative) value = -value;
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return static_cast<int>(value);
}

std::wstring TruncateToWidth(const std::wstring& text, int width) {
  if (width < 0) return {};
  // Quick way out: one UTF-16 unit needs at most two cells, so a width of 10 holds 5 units of
  // whatever kind without measuring them.
  if (static_cast<size_t>(width / 2) >= nbase::Utf16Length(text)) return text;
  int used = 0;
  size_t i = 0;
  for (; i < text.size(); ++i) {
    char32_t c = static_cast<char32_t>(text[i]);
    // Control characters such as a tab fall outside both one-cell ranges and count as two.
    int cells = ((c >= 0x20 && c <= 0x7F) || (c >= 0xFF61 && c <= 0xFF9F)) ? 1
                : c > 0xFFFF                                              ? 4
                                                                          : 2;
    // Ends at the first character that does not fit, even if a narrower one follows: "a中b" at
    // width 2 gives "a", because 1 + 2 exceeds 2.
    if (used + cells > width) break;
    used += cells;
  }
  return text.substr(0, i);
}

std::string Utf8ToAnsi(const std::string& utf8) { return utf8; }

std::string Base64Encode(const std::string& data) { return nbase::Base64Encode(data); }

std::string GetUuid() { return nim::Tool::GetUuid(); }

std::string GetMd5(const std::string& data) { return nim::Tool::GetMd5(data); }

std::string ThumbUrl64(const std::string& url) { return WithQuery(url, "?imageView2/0/w/64/h/64"); }
std::string ThumbUrl48(const std::string& url) { return WithQuery(url, "?imageView2/0/w/48/h/48"); }
std::string ThumbUrl40(const std::string& url) { return WithQuery(url, "?imageView2/0/w/40/h/40"); }
std::string ThumbUrl340x260(const std::string& url) {
  return WithQuery(url, "?imageView2/0/w/340/h/260");
}
std::string ThumbUrl16(const std::string& url) { return WithQuery(url, "?imageView2/0/w/16/h/16"); }

bool IsSpecialAccount(const std::string& id) {
  return std::find(kSpecialAccounts.begin(), kSpecialAccounts.end(), id) != kSpecialAccounts.end();
}
