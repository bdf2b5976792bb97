#include "ui/ui/shell_ui_test_support.h"

#include <QCoreApplication>
#include <QTimer>

#include <filesystem>
#include <memory>

#include "app/threads.h"
#include "platform/base/message_loop.h"
#include "platform/nim/wrapper/nim_http.h"
#include "platform/ui/core/global_manager.h"
#include "scoped_env.h"
#include "scoped_temp_dir.h"
#include "source_dir.h"
#include "ui/custom_control_factory.h"

namespace shell_ui_test {
namespace {

// Settings go to a fresh data folder; the UI loop is Qt's, on the process's first thread,
// because the toolkit's widgets live there.
struct UiEnvironment {
  ScopedTempDir data_dir;
  ScopedEnv data_home{"XDG_DATA_HOME", data_dir.path().c_str()};
  nbase::MessageLoop loop{nbase::MessageLoop::Type::kUI};
};

std::unique_ptr<UiEnvironment>& Environment() {
  static std::unique_ptr<UiEnvironment> environment;
  return environment;
}

}  // namespace

void StartUiEnvironment() {
  ui::GlobalManager::InstallMessagePump();
  Environment() = std::make_unique<UiEnvironment>();
  // The program's data folder exists once it runs (the crash filter makes it).
  std::filesystem::create_directories(Environment()->data_dir.path() + "ZiDedaVevu");
  nbase::ThreadManager::RegisterThread(kThreadUI);
  ui::GlobalManager::Startup(nbase::UTF8ToWide(talvo_test::ThemeDir()), CreateCustomControl);
}

void StopUiEnvironment() {
  // Downloads still on their way end now, as at the program's shut-down, while their
  // completions can still be taken.
  nim_http::Uninit();
  for (ui::WindowHandle handle : ui::GetAllWindowHandles()) ui::DestroyWindow(handle);
  ui::GlobalManager::Shutdown();
  nbase::ThreadManager::UnregisterThread();
  Environment().reset();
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
      Environment()->loop.Quit();
    }
  });
  timer.start(1);
  Environment()->loop.Run();
  return condition();
}

void Flush() {
  bool done = false;
  QMetaObject::invokeMethod(qApp, [&done] { done = true; }, Qt::QueuedConnection);
  RunUntil([&done] { return done; });
}

}  // namespace shell_ui_test
