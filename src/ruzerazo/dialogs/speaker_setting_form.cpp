/*
 * Fills a list with one row per candidate and closes the window once one is picked. SetMemberList
 * wraps the caller's click callback so that the pick is handed on first and Close follows. It
 * needs the controls InitWindow looks up.
 */
#include "ruzerazo/dialogs/speaker_setting_form.h"

#include "platform/ui/core/global_manager.h"
#include "ruzerazo/dialogs/dialog_names.h"
#include "ruzerazo/session/ruzerazo_manager.h"
#include "ruzerazo/window/items/member_item.h"

namespace names = dialog_names;

std::wstring SpeakerSettingForm::GetSkinFolder() { return names::kSkinFolder; }
std::wstring SpeakerSettingForm::GetSkinFile() { return names::kSpeakerFormSkin; }

void SpeakerSettingForm::InitWindow() {
  GetRoot()->AttachBubbledEvent(ui::kEventClick, ToWeakCallback([this](ui::EventArgs* e) { return OnClick(e); }));
  member_list_ = dynamic_cast<ui::ListBox*>(FindControl(names::kGuardList));
  empty_tip_ = dynamic_cast<ui::Label*>(FindControl(names::kEmptyTip));
}

void SpeakerSettingForm::SetMemberList(const std::vector<RoomMember>& members, ui::EventCallback click,
                                       ui::EventCallback menu) {
  // Without the list nothing changes, the empty tip included.
  if (!member_list_) return;
  member_list_->RemoveAll();
  const int64_t room_id = RuzeRazoManager::GetInstance()->GetRoomId();
  for (const RoomMember& member : members) {
    auto* row = new MemberItem(room_id, kMemberItemSpeaker);
    ui::GlobalManager::FillBox(row, member_item_names::kSkin);
    row->InitControls();
    row->SetMember(member);
    // The rows end their clicks' bubbling: the picker closes here once a pick was handed on.
    row->set_row_click_callback(ToWeakCallback([this, click](ui::EventArgs* args) {
      // Worked out before the callback runs, so the answer does not depend on what the callback
      // does to the sender.
      const bool picked = args && args->pSender && args->pSender->GetName() == member_item_names::kShangmai;
      const bool handled = click ? click(args) : false;
      if (picked) Close(names::kCloseCodeDialog);
      return handled;
    }));
    // Passed on unwrapped: a menu choice does not go through the closing step above.
    row->set_row_menu_callback(menu);
    member_list_->Add(row);
  }
  if (empty_tip_) empty_tip_->SetVisible(members.empty());
}

size_t SpeakerSettingForm::row_count() const { return member_list_ ? member_list_->GetCount() : 0; }

bool SpeakerSettingForm::OnClick(ui::EventArgs* args) {
  // Covers a pick that does bubble up to the root; it closes the window without calling the click
  // callback.
  if (args && args->pSender && args->pSender->GetName() == member_item_names::kShangmai) {
    Close(names::kCloseCodeDialog);
  }
  return true;
}
