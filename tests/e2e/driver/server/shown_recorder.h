// Remembers every toolkit window as it is first shown (class, title, handle), and the text of
// every toast, so a test can ask for them after they have closed. Installed on the
// application; UI thread only.
#pragma once

#include <QJsonArray>
#include <QObject>
#include <QSet>

namespace talvo_driver {

// The program's toast: its window class and the control that holds its text.
inline constexpr char kToastClass[] = "Toast";
inline constexpr char kToastContent[] = "content";

class ShownRecorder : public QObject {
 public:
  using QObject::QObject;

  bool eventFilter(QObject* watched, QEvent* event) override;

  const QJsonArray& shown() const { return shown_; }
  const QJsonArray& toasts() const { return toasts_; }

 private:
  QSet<qulonglong> seen_;
  QJsonArray shown_;
  QJsonArray toasts_;
};

}  // namespace talvo_driver
