// Loaded into the real program by the end-to-end tests (LD_PRELOAD): every top-level window
// that shows is reported as one line appended to the file named by TALVO_PROBE_SHOWN_FILE,
//   <pid> TAB <window class> TAB <title> TAB <text> LF
// where the class is the toolkit window's class name (a plain Qt window gives its Qt class,
// such as "QMessageBox"), and the text is a message box's text or the text of the window's
// read-only text fields, native or painted (the toolkit's message box shows its text in one); "\", TAB and LF in
// a field are written as "\\", "\t" and "\n". The program itself carries no test code for this.
#include <fcntl.h>
#include <unistd.h>

#include <QAccessible>
#include <QCoreApplication>
#include <QEvent>
#include <QMessageBox>
#include <QMetaObject>
#include <QPointer>
#include <QTextDocument>
#include <QTextEdit>
#include <QWidget>

#include <cstdlib>
#include <string>

#include "platform/ui/core/introspection.h"

namespace {

constexpr char kShownFileEnv[] = "TALVO_PROBE_SHOWN_FILE";

std::string Escaped(const QString& text) {
  std::string out;
  for (char c : text.toStdString()) {
    if (c == '\\') {
      out += "\\\\";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c == '\n') {
      out += "\\n";
    } else {
      out += c;
    }
  }
  return out;
}

// A toolkit window names its class through Qt's object model; the probe refers to no symbol of
// the program, so it loads into any Qt program (the start-up benchmark's bare window too).
QString WindowClass(QWidget* window) {
  if (window->property(ui::introspection::kWindowHandleProperty).isValid()) return window->objectName();
  return QString::fromLatin1(window->metaObject()->className());
}

// A read-only text is a read-only native edit, or a toolkit edit painting its document without
// one (the toolkit makes the native edit only once the user selects in it).
QString WindowText(QWidget* window) {
  if (auto* box = qobject_cast<QMessageBox*>(window)) return box->text();
  QStringList texts;
  // A painted text's control may own no widget: what stands for it in Qt's objects names it.
  for (QObject* object : window->findChildren<QObject*>()) {
    if (auto* edit = qobject_cast<QTextEdit*>(object)) {
      if (edit->isReadOnly()) texts << edit->toPlainText();
      continue;
    }
    const auto* painted =
        qobject_cast<QTextDocument*>(object->property(ui::introspection::kRichEditDocumentProperty).value<QObject*>());
    if (painted && !object->findChild<QTextEdit*>(QString(), Qt::FindDirectChildrenOnly)) {
      texts << painted->toPlainText();
    }
  }
  return texts.join(QLatin1Char('\n'));
}

// One write with O_APPEND: lines of several processes never mix.
void Report(QWidget* window) {
  const char* path = std::getenv(kShownFileEnv);
  if (!path || !*path) return;
  // Painted texts are found through what stands for their controls, which the toolkit makes
  // once tools look: the probe looks as an assistive tool does, from the first window it reports
  // (the program starts as it does without it).
  static bool looking = false;
  if (!looking) {
    looking = true;
    QAccessible::setActive(true);
  }
  const std::string line = std::to_string(getpid()) + "\t" + Escaped(WindowClass(window)) + "\t" +
                           Escaped(window->windowTitle()) + "\t" + Escaped(WindowText(window)) +
                           "\n";
  const int fd = open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  if (fd < 0) return;
  ssize_t written = write(fd, line.data(), line.size());
  (void)written;
  close(fd);
}

// Sees every object's events; a top-level window's show is reported on the next turn of the
// loop, once the window has finished showing and has its content.
class ReportShownWindows : public QObject {
 public:
  using QObject::QObject;

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::Show || !watched->isWidgetType()) return false;
    auto* widget = static_cast<QWidget*>(watched);
    if (!widget->isWindow()) return false;
    QPointer<QWidget> shown = widget;
    QMetaObject::invokeMethod(
        this, [shown] { if (shown && shown->isVisible()) Report(shown); }, Qt::QueuedConnection);
    return false;
  }
};

void InstallReporter() {
  QCoreApplication* app = QCoreApplication::instance();
  app->installEventFilter(new ReportShownWindows(app));
}

}  // namespace

// Runs as the program's Qt application is made.
Q_COREAPP_STARTUP_FUNCTION(InstallReporter)
