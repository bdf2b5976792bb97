// Shared pieces of the toolkit tests: where the test skins are, and a window built from one.
#pragma once

#include <string>

#include "platform/base/string_util.h"
#include "platform/ui/ui.h"
#include "source_dir.h"

namespace ui_test {

// Absolute folder of the test skins.
inline std::wstring SkinsDir() {
  return nbase::UTF8ToWide(talvo_test::SourceDir() + "/tests/ui/platform/ui/skins");
}
inline std::wstring ThemeDir() { return nbase::UTF8ToWide(talvo_test::ThemeDir()); }

// A window from a test skin that counts its hooks; it deletes itself like every window.
class TestWindow : public ui::WindowImplBase {
 public:
  struct Record {
    int init_calls = 0;
    int close_calls = 0;
    ui::WPARAM close_code = 999;
    int destroy_calls = 0;
    int final_calls = 0;
    bool deleted = false;
    bool swallow_close = false;
  };

  TestWindow(std::wstring folder, std::wstring file, Record* record)
      : folder_(std::move(folder)), file_(std::move(file)), record_(record) {}
  ~TestWindow() override { record_->deleted = true; }

  std::wstring GetWindowClassName() const override { return L"TestWindow"; }
  std::wstring GetSkinFolder() override { return folder_; }
  std::wstring GetSkinFile() override { return file_; }
  void InitWindow() override { ++record_->init_calls; }
  ui::LRESULT OnClose(ui::UINT, ui::WPARAM wParam, ui::LPARAM, bool& bHandled) override {
    ++record_->close_calls;
    record_->close_code = wParam;
    bHandled = record_->swallow_close;
    return 0;
  }
  ui::LRESULT OnDestroy(ui::UINT, ui::WPARAM, ui::LPARAM, bool& bHandled) override {
    ++record_->destroy_calls;
    bHandled = false;
    return 0;
  }
  void OnFinalMessage(ui::WindowHandle hWnd) override {
    ++record_->final_calls;
    ui::WindowImplBase::OnFinalMessage(hWnd);
  }

 private:
  std::wstring folder_;
  std::wstring file_;
  Record* record_;
};

// Creates and lays out a window from skins/basic/<file>; the caller closes it.
inline TestWindow* OpenBasicWindow(const std::wstring& file, TestWindow::Record* record) {
  auto* window = new TestWindow(SkinsDir() + L"/basic", file, record);
  if (!window->Create(0, L"test", ui::UI_WNDSTYLE_DIALOG, 0)) return nullptr;
  window->ShowWindow(true, false);
  window->ArrangeNow();
  return window;
}

}  // namespace ui_test
