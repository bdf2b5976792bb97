// Key names of the protocol ("Return", "Ctrl+A", "x") as Qt keys with their text.
#pragma once

#include <QString>

#include <optional>

namespace talvo_driver {

struct KeyStroke {
  int key = 0;
  Qt::KeyboardModifiers modifiers;
  QString text;  // what the key types, if anything
};

// Modifiers "Ctrl+", "Shift+", "Alt+" before a named key or a single character; nullopt for
// a name it does not know.
std::optional<KeyStroke> ParseKey(const QString& name);
// The stroke that types one character (a code point, perhaps two UTF-16 units).
KeyStroke CharacterStroke(const QString& character);

}  // namespace talvo_driver
