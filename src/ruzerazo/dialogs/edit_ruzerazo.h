// EditRuzeRazo ("EditRuzeRazo"): the owner edits his room's title, notice, welcome message and
// password; an admin only the password. Save sends the password first, then (the owner only)
// the notice, then tells the room (tip 412), has the room side read the notice and the room
// state again, and closes. A refused step toasts and leaves everything typed. Escape does not
// close it. One at a time: ShowForm raises an open one. UI thread only; replies bound weakly.
#pragma once

#include <functional>
#include <string>

#include "platform/ui/controls/button.h"
#include "platform/ui/controls/rich_edit.h"
#include "ui/window/window_ex.h"

class EditRuzeRazo : public nim_comp::WindowEx {
 public:
  using ResultCallback = std::function<void()>;
  static constexpr wchar_t kClassName[] = L"EditRuzeRazo";

  // Raises the open window (keeping its callback) or makes one over `parent`.
  static EditRuzeRazo* ShowForm(ui::WindowHandle parent, ResultCallback callback);

  std::wstring GetWindowClassName() const override;
  std::wstring GetWindowId() const override;
  std::wstring GetSkinFolder() override;
  std::wstring GetSkinFile() override;
  void InitWindow() override;
  void OnEsc(bool& handled) override;

  bool OnClick(ui::EventArgs* args);
  bool OnTextChanged(ui::EventArgs* args);

  // Whether the window edits only the password (the user is an admin, not the owner).
  bool password_only() const { return password_only_; }

 private:
  void UpdateEnsureButton();
  void Save();
  void SavePassword();
  void OnPasswordReply(bool ok, int code, const std::string& reply);
  void SaveNotice();
  void OnNoticeReply(bool ok, int code, const std::string& reply);
  // HTTP transport thread: logs and parses a step's reply (toasting a refusal), then goes on
  // with `next` on the UI thread, or lets the user try again.
  void OnStepReply(const wchar_t* log_line, bool ok, int code, const std::string& reply, std::function<void()> next);
  // A step was refused: the user may try again.
  void SaveFailed();
  void Saved();

  ui::RichEdit* room_name_edit_ = nullptr;
  ui::RichEdit* announcement_edit_ = nullptr;
  ui::RichEdit* welcome_tip_edit_ = nullptr;
  ui::RichEdit* password_edit_ = nullptr;
  ui::Button* ensure_button_ = nullptr;
  ResultCallback result_callback_;
  bool password_only_ = false;
  bool saving_ = false;
};
