#include "server/row_reveal.h"

#include <QPointer>
#include <QRect>
#include <QStringList>
#include <QWidget>

#include "server/ui_input.h"
#include "server/ui_inspector.h"

namespace talvo_driver {

namespace {

// A list of thousands of rows is a few thousand notches from end to end.
constexpr int kMaxNotches = 20000;

// The controls named `name` below `list` that show in its view: their centre lies in it.
// (A row's control is its widget, or what stands for it where its parent paints it.)
std::vector<QObject*> RowsInView(QObject* list, const QString& name) {
  std::vector<QObject*> rows;
  const QRect view = RectInWindow(list);
  for (QObject* c : list->findChildren<QObject*>(name)) {
    if (!IsShown(c)) continue;
    if (view.contains(RectInWindow(c).center())) rows.push_back(c);
  }
  return rows;
}

QObject* Shown(QObject* list, const QString& name, const QString& text) {
  for (QObject* row : RowsInView(list, name)) {
    if (ControlText(row) == text) return row;
  }
  return nullptr;
}

// What the view shows of those rows, to see when a notch no longer moves the list.
QStringList ViewOf(QObject* list, const QString& name) {
  QStringList view;
  const int top = RectInWindow(list).y();
  for (QObject* row : RowsInView(list, name)) {
    view << QStringLiteral("%1@%2").arg(ControlText(row)).arg(RectInWindow(row).y() - top);
  }
  return view;
}

}  // namespace

QObject* RevealRow(QObject* list, const QString& name, const QString& text, QString* error) {
  QPointer<QObject> guard = list;
  if (QObject* row = Shown(list, name, text)) return row;
  int turned = 0;
  for (const int notch : {1, -1}) {
    QStringList before = ViewOf(list, name);
    while (turned++ < kMaxNotches) {
      if (const QString failed = Wheel(list, notch); !failed.isEmpty()) {
        *error = failed;
        return nullptr;
      }
      if (!guard) {
        *error = QStringLiteral("the list went away while it was scrolled");
        return nullptr;
      }
      if (QObject* row = Shown(list, name, text)) return row;
      QStringList after = ViewOf(list, name);
      if (after == before) break;  // at this end
      before = std::move(after);
    }
  }
  *error = QStringLiteral("no \"%1\" row of \"%2\" shows \"%3\" from its top to its end")
               .arg(name, list->objectName(), text);
  return nullptr;
}

}  // namespace talvo_driver
