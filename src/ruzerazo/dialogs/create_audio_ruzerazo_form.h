// CreateAudioRuzeRazoForm ("AudioRuzeRazoListForm"): the window in which a user without an open
// room of his own makes one: his avatar and nickname, the room name (prefilled from the
// account's "room_title" setting, cut to 40 cells) and one option per template the service
// offers him, closed ones disabled. Create hands the name and the chosen template to the room
// window in create mode and closes. One at a time: ShowForm raises an open one. UI thread only;
// the template reply is bound weakly.
#pragma once

#include <memory>
#include <string>

#include "login/records/room_info.h"
#include "platform/base/callback.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/controls/label.h"
#include "platform/ui/controls/rich_edit.h"
#include "platform/ui/controls/tile_box.h"
#include "ruzerazo/dialogs/room_template_config.h"
#include "ui/http/http_resource_type.h"
#include "ui/window/window_ex.h"

class CreateAudioRuzeRazoForm : public nim_comp::WindowEx {
 public:
  static constexpr wchar_t kClassName[] = L"AudioRuzeRazoListForm";

  // Brings the window to the front, making it first when none is open. The lobby passes its
  // own window and whether the user's earlier room has ended; the window keeps both.
  static CreateAudioRuzeRazoForm* ShowForm(ui::WindowHandle owner, bool room_ended);

  CreateAudioRuzeRazoForm(ui::WindowHandle owner, bool room_ended);
  ~CreateAudioRuzeRazoForm() override;

  std::wstring GetWindowClassName() const override;
  std::wstring GetWindowId() const override;
  std::wstring GetSkinFolder() override;
  std::wstring GetSkinFile() override;
  void InitWindow() override;
  void OnEsc(bool& handled) override;

  virtual bool OnClick(ui::EventArgs* args);
  virtual bool OnSelect(ui::EventArgs* args);
  virtual bool OnTextChanged(ui::EventArgs* args);

  // The template reply as the window takes it on the UI thread.
  void ShowTemplates(bool ok, int code, const std::string& reply);
  const RoomInfo& new_room() const { return new_room_; }

 private:
  void RequestTemplates();
  void OnTemplatesReply(bool ok, int code, const std::string& reply);
  void OnAvatarDownloaded(HttpResourceType type, const std::string& id, const std::wstring& path);
  void CreateRoom();

  const ui::WindowHandle owner_;
  const bool room_ended_;
  ui::Button* header_button_ = nullptr;
  ui::Label* name_label_ = nullptr;
  ui::Button* create_button_ = nullptr;
  ui::TileBox* tag_tiles_ = nullptr;
  ui::RichEdit* room_name_edit_ = nullptr;
  std::unique_ptr<RoomTemplateChoice> choice_;
  RoomInfo new_room_;
  RoomTemplateConfig template_config_;
  nbase::StdClosure avatar_unregister_;
};
