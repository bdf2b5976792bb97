/*
 * Makes the rows of the lobby's session list and fills them from the data it shares with that
 * list. A row is made blank with its event handler attached, and gets a session only when FillRow
 * is called for its place.
 */
#include "im/session/session_rows.h"

#include <utility>

#include "im/session/session_constants.h"
#include "im/session/session_item.h"
#include "platform/ui/core/dpi.h"

namespace session {

SessionRows::SessionRows(std::shared_ptr<const SessionRowList> rows, ResetUnread reset_unread, RowEvent on_event)
    : rows_(std::move(rows)), reset_unread_(std::move(reset_unread)), on_event_(std::move(on_event)) {}

int SessionRows::GetRowHeight() const {
  return ui::DpiManager::GetInstance()->ScaleInt(session_names::kSessionRowHeight);
}

ui::Control* SessionRows::MakeRow() {
  SessionItem* row = SessionItem::Create(reset_unread_);
  // The closure holds its own copy of the callback and so does not reach back into this factory.
  row->AttachAllEvents([row, on_event = on_event_](ui::EventArgs* args) { return on_event ? on_event(row, args) : true; });
  return row;
}

void SessionRows::FillRow(ui::Control* row, size_t index) {
  auto* item = dynamic_cast<SessionItem*>(row);
  if (!item || index >= rows_->size()) return;
  item->InitMsg((*rows_)[index]);
}

}  // namespace session
