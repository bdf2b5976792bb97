// SessionBox: the history, a page at a time above what is shown.
#include "app/log/log.h"
#include "app/log/log_secrets.h"
#include "im/session/session_box.h"
#include "im/session/session_constants.h"
#include "im/session/talk_callback.h"
#include "platform/nim/wrapper/nim_msglog.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/controls/list_box.h"
#include "platform/ui/core/global_manager.h"
#include "platform/ui/core/string_table.h"
#include "platform/ui/window/window.h"

namespace session {

namespace names = session_names;

void SessionBox::InvokeShowMsgs(bool first_page) { StartQuery(first_page, false); }

void SessionBox::QueryOneMoreMsg() { StartQuery(false, true); }

void SessionBox::StartQuery(bool first_page, bool one_more) {
  const int64_t anchor = state_.StartQuery(first_page, one_more);
  QLOG_APP(names::kLogQueryBegin) << MaskAccount(peer_.id) << static_cast<int>(type_) << anchor;
  const bool started = nim::MsgLog::QueryMsgAsync(peer_.id, type_, one_more ? 1 : kHistoryPageSize, anchor,
                                                  &TalkCallback::OnQueryMsgCallback);
  // Without the SDK the reply never comes: answer the wait as a failed query.
  if (!started) ShowMsgs({}, 0);
}

void SessionBox::ShowMsgs(const std::vector<nim::IMMessage>& msgs, int code) {
  const PageOutcome outcome = state_.OnPage(msgs, code);
  if (!msg_list_) return;
  size_t shown = 0;
  if (!outcome.failed) {
    const std::vector<bool> labels = PageTimeLabels(msgs);
    for (std::size_t i = 0; i < msgs.size(); ++i) shown += ShowMsg(msgs[i], true, labels[i]) ? 1 : 0;
    msg_list_->RowsInserted(0, shown);
  }
  if (!outcome.one_more || outcome.failed) ShowLoadMoreCell(outcome.cell);
  if (outcome.first) {
    msg_list_->ScrollToEnd();
    SendReceiptIfNeeded(false);
  } else {
    // The list keeps the messages in view where they were as the page goes in above them; the
    // newest of the page then peeks in at the top.
    if (ui::Window* window = GetWindow()) window->ArrangeNow();
    msg_list_->SetScrollPosY(msg_list_->GetScrollPos().cy - names::kLoadMoreScrollPx);
  }
  // No newer bubble has the mark: it can only be among this page's.
  if (type_ == nim::kNIMSessionTypeP2P && !read_mark_found_) ShowReadMark(outcome.first ? SIZE_MAX : shown);
  if (outcome.query_one_more) QueryOneMoreMsg();
}

void SessionBox::ShowLoadMoreCell(LoadMoreState state) {
  if (!msg_list_) return;
  if (load_more_cell_) msg_list_->Remove(load_more_cell_);
  auto* cell = new ui::ListContainerElement;
  load_more_cell_ = cell;
  ui::GlobalManager::FillBox(cell, names::kMoreMsgSkin);
  msg_list_->AddAt(cell, 0);
  cell->SetName(names::kCellLoadMore);
  auto* button = dynamic_cast<ui::Button*>(cell->FindSubControl(names::kBtnLoadMore));
  if (!button) return;
  if (state == LoadMoreState::kAllShown) {
    button->SetText(ui::MutiLanSupport::GetInstance()->GetStringViaID(names::kAllMsgsShown));
    button->SetEnabled(false);
  } else if (state == LoadMoreState::kRetry) {
    button->SetText(ui::MutiLanSupport::GetInstance()->GetStringViaID(names::kLoadMoreFailed));
  }
}

}  // namespace session
