/*
 * Swaps the bubble skin a row was made with for the notice's own, then writes the tip's text into
 * it.
 */
#include "im/session/bubbles/msg_bubble_notice.h"

#include "platform/base/string_util.h"
#include "platform/ui/core/global_manager.h"
#include "platform/ui/core/string_table.h"

namespace nim_comp {

void MsgBubbleNotice::SetupControls(bool on_right) {
  // The old controls go first and the base lookup runs last; otherwise the base would keep
  // pointers to removed controls.
  RemoveAll();
  ui::GlobalManager::FillBox(this, bubble_names::kNoticeSkin);
  MsgBubbleItem::SetupControls(on_right);
}

void MsgBubbleNotice::BindMessage(const nim::IMMessage& msg) {
  MsgBubbleItem::BindMessage(msg);
  auto* label = dynamic_cast<ui::Label*>(FindSubControl(bubble_names::kNoticeText));
  if (!label) return;
  if (msg_.content_.empty()) {
    label->SetText(ui::MutiLanSupport::GetInstance()->GetStringViaID(bubble_names::kUnknownTextId));
  } else {
    label->SetUTF8Text(msg_.content_);
  }
}

// The base BindMessage calls this too, so binding shows no mark either.
void MsgBubbleNotice::ShowStatus(int log_status) { msg_.status_ = static_cast<nim::NIMMsgLogStatus>(log_status); }

}  // namespace nim_comp
