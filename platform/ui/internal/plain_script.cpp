#include "platform/ui/internal/plain_script.h"

#include <QString>

namespace ui::internal {

namespace {

bool IsPlainCharacter(char16_t c) {
  if (c >= 0x20 && c <= 0x7E) return true;                // ASCII
  if (c == u'\n' || c == u'\t' || c == 0x2029) return true;  // line and paragraph ends, tabs
  if (c >= 0xA0 && c <= 0xFF) return true;                 // Latin-1
  if (c >= 0x2010 && c <= 0x2027) return true;             // dashes, quotes, bullets, ellipsis
  if (c >= 0x2030 && c <= 0x205E) return true;             // per mille, primes, more punctuation
  if (c >= 0x3000 && c <= 0x3029) return true;             // CJK punctuation (not the tone marks)
  if (c >= 0x3030 && c <= 0x303F) return true;
  if (c >= 0x3041 && c <= 0x3096) return true;             // hiragana (not the combining voice marks)
  if (c >= 0x309B && c <= 0x30FF) return true;             // katakana
  if (c >= 0x3400 && c <= 0x4DBF) return true;             // CJK ideographs, extension A
  if (c >= 0x4E00 && c <= 0x9FFF) return true;             // CJK ideographs
  if (c >= 0xAC00 && c <= 0xD7A3) return true;             // Hangul syllables
  if (c >= 0xFF01 && c <= 0xFF60) return true;             // full-width forms
  if (c >= 0xFFE0 && c <= 0xFFE6) return true;             // full-width signs
  return false;
}

}  // namespace

bool IsPlainScript(const QString& text) {
  for (const QChar c : text) {
    if (!IsPlainCharacter(c.unicode())) return false;
  }
  return true;
}

}  // namespace ui::internal
