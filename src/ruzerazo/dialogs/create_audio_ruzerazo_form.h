// CreateAudioRuzeRazoForm ("AudioRuzeRazoListForm"): the window in which a user without an open
// room of his own makes one. One at a time: ShowForm raises an open one. The room name, the
// template choice and the create road come with the room dialogs; here it shows the user and
// closes. UI thread only.
#pragma once

#include <string>

#include "ui/window/window_ex.h"

class CreateAudioRuzeRazoForm : public nim_comp::WindowEx {
 public:
  static constexpr wchar_t kClassName[] = L"AudioRuzeRazoListForm";

  // Brings the window to the front, making it first when none is open. The lobby passes its
  // own window and whether the user's earlier room has ended; the window keeps both.
  static CreateAudioRuzeRazoForm* ShowForm(ui::WindowHandle owner, bool room_ended);

  CreateAudioRuzeRazoForm(ui::WindowHandle owner, bool room_ended);

  std::wstring GetWindowClassName() const override;
  std::wstring GetWindowId() const override;
  std::wstring GetSkinFolder() override;
  std::wstring GetSkinFile() override;
  void InitWindow() override;

 private:
  bool OnClick(ui::EventArgs* args);

  const ui::WindowHandle owner_;
  const bool room_ended_;
};
