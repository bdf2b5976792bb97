// SelectMusicPlayerForm: asks for the music player's executable. Every request opens a window
// of its own with its own callback; "btn_confirm" hands the edit's text to it (unless it names
// the program itself) and closes the window. UI thread only.
#pragma once

#include <functional>
#include <string>

#include "platform/ui/controls/rich_edit.h"
#include "ui/window/window_ex.h"

class SelectMusicPlayerForm : public nim_comp::WindowEx {
 public:
  using ResultCallback = std::function<void(const std::wstring& player_path)>;

  static void ShowForm(ResultCallback callback, ui::WindowHandle parent);

  std::wstring GetWindowClassName() const override;
  std::wstring GetWindowId() const override;
  std::wstring GetSkinFolder() override;
  std::wstring GetSkinFile() override;
  void InitWindow() override;

 private:
  explicit SelectMusicPlayerForm(ResultCallback callback) : callback_(std::move(callback)) {}
  bool OnClick(ui::EventArgs* args);

  ui::RichEdit* edit_exe_path_ = nullptr;
  ResultCallback callback_;
};
