// LoginForm: the first window of the program, built from "login/login.xml". Until the login
// flow lands it only shows its controls; closing it leaves the program the orderly way.
#pragma once

#include <string>

#include "ui/window/window_ex.h"

class LoginForm : public nim_comp::WindowEx {
 public:
  static constexpr wchar_t kClassName[] = L"LoginForm";
  static constexpr wchar_t kCaption[] = L"登录";

  std::wstring GetWindowClassName() const override { return kClassName; }
  ui::UINT GetClassStyle() const override { return ui::CS_DBLCLKS | ui::CS_HREDRAW | ui::CS_VREDRAW; }
  std::wstring GetSkinFolder() override { return L"login"; }
  std::wstring GetSkinFile() override { return L"login.xml"; }
  std::wstring GetWindowId() const override { return kClassName; }
  void InitWindow() override;
  ui::LRESULT OnClose(ui::UINT uMsg, ui::WPARAM wParam, ui::LPARAM lParam, bool& bHandled) override;
};
