#include "platform/ui/system_tray.h"

#include <QCoreApplication>
#include <QIcon>
#include <QPointer>
#include <QSystemTrayIcon>
#include <QTimer>

#include <algorithm>
#include <vector>

#include "platform/ui/internal/icon_file.h"
#include "platform/ui/internal/qt_bridge.h"
#include "platform/ui/internal/tray_hooks.h"
#include "platform/ui/window/window_messages.h"

namespace ui {

namespace {

// Qt reports no notification area coming or going, so a tray that waits for one looks again
// at this pace; a panel that appears is noticed within it.
constexpr std::chrono::milliseconds kWatchInterval{2000};

// Outside tools (the test driver) find the icons among the application's children by this name.
constexpr char kTrayIconObjectName[] = "talvo_tray_icon";

// The icon of one tray and the image file it was given. The icon is a child of the Qt
// application, so outside tools see it; whichever goes first, the tray or the application, the
// icon goes with it and the other finds it gone.
struct TrayIconState {
  QPointer<QSystemTrayIcon> icon;
  std::wstring image;
  void DeleteIcon() { delete icon.data(); }
};

// Every live tray's icon state, oldest first, for ShownTrayIcons(). A namespace-scope object,
// made before main: trays held by function-local singletons (the program's tray icon) are
// destroyed at exit before it, never after.
std::vector<const TrayIconState*> live_trays;

std::vector<const TrayIconState*>& LiveTrays() { return live_trays; }

}  // namespace

struct SystemTray::Impl {
  MouseHandler on_click;
  AppearedHandler on_area_appeared;
  TrayIconState state;
  QTimer watch;
};

SystemTray::SystemTray(MouseHandler handler, AppearedHandler on_area_appeared)
    : impl_(std::make_unique<Impl>()) {
  impl_->on_click = std::move(handler);
  impl_->on_area_appeared = std::move(on_area_appeared);
  Impl* impl = impl_.get();
  QObject::connect(&impl_->watch, &QTimer::timeout, [impl] {
    if (!IsAvailable()) return;
    impl->watch.stop();
    if (impl->on_area_appeared) impl->on_area_appeared();
  });
  LiveTrays().push_back(&impl->state);
}

SystemTray::~SystemTray() {
  std::erase(LiveTrays(), &impl_->state);
  impl_->state.DeleteIcon();
}

bool SystemTray::IsAvailable() {
  internal::EnsureApplication();
  const auto& available = internal::GetTrayHooks().is_available;
  return available ? available() : QSystemTrayIcon::isSystemTrayAvailable();
}

bool SystemTray::Show(const std::wstring& icon_path, const std::wstring& tooltip) {
  if (!IsAvailable()) {
    if (!impl_->watch.isActive()) {
      const auto interval = internal::GetTrayHooks().watch_interval;
      impl_->watch.start(interval.count() > 0 ? interval : kWatchInterval);
    }
    return false;
  }
  impl_->watch.stop();
  QPointer<QSystemTrayIcon>& icon = impl_->state.icon;
  if (!icon) {
    icon = new QSystemTrayIcon(QCoreApplication::instance());
    icon->setObjectName(kTrayIconObjectName);
    Impl* impl = impl_.get();
    QObject::connect(icon.data(), &QSystemTrayIcon::activated,
                     [impl](QSystemTrayIcon::ActivationReason reason) {
                       UINT message = 0;
                       if (reason == QSystemTrayIcon::Trigger) message = WM_LBUTTONUP;
                       else if (reason == QSystemTrayIcon::DoubleClick) message = WM_LBUTTONDBLCLK;
                       else if (reason == QSystemTrayIcon::Context) message = WM_RBUTTONUP;
                       if (message && impl->on_click) impl->on_click(message);
                     });
  }
  impl_->state.image = icon_path;
  icon->setIcon(internal::IconFromFile(icon_path));
  icon->setToolTip(internal::ToQString(tooltip));
  icon->show();
  return true;
}

// The Qt icon goes at once.
void SystemTray::Hide() {
  impl_->watch.stop();
  impl_->state.DeleteIcon();
}

bool SystemTray::IsShown() const {
  return impl_->state.icon && impl_->state.icon->isVisible();
}

namespace internal {

TrayHooks& GetTrayHooks() {
  static TrayHooks hooks;
  return hooks;
}

std::vector<ShownTrayIcon> ShownTrayIcons() {
  std::vector<ShownTrayIcon> shown;
  for (const TrayIconState* tray : LiveTrays()) {
    if (tray->icon && tray->icon->isVisible()) shown.push_back({tray->icon.data(), tray->image});
  }
  return shown;
}

}  // namespace internal

}  // namespace ui
