/*
 * Shortens over-long text; the dots are extra, so a limit of 5 can give 8 units.
 */
#include "login/context/ellipsize_text.h"

#include "platform/base/string_util.h"

std::wstring EllipsizeText(const std::wstring& text, size_t limit) {
  if (nbase::Utf16Length(text) <= limit) return text;
  return nbase::TruncateUtf16(text, limit) + L"...";
}
