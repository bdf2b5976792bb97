/*
 * Shows a blind-date result as a line of up to five labels. InitControl collects the labels from
 * the skin, and SetSelectResult gives each the visibility, colour and text computed by
 * msg_row::BlindDateLabels.
 */
#include "ruzerazo/window/items/msg_item_blind_date.h"

#include "platform/ui/controls/label.h"
#include "ruzerazo/session/records/room_command_info.h"
#include "ruzerazo/window/items/msg_item_names.h"
#include "ruzerazo/window/items/msg_row_texts.h"

namespace item_names = msg_item_names;

void MsgItemBlindDate::InitControl() {
  MsgItemBase::InitControl();
  ui::Box* content = AddContent(new ui::HBox(), item_names::kBlindDateSkin);
  // The count must not exceed the size of labels_, which is also five. Index 0 holds "Label1".
  for (int i = 0; i < item_names::kBlindDateLabels; ++i) {
    labels_[i] = dynamic_cast<ui::Label*>(
        content->FindSubControl(item_names::kBlindDateLabel + std::to_wstring(i + 1)));
  }
  if (top_box_) top_box_->SetVisible(false);
}

void MsgItemBlindDate::SetSelectResult(const RoomCommandInfo& info) {
  SetSender(info.token);
  const auto looks = msg_row::BlindDateLabels(info);
  for (size_t i = 0; i < labels_.size() && i < looks.size(); ++i) {
    ui::Label* label = labels_[i];
    if (!label) continue;
    label->SetVisible(looks[i].shown);
    if (!looks[i].shown) continue;
    label->SetStateTextColor(ui::kControlStateNormal, looks[i].colour);
    // Only names are capped, at 70, so the fixed words around them are not limited here.
    if (looks[i].is_name) label->SetMaxWidth(item_names::kBlindDateNameWidth);
    label->SetText(looks[i].text);
  }
}
