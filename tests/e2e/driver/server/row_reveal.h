// Brings a list's row into view as a user does: wheel turns over the list until a shown row
// has the text asked for. A list that makes only the rows in view has no control at all for the
// others, so such a row is reached by scrolling to it, not found among the controls. UI thread.
#pragma once

#include <QString>

class QObject;

namespace talvo_driver {

// Looks among the controls named `name` below `list` for one in the list's view whose text is
// `text`; turns the wheel over the list a notch at a time, down to its end, then up to its top,
// until one shows. Null with `error` set when none does (or the list went away meanwhile).
QObject* RevealRow(QObject* list, const QString& name, const QString& text, QString* error);

}  // namespace talvo_driver
