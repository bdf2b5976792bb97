// Loaded into the real program by the end-to-end tests (LD_PRELOAD): when a plain message box
// shows, its caption and text go to stderr as "plain box: <caption>: <text>" and its OK button
// is clicked, as a user reading it would. The program itself carries no test code for this.
#include <QAbstractButton>
#include <QCoreApplication>
#include <QEvent>
#include <QMessageBox>
#include <QMetaObject>
#include <QPointer>

#include <cstdio>

namespace {

class AnswerPlainBox : public QObject {
 public:
  using QObject::QObject;

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::Show) return false;
    auto* box = qobject_cast<QMessageBox*>(watched);
    if (!box) return false;
    std::fprintf(stderr, "plain box: %s: %s\n", qPrintable(box->windowTitle()), qPrintable(box->text()));
    std::fflush(stderr);
    QPointer<QMessageBox> shown = box;
    QMetaObject::invokeMethod(
        this,
        [shown] {
          if (!shown) return;
          if (QAbstractButton* ok = shown->button(QMessageBox::Ok)) ok->click();
        },
        Qt::QueuedConnection);
    return false;
  }
};

void InstallAnswerer() {
  QCoreApplication* app = QCoreApplication::instance();
  app->installEventFilter(new AnswerPlainBox(app));
}

}  // namespace

// Runs as the program's Qt application is made.
Q_COREAPP_STARTUP_FUNCTION(InstallAnswerer)
