// EditDashangCountForm: the gift panel's other count, up to five digits. A confirmed count
// goes to the panel's callback and the dialog closes; what is not a count above 0 is said in a
// toast and the dialog stays. One at a time: asked again, the open one comes forward and keeps
// its callback. UI thread only.
#pragma once

#include <functional>
#include <string>

#include "platform/ui/controls/rich_edit.h"
#include "ui/window/window_ex.h"

class EditDashangCountForm : public nim_comp::WindowEx {
 public:
  static constexpr wchar_t kClassName[] = L"EditDashangCountForm";
  using CountCallback = std::function<void(const std::string& count)>;

  static void ShowForm(ui::WindowHandle parent, CountCallback callback);

  std::wstring GetWindowClassName() const override { return kClassName; }
  std::wstring GetWindowId() const override { return kClassName; }
  std::wstring GetSkinFolder() override;
  std::wstring GetSkinFile() override;
  void InitWindow() override;

 private:
  bool OnClick(ui::EventArgs* args);
  bool OnTextChanged(ui::EventArgs* args);
  void Confirm();

  ui::RichEdit* edit_ = nullptr;
  CountCallback count_callback_;
};
