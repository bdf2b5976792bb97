#include "ruzerazo/dialogs/speaker_setting_form.h"

#include "platform/ui/core/global_manager.h"
#include "ruzerazo/dialogs/dialog_names.h"
#include "ruzerazo/session/ruzerazo_manager.h"
#include "ruzerazo/window/items/member_item.h"

namespace names = dialog_names;

std::wstring SpeakerSettingForm::GetSkinFolder() { return names::kSkinFolder; }
std::wstring SpeakerSettingForm::GetSkinFile() { return names::kSpeakerFormSkin; }

void SpeakerSettingForm::InitWindow() {
  member_list_ = dynamic_cast<ui::ListBox*>(FindControl(names::kMemberList));
  empty_tip_ = dynamic_cast<ui::Label*>(FindControl(names::kEmptyTip));
}

void SpeakerSettingForm::SetMemberList(const std::vector<RoomMember>& members, ui::EventCallback click,
                                       ui::EventCallback menu) {
  if (!member_list_) return;
  member_list_->RemoveAll();
  const int64_t room_id = RuzeRazoManager::GetInstance()->GetRoomId();
  for (const RoomMember& member : members) {
    auto* row = new MemberItem(room_id, kMemberItemSpeaker);
    ui::GlobalManager::FillBox(row, member_item_names::kSkin);
    row->InitControls();
    row->SetMember(member);
    row->set_row_click_callback(click);
    row->set_row_menu_callback(menu);
    member_list_->Add(row);
  }
  if (empty_tip_) empty_tip_->SetVisible(members.empty());
}

size_t SpeakerSettingForm::row_count() const { return member_list_ ? member_list_->GetCount() : 0; }
