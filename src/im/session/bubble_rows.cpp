/*
 * Builds, fills and sizes the list's rows from the conversation's MessageRows. GetRowKind packs a
 * message's bubble kind and side into one number, MakeRowOfKind unpacks it to build a blank
 * bubble, and FillRow then binds a message to that bubble. EstimateRowHeight needs no bubble and
 * works from the row's data alone.
 */
#include "im/session/bubble_rows.h"

#include <algorithm>

#include "im/session/bubbles/bubble_constants.h"
#include "im/session/bubbles/bubble_factory.h"
#include "im/session/bubbles/msg_bubble_item.h"
#include "platform/ui/core/dpi.h"
#include "platform/ui/core/global_manager.h"

namespace session {

namespace {

// The estimates of a row never made, before DPI scaling: the row's padding, the avatar, a time
// label, a line of text and its width in characters, a sticker, a notice.
constexpr int kRowPadding = 12;
constexpr int kAvatar = 36;
constexpr int kTimeLabel = 26;
constexpr int kTextLine = 20;
constexpr int kTextPadding = 14;
constexpr int kCharWidth = 14;
constexpr int kSticker = 96;
constexpr int kNotice = 24;

int Scaled(int length) { return ui::DpiManager::GetInstance()->ScaleInt(length); }

}  // namespace

BubbleRows::BubbleRows(const MessageRows* rows, std::string session_id, nim::NIMSessionType type)
    : rows_(rows), session_id_(std::move(session_id)), type_(type) {}

int BubbleRows::GetRowHeight() const { return Scaled(kRowPadding + kAvatar); }

int BubbleRows::GetRowKind(size_t index) const {
  const ShownMessage& row = rows_->at(index);
  // A sticker on the right gives 2 * 2 + 1 = 5, and MakeRowOfKind gets back kind 5 / 2 = 2 and
  // side 5 % 2 = 1. Change both together.
  return static_cast<int>(row.kind) * 2 + (row.on_right ? 1 : 0);
}

ui::Control* BubbleRows::MakeRowOfKind(int kind) {
  const bool right = kind % 2 != 0;
  nim_comp::MsgBubbleItem* bubble = nim_comp::CreateBubbleOfKind(static_cast<nim_comp::BubbleKind>(kind / 2));
  if (!bubble) return nullptr;
  // The skin goes in before SetupControls, which looks the controls up by name in it.
  ui::GlobalManager::FillBox(bubble, right ? bubble_names::kBubbleRightSkin : bubble_names::kBubbleLeftSkin);
  bubble->SetupControls(right);
  bubble->SetSessionId(session_id_);
  bubble->SetSessionType(type_);
  if (right || type_ == nim::kNIMSessionTypeP2P) bubble->ShowSenderName(false, "");
  return bubble;
}

void BubbleRows::FillRow(ui::Control* row, size_t index) {
  auto* bubble = dynamic_cast<nim_comp::MsgBubbleItem*>(row);
  if (!bubble || index >= rows_->size()) return;
  const ShownMessage& shown = rows_->at(index);
  // The revision alone is not enough: a reused bubble may come from another row that has the same
  // revision number, so the client id must match too.
  if (bubble->GetShownRevision() == shown.revision &&
      bubble->GetBoundMessage().client_msg_id_ == shown.msg.client_msg_id_) {
    return;
  }
  // Binding comes first: the time label is formatted from the bound message, and binding
  // overwrites the status and hides the read mark that ShowStatus sets below.
  bubble->BindMessage(shown.msg);
  bubble->ShowTimeLabel(shown.show_time);
  if (shown.read_mark) bubble->ShowStatus(nim::kNIMMsgLogStatusReceipt);
  bubble->SetShownRevision(shown.revision);
}

int BubbleRows::EstimateRowHeight(size_t index, int width) const {
  const ShownMessage& row = rows_->at(index);
  int content = kAvatar;
  switch (row.kind) {
    case nim_comp::BubbleKind::kText: {
      // Width 620 at scale 1 gives (620 - 200) / 14 = 30 characters a line. The outer max keeps a
      // narrow list from causing a division by zero below.
      const int line_chars = std::max(1, (width / std::max(1, Scaled(1)) - bubble_names::kTextReservedWidth) / kCharWidth);
      // Counts three UTF-8 bytes as one full-width character: 300 bytes make 100 characters, so 1
      // + 100 / 30 = 4 lines and a content height of 14 + 4 * 20 = 94.
      const int lines = 1 + static_cast<int>(row.msg.content_.size() / 3) / line_chars;
      content = std::max(kAvatar, kTextPadding + lines * kTextLine);
      break;
    }
    case nim_comp::BubbleKind::kSticker:
      content = kSticker;
      break;
    case nim_comp::BubbleKind::kNotice:
      content = kNotice;
      break;
    default:
      break;
  }
  return Scaled(kRowPadding + content + (row.show_time ? kTimeLabel : 0));
}

}  // namespace session
