/*
 * Supplies the online list with a row height, empty rows and their content, reading the member at
 * each index from the shared OnlineMembers.
 */
#include "ruzerazo/window/items/online_member_rows.h"

#include "platform/ui/core/dpi.h"
#include "ruzerazo/window/items/member_item.h"

int OnlineMemberRows::GetRowHeight() const {
  return ui::DpiManager::GetInstance()->ScaleInt(member_item_names::kRowHeight);
}

ui::Control* OnlineMemberRows::MakeRow() { return make_row_ ? make_row_() : nullptr; }

void OnlineMemberRows::FillRow(ui::Control* row, size_t index) {
  auto* item = dynamic_cast<MemberItem*>(row);
  if (!item || index >= members_.size()) return;
  const RoomMember& member = members_.members()[index];
  // A row with an empty token, or one reused for another member, gets the whole record.
  if (!item->GetUserToken().empty() && SameLook(item->GetMember(), member)) {
    item->UpdateRoleMarks();
    return;
  }
  item->SetMember(member);
}

// A field the row draws but this leaves out would stay stale after a change.
bool OnlineMemberRows::SameLook(const RoomMember& a, const RoomMember& b) {
  return a.token == b.token && a.nickname == b.nickname && a.avatar == b.avatar && a.birthday == b.birthday &&
         a.gender == b.gender && a.age == b.age && a.diamond_vip_level_v2 == b.diamond_vip_level_v2 &&
         a.god_icons == b.god_icons;
}
