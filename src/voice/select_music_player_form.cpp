/*
 * Asks for the music player's path and hands it to the caller's callback. ShowForm creates a
 * window that owns itself, InitWindow fills the edit from the stored setting and routes clicks to
 * OnClick, and the confirm button closes the window and then reports the path. Closing it any
 * other way reports nothing.
 */
#include "voice/select_music_player_form.h"

#include "app/config/settings.h"
#include "platform/ui/window/window_messages.h"
#include "voice/voice_window_names.h"

namespace names = voice_window_names;

void SelectMusicPlayerForm::ShowForm(ResultCallback callback, ui::WindowHandle parent) {
  auto* form = new SelectMusicPlayerForm(std::move(callback));  // deletes itself with its window
  // A failed create has deleted the object.
  if (!form->Create(parent, names::kSelectPlayerClass, ui::UI_WNDSTYLE_DIALOG, 0, true, {})) return;
  form->CenterWindow();
  form->ShowWindowCmd(ui::SW_SHOWNORMAL);
}

std::wstring SelectMusicPlayerForm::GetWindowClassName() const { return names::kSelectPlayerClass; }
std::wstring SelectMusicPlayerForm::GetWindowId() const { return names::kSelectPlayerClass; }
std::wstring SelectMusicPlayerForm::GetSkinFolder() { return names::kSelectPlayerSkinFolder; }
std::wstring SelectMusicPlayerForm::GetSkinFile() { return names::kSelectPlayerSkin; }

void SelectMusicPlayerForm::InitWindow() {
  // One handler on the root receives the clicks bubbling up from the controls; the weak wrapper
  // keeps a late event from reaching a deleted form.
  GetRoot()->AttachBubbledEvent(ui::kEventClick, ToWeakCallback([this](ui::EventArgs* e) { return OnClick(e); }));
  edit_exe_path_ = dynamic_cast<ui::RichEdit*>(FindControl(names::kPlayerPathEdit));
  if (edit_exe_path_) edit_exe_path_->SetText(ReadUserConfig(names::kMusicPlayerPathKey));
}

bool SelectMusicPlayerForm::OnClick(ui::EventArgs* args) {
  if (!args || !args->pSender || args->pSender->GetName() != names::kConfirmButton) return true;
  const std::wstring path = edit_exe_path_ ? edit_exe_path_->GetText() : std::wstring();
  // Taken before the window goes: closing destroys this object.
  ResultCallback callback = callback_;
  Close();
  // Only locals are used after Close. The name is matched case-sensitively anywhere in the path; a
  // match drops the choice silently, while an empty path is still passed on.
  if (path.find(names::kOwnProgramName) == std::wstring::npos && callback) callback(path);
  return true;
}
