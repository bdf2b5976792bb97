// Shared pieces of the shell's window tests: the UI thread's loop, a waiting helper and a
// registered test window.
#pragma once

#include <chrono>
#include <functional>
#include <string>

#include "platform/base/string_util.h"
#include "platform/ui/window/window.h"
#include "source_dir.h"
#include "ui/window/window_ex.h"

namespace shell_ui_test {

// Starts the toolkit with the program's theme and factory, on a UI loop registered as
// kThreadUI; settings go to a fresh data folder. Call once from main().
void StartUiEnvironment();
void StopUiEnvironment();

// Runs the UI loop (its tasks and Qt's events) until `condition` holds or `timeout` passes.
bool RunUntil(const std::function<bool()>& condition,
              std::chrono::milliseconds timeout = std::chrono::seconds(5));

inline std::wstring SkinsDir() {
  return nbase::UTF8ToWide(talvo_test::SourceDir() + "/tests/ui/ui/skins");
}

// Runs what the UI loop has queued so far (Qt's posted events come in order, so a close
// posted before this call has been handled when it returns).
void Flush();

// The newest live window of class T (boxes and toasts are not in the registry).
template <typename T>
T* FindNewestWindow() {
  auto handles = ui::GetAllWindowHandles();
  for (auto it = handles.rbegin(); it != handles.rend(); ++it) {
    if (auto* w = dynamic_cast<T*>(ui::Window::FromHandle(*it))) return w;
  }
  return nullptr;
}

// A registered window of a class and id chosen by the test; reports its own deletion.
class TestWindowEx : public nim_comp::WindowEx {
 public:
  static constexpr wchar_t kClassName[] = L"TestWindowEx";

  TestWindowEx() = default;
  TestWindowEx(std::wstring class_name, std::wstring id, bool* deleted = nullptr)
      : class_name_(std::move(class_name)), id_(std::move(id)), deleted_(deleted) {}
  ~TestWindowEx() override {
    if (deleted_) *deleted_ = true;
  }

  std::wstring GetWindowClassName() const override { return class_name_; }
  std::wstring GetWindowId() const override { return id_; }
  std::wstring GetSkinFolder() override { return SkinsDir(); }
  std::wstring GetSkinFile() override { return skin_file; }
  void OnEsc(bool& handled) override { handled = keep_on_escape; }

  bool keep_on_escape = false;
  std::wstring skin_file = L"plain_window.xml";

 private:
  std::wstring class_name_ = kClassName;
  std::wstring id_ = kClassName;
  bool* deleted_ = nullptr;
};

// Creates and shows a TestWindowEx; null when the registry refused it (then it is deleted).
inline TestWindowEx* OpenTestWindow(const std::wstring& class_name, const std::wstring& id,
                                    bool* deleted = nullptr) {
  auto* w = new TestWindowEx(class_name, id, deleted);
  if (!w->Create(0, L"test", ui::UI_WNDSTYLE_DIALOG, 0)) return nullptr;
  w->ShowWindow(true, false);
  w->ArrangeNow();
  return w;
}

}  // namespace shell_ui_test
