// nim_comp::Toast: a self-closing notice with one text, topmost, centred over its owner or
// on the screen. Not in the window registry. UI thread only; other threads use PostToast.
#pragma once

#include <string>

#include "platform/ui/window/window_impl_base.h"

#include "platform/ui/controls/button.h"
#include "platform/ui/controls/rich_edit.h"

namespace nim_comp {

class Toast : public ui::WindowImplBase {
 public:
  static constexpr wchar_t kClassName[] = L"Toast";

  // Shows `content` for `duration` ms (0 or less: until the user closes it) over `owner`
  // (0 for none). An empty text still shows an empty toast.
  static void ShowToast(const std::wstring& content, int duration, ui::WindowHandle owner = 0);

  std::wstring GetWindowClassName() const override { return kClassName; }
  std::wstring GetSkinFolder() override { return L"Toast"; }
  std::wstring GetSkinFile() override { return L"Toast.xml"; }
  ui::LRESULT HandleMessage(ui::UINT uMsg, ui::WPARAM wParam, ui::LPARAM lParam) override;
  void InitWindow() override;

  void SetContent(const std::wstring& content);
  // Closes the toast after `duration` ms, unless it is gone by then.
  void SetDuration(int duration);

 private:
  bool OnClicked(ui::EventArgs* msg);

  ui::RichEdit* content_ = nullptr;
  ui::Button* close_btn_ = nullptr;
};

}  // namespace nim_comp
