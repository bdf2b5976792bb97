/*
 * Shows a modal Qt message box and tells whether the current platform could display one.
 */
#include "platform/ui/plain_message_box.h"

#include <QGuiApplication>
#include <QMessageBox>

#include "platform/ui/internal/qt_bridge.h"

namespace ui {

void ShowPlainMessageBox(const std::wstring& text, const std::wstring& caption) {
  internal::EnsureApplication();
  QMessageBox box(QMessageBox::NoIcon, internal::ToQString(caption), internal::ToQString(text),
                  QMessageBox::Ok);
  box.exec();
}

bool CanShowPlainMessageBox() {
  // The platform name is known only once the application object exists, so it must be ensured
  // first.
  internal::EnsureApplication();
  const QString platform = QGuiApplication::platformName();
  return platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
}

}  // namespace ui
