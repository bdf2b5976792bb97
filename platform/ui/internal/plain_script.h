// Private: whether a text looks the same laid out without OpenType shaping (Qt's
// QFont::PreferNoShaping), which is most of what laying out a message row's text costs.
#pragma once

class QString;

namespace ui::internal {

// True when every character is one whose glyph neither joins nor combines with its neighbours:
// printable ASCII and Latin-1, common punctuation, CJK ideographs and punctuation, kana, Hangul
// syllables, full-width forms, line ends and tabs. A joiner, a combining mark, a variation
// selector, an emoji (outside the basic plane) or any other script answers false.
bool IsPlainScript(const QString& text);

}  // namespace ui::internal
