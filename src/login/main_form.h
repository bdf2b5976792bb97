// MainForm: the lobby window the login opens. Its tabs, room lists, search and tray come with
// the lobby; for now it is the registered window with its skin, and ending it ends the program
// through the logout road.
#pragma once

#include <string>

#include "ui/window/window_ex.h"

class MainForm : public nim_comp::WindowEx {
 public:
  static constexpr wchar_t kClassName[] = L"MainForm";

  std::wstring GetWindowClassName() const override { return kClassName; }
  void OnFinalMessage(ui::WindowHandle hWnd) override;
  std::wstring GetSkinFolder() override { return L"ruzerazo"; }
  std::wstring GetSkinFile() override { return L"main_form.xml"; }
  std::wstring GetWindowId() const override { return kClassName; }
};

// Shows the lobby under `window_id`: raises it when it is open, else creates it (caption,
// system menu, sizing frame, minimise box), centres and shows it.
void ShowMainForm(const std::wstring& window_id);
