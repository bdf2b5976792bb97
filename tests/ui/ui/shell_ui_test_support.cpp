#include "ui/ui/shell_ui_test_support.h"

#include <QCoreApplication>
#include <QTimer>

#include <filesystem>
#include <memory>

#include "app/threads.h"
#include "platform/base/message_loop.h"
#include "platform/ui/core/global_manager.h"
#include "ui/custom_control_factory.h"

namespace shell_ui_test {
namespace {

std::unique_ptr<nbase::MessageLoop>& Loop() {
  static std::unique_ptr<nbase::MessageLoop> loop;
  return loop;
}

std::string& DataDir() {
  static std::string dir;
  return dir;
}

}  // namespace

void StartUiEnvironment() {
  char tmpl[] = "/tmp/talvo_ui_shell_XXXXXX";
  DataDir() = mkdtemp(tmpl);
  setenv("XDG_DATA_HOME", DataDir().c_str(), 1);
  // The program's data folder exists once it runs (the crash filter makes it).
  std::filesystem::create_directories(DataDir() + "/ZiDedaVevu");
  ui::GlobalManager::InstallMessagePump();
  Loop() = std::make_unique<nbase::MessageLoop>(nbase::MessageLoop::Type::kUI);
  nbase::ThreadManager::RegisterThread(kThreadUI);
  const char* src = std::getenv("TALVO_SOURCE_DIR");
  ui::GlobalManager::Startup(nbase::UTF8ToWide(src ? src : ".") + L"/resources/themes/default",
                             CreateCustomControl);
}

void StopUiEnvironment() {
  for (ui::WindowHandle handle : ui::GetAllWindowHandles()) ui::DestroyWindow(handle);
  ui::GlobalManager::Shutdown();
  nbase::ThreadManager::UnregisterThread();
  Loop().reset();
  std::filesystem::remove_all(DataDir());
}

bool RunUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
  if (condition()) return true;
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  QTimer timer;
  // Quit exactly once: a second Quit would end the next run before it starts.
  QObject::connect(&timer, &QTimer::timeout, [&] {
    if (!timer.isActive()) return;
    if (condition() || std::chrono::steady_clock::now() >= deadline) {
      timer.stop();
      Loop()->Quit();
    }
  });
  timer.start(1);
  Loop()->Run();
  return condition();
}

void Flush() {
  bool done = false;
  QMetaObject::invokeMethod(qApp, [&done] { done = true; }, Qt::QueuedConnection);
  RunUntil([&done] { return done; });
}

}  // namespace shell_ui_test
