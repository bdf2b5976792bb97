// RuzeRazoPwdForm ("HousePwdSet"): asks for a room's 4-digit password before the lobby enters
// the room. It compares locally; only the right password reaches the result callback (0), posted
// to the UI thread after the window closed. Cancel, close and Escape report nothing. The lobby
// finds an open one in the window registry and aims it at another room (password and callback).
// UI thread only.
#pragma once

#include <functional>
#include <string>

#include "platform/ui/controls/button.h"
#include "platform/ui/controls/label.h"
#include "platform/ui/controls/rich_edit.h"
#include "ui/window/window_ex.h"

enum CheckResult { kCheckPassed = 0 };

class RuzeRazoPwdForm : public nim_comp::WindowEx {
 public:
  using ResultCallback = std::function<void(int result)>;
  static constexpr wchar_t kClassName[] = L"HousePwdSet";
  // The password window's mode in which it checks a password (the room edit sets one).
  static constexpr int kModeCheck = 2;

  explicit RuzeRazoPwdForm(ResultCallback callback);

  std::wstring GetWindowClassName() const override;
  std::wstring GetWindowId() const override;
  std::wstring GetSkinFolder() override;
  std::wstring GetSkinFile() override;
  ui::UINT GetClassStyle() const override;
  void InitWindow() override;
  void OnEsc(bool& handled) override;

  // Aims the window at a room: the password to check and what a match reports to.
  void SetExpectedPassword(const std::string& password) { expected_password_ = password; }
  void SetResultCallback(ResultCallback callback) { result_callback_ = std::move(callback); }
  int mode() const { return mode_; }

 private:
  bool OnClick(ui::EventArgs* args);
  bool OnTextChanged(ui::EventArgs* args);
  void Confirm();
  void ShowHint(const std::wstring& text);

  ui::RichEdit* password_edit_ = nullptr;
  ui::Button* confirm_button_ = nullptr;
  ui::Label* hint_label_ = nullptr;
  std::string expected_password_;
  ResultCallback result_callback_;
  int mode_ = kModeCheck;
};
