#include "platform/ui/system_tray.h"

#include <QIcon>
#include <QSystemTrayIcon>

#include "platform/ui/internal/qt_bridge.h"
#include "platform/ui/window/window_messages.h"

namespace ui {

struct SystemTray::Impl {
  MouseHandler handler;
  std::unique_ptr<QSystemTrayIcon> icon;
};

SystemTray::SystemTray(MouseHandler handler) : impl_(std::make_unique<Impl>()) {
  impl_->handler = std::move(handler);
}

SystemTray::~SystemTray() = default;

bool SystemTray::IsAvailable() {
  internal::EnsureApplication();
  return QSystemTrayIcon::isSystemTrayAvailable();
}

bool SystemTray::Show(const std::wstring& icon_path, const std::wstring& tooltip) {
  if (!IsAvailable()) return false;
  if (!impl_->icon) {
    impl_->icon = std::make_unique<QSystemTrayIcon>();
    Impl* impl = impl_.get();
    QObject::connect(impl_->icon.get(), &QSystemTrayIcon::activated,
                     [impl](QSystemTrayIcon::ActivationReason reason) {
                       UINT message = 0;
                       if (reason == QSystemTrayIcon::Trigger) message = WM_LBUTTONUP;
                       else if (reason == QSystemTrayIcon::DoubleClick) message = WM_LBUTTONDBLCLK;
                       else if (reason == QSystemTrayIcon::Context) message = WM_RBUTTONUP;
                       if (message && impl->handler) impl->handler(message);
                     });
  }
  impl_->icon->setIcon(QIcon(internal::ToQString(icon_path)));
  impl_->icon->setToolTip(internal::ToQString(tooltip));
  impl_->icon->show();
  return true;
}

// The Qt icon is let go at once, so none outlives the Qt application at exit.
void SystemTray::Hide() { impl_->icon.reset(); }

bool SystemTray::IsShown() const { return impl_->icon && impl_->icon->isVisible(); }

}  // namespace ui
