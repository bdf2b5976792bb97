// session::SessionRows: the recent sessions as the lobby's list shows them, newest last message
// first, and the rows that show them. The list makes the rows in view only (hundreds of peers
// make about twenty rows); a made row shows whichever session its place holds. UI thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "im/session/p2p_extension.h"
#include "platform/nim/wrapper/nim_session.h"
#include "platform/ui/controls/row_factory.h"

namespace ui {
struct EventArgs;
}

namespace session {

class SessionItem;

// One listed session: the data shown (its unread count is the row's), the peer's names from its
// last message and the text shown for it.
struct SessionRow {
  nim::SessionData data;
  P2PPeerNames names;
  // The last message's text (empty for other kinds); a deleted last message leaves the text
  // shown before.
  std::wstring text;
};
using SessionRowList = std::vector<SessionRow>;

class SessionRows : public ui::RowFactory {
 public:
  // A system account's row asks for its unread count to go to 0.
  using ResetUnread = std::function<void(const std::string& session_id)>;
  // Every event of a made row (its deletion among them).
  using RowEvent = std::function<bool(SessionItem* row, ui::EventArgs* args)>;

  // `rows` is the list's own, read as it changes.
  SessionRows(std::shared_ptr<const SessionRowList> rows, ResetUnread reset_unread, RowEvent on_event);

  size_t GetRowCount() const override { return rows_->size(); }
  int GetRowHeight() const override;
  ui::Control* MakeRow() override;
  void FillRow(ui::Control* row, size_t index) override;

 private:
  std::shared_ptr<const SessionRowList> rows_;
  ResetUnread reset_unread_;
  RowEvent on_event_;
};

}  // namespace session
