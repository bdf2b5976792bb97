/*
 * Normalises folder texts; both separator functions trim first, so a text of blanks comes out
 * empty.
 */
#include "app/config/path_text.h"

namespace {

constexpr wchar_t kSeparator = L'/';

bool IsTrimmed(wchar_t c) { return c <= L' '; }

}  // namespace

std::wstring TrimWString(const std::wstring& text) {
  size_t begin = 0;
  size_t end = text.size();
  while (begin < end && IsTrimmed(text[begin])) ++begin;
  while (end > begin && IsTrimmed(text[end - 1])) --end;
  return text.substr(begin, end - begin);
}

std::wstring RemoveTrailingBackslash(const std::wstring& path) {
  std::wstring trimmed = TrimWString(path);
  // Takes off one separator at most: "/a//" becomes "/a/", and "/" alone becomes empty.
  if (!trimmed.empty() && trimmed.back() == kSeparator) trimmed.pop_back();
  return trimmed;
}

std::wstring AddTrailingBackslash(const std::wstring& path) {
  std::wstring trimmed = TrimWString(path);
  // An empty text stays empty, so it never turns into the root folder.
  if (!trimmed.empty() && trimmed.back() != kSeparator) trimmed += kSeparator;
  return trimmed;
}
