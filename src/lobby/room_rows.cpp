/*
 * Holds a list's room records and fills row controls from them on request. A row is either filled
 * in full or, when it would look the same, only given the new record.
 */
#include "lobby/room_rows.h"

#include "lobby/lobby_constants.h"
#include "lobby/ruzerazo_list_item.h"
#include "platform/ui/core/dpi.h"

int RoomRows::GetRowHeight() const {
  return ui::DpiManager::GetInstance()->ScaleInt(lobby_names::kRoomRowHeight);
}

ui::Control* RoomRows::MakeRow() { return make_row_ ? make_row_() : nullptr; }

void RoomRows::FillRow(ui::Control* row, size_t index) {
  auto* item = dynamic_cast<RuzeRazoListItem*>(row);
  if (!item || index >= rooms_.size()) return;
  // A row not filled yet has an empty id, so it takes the full path below.
  const RoomInfo& room = rooms_[index];
  // A row left on its room by a new reply keeps its look; its record is still brought up to date.
  if (!item->room_id().empty() && SameLook(item->room(), room)) {
    item->KeepRoomInfo(room);
    return;
  }
  item->SetRoomInfo(room);
}

// The template and chat-room id are not drawn, but KeepRoomInfo leaves the row's own copies of
// them alone, so a change in either must count as a difference.
bool RoomRows::SameLook(const RoomInfo& a, const RoomInfo& b) {
  return a.room_id == b.room_id && a.room_title == b.room_title && a.room_tag == b.room_tag &&
         a.room_no == b.room_no && a.online_user_count == b.online_user_count && a.password == b.password &&
         a.user_model.avatar == b.user_model.avatar && a.user_model.user_token == b.user_model.user_token &&
         a.templet == b.templet && a.chat_room_id == b.chat_room_id;
}
