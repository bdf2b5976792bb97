/*
 * Turns a protocol key name into a Qt key, its modifiers and the text it types. Modifier prefixes
 * are taken off the front first, and what remains is looked up in a table or, failing that, read
 * as one character. The text is settled last, because it depends on the modifiers found.
 */
#include "server/key_names.h"

#include <QTest>

namespace talvo_driver {

namespace {

struct NamedKey {
  const char* name;
  Qt::Key key;
  const char* text;
};

constexpr NamedKey kNamedKeys[] = {
    {"Return", Qt::Key_Return, "\r"},   {"Enter", Qt::Key_Enter, "\r"},
    {"Escape", Qt::Key_Escape, "\x1b"}, {"Tab", Qt::Key_Tab, "\t"},
    {"Backtab", Qt::Key_Backtab, ""},   {"Backspace", Qt::Key_Backspace, "\b"},
    {"Delete", Qt::Key_Delete, ""},     {"Space", Qt::Key_Space, " "},
    {"Left", Qt::Key_Left, ""},         {"Right", Qt::Key_Right, ""},
    {"Up", Qt::Key_Up, ""},             {"Down", Qt::Key_Down, ""},
    {"Home", Qt::Key_Home, ""},         {"End", Qt::Key_End, ""},
    {"PageUp", Qt::Key_PageUp, ""},     {"PageDown", Qt::Key_PageDown, ""},
    {"F1", Qt::Key_F1, ""},             {"F2", Qt::Key_F2, ""},
    {"F4", Qt::Key_F4, ""},             {"F5", Qt::Key_F5, ""},
};

constexpr struct {
  const char* prefix;
  Qt::KeyboardModifier modifier;
} kModifiers[] = {{"Ctrl+", Qt::ControlModifier}, {"Shift+", Qt::ShiftModifier}, {"Alt+", Qt::AltModifier}};

}  // namespace

KeyStroke CharacterStroke(const QString& character) {
  KeyStroke stroke;
  stroke.text = character;
  // QTest maps only ASCII to keys; any other character keeps key 0 and is carried by its text
  // alone.
  if (character.size() == 1 && character.at(0).unicode() < 0x80) {
    stroke.key = QTest::asciiToKey(static_cast<char>(character.at(0).unicode()));
  }
  return stroke;
}

std::optional<KeyStroke> ParseKey(const QString& name) {
  QString rest = name;
  Qt::KeyboardModifiers modifiers;
  // Passes repeat until one strips nothing, so prefixes may come in any order: "Shift+Ctrl+A"
  // loses "Shift+" in the first pass and "Ctrl+" in the second.
  for (bool found = true; found;) {
    found = false;
    for (const auto& m : kModifiers) {
      // Something must follow the prefix: "Ctrl++" leaves "+", while a bare "Ctrl+" is not
      // stripped and ends as nullopt.
      if (rest.size() > qsizetype(strlen(m.prefix)) && rest.startsWith(QLatin1String(m.prefix))) {
        rest = rest.mid(qsizetype(strlen(m.prefix)));
        modifiers |= m.modifier;
        found = true;
      }
    }
  }
  std::optional<KeyStroke> stroke;
  for (const NamedKey& k : kNamedKeys) {
    if (rest == QLatin1String(k.name)) stroke = KeyStroke{k.key, {}, QString::fromLatin1(k.text)};
  }
  // Counts code points, so a character made of a surrogate pair still passes as one.
  if (!stroke && rest.toUcs4().size() == 1) stroke = CharacterStroke(rest);
  if (!stroke) return std::nullopt;
  stroke->modifiers = modifiers;
  // A control chord types nothing; a shifted letter types its capital.
  if (modifiers & (Qt::ControlModifier | Qt::AltModifier)) stroke->text.clear();
  else if (modifiers & Qt::ShiftModifier) stroke->text = stroke->text.toUpper();
  return stroke;
}

}  // namespace talvo_driver
