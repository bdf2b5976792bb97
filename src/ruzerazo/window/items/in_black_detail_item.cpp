/*
 * Keeps one blacklist reason as the row's label, its data ID and a stored copy, and passes clicks
 * on to the callback with the row attached.
 */
#include "ruzerazo/window/items/in_black_detail_item.h"

void InBlackDetailItem::InitControl() {
  AttachBubbledEvent(ui::kEventClick, ToWeakCallback([this](ui::EventArgs* args) { return OnClick(args); }));
  reason_ = dynamic_cast<ui::Label*>(FindSubControl(in_black_item_names::kReason));
  // The row itself is the choice the window looks for.
  SetName(in_black_item_names::kChoice);
}

void InBlackDetailItem::SetReason(const std::string& reason) {
  reason_text_ = reason;
  if (reason_) reason_->SetUTF8Text(reason);
  SetUTF8DataID(reason);
}

bool InBlackDetailItem::OnClick(ui::EventArgs* args) {
  // With no event or no callback set, the click is left untouched.
  if (!args || !click_callback_) return false;
  args->wParam = reinterpret_cast<ui::WPARAM>(this);
  click_callback_(args);
  return false;
}
