// Loaded into the real program by the end-to-end tests (LD_PRELOAD): once the login window is
// shown, it is closed the way the desktop closes a window whose close box the user clicked.
// The program itself carries no test code for this.
#include <QCoreApplication>
#include <QEvent>
#include <QMetaObject>
#include <QPointer>
#include <QWidget>
#include <QWindow>

namespace {

constexpr char kLoginCaption[] = "登录";

// Watches every object's events; the first time the login window is shown, its close is
// queued, so the window finishes showing first.
class CloseLoginWhenShown : public QObject {
 public:
  using QObject::QObject;

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (done_ || event->type() != QEvent::Show || !watched->isWidgetType()) return false;
    auto* widget = static_cast<QWidget*>(watched);
    if (!widget->isWindow() || widget->windowTitle() != QString::fromUtf8(kLoginCaption)) return false;
    done_ = true;
    QPointer<QWidget> login = widget;
    QMetaObject::invokeMethod(
        this,
        [login] {
          // Through the window system's close, as the desktop reports it.
          if (login && login->windowHandle()) login->windowHandle()->close();
        },
        Qt::QueuedConnection);
    return false;
  }

 private:
  bool done_ = false;
};

void InstallCloser() {
  QCoreApplication* app = QCoreApplication::instance();
  app->installEventFilter(new CloseLoginWhenShown(app));
}

}  // namespace

// Runs as the program's Qt application is made.
Q_COREAPP_STARTUP_FUNCTION(InstallCloser)
