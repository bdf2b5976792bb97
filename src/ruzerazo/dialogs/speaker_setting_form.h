// SpeakerSettingForm: the host's picker of a member for an empty seat. One member row (kind 6)
// per candidate; the rows' clicks and menu choices go to the room window's callbacks, which
// carry the member chosen onto a free seat; a pick closes the picker. Raised again with a new
// list, it shows that list.
// UI thread only.
#pragma once

#include <string>
#include <vector>

#include "platform/ui/controls/label.h"
#include "platform/ui/controls/list_box.h"
#include "ruzerazo/session/records/room_member.h"
#include "ui/window/window_ex.h"

class SpeakerSettingForm : public nim_comp::WindowEx {
 public:
  static constexpr wchar_t kClassName[] = L"SpeakerSettingForm";

  std::wstring GetWindowClassName() const override { return kClassName; }
  std::wstring GetWindowId() const override { return kClassName; }
  std::wstring GetSkinFolder() override;
  std::wstring GetSkinFile() override;
  void InitWindow() override;

  // Replaces the rows with one per member; `click` and `menu` get the rows' events.
  void SetMemberList(const std::vector<RoomMember>& members, ui::EventCallback click, ui::EventCallback menu);
  size_t row_count() const;

 private:
  bool OnClick(ui::EventArgs* args);

  ui::ListBox* member_list_ = nullptr;
  ui::Label* empty_tip_ = nullptr;
};
