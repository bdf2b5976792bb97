/*
 * Shows a red packet from its JSON data: the avatar through the base row, the memo and nickname in
 * labels of its own skin. InitControl hides the base row's top box.
 */
#include "ruzerazo/window/items/msg_item_red_packet.h"

#include "common/json/json_read.h"
#include "platform/ui/controls/label.h"
#include "ruzerazo/window/items/msg_item_names.h"

namespace item_names = msg_item_names;

void MsgItemRedPacket::InitControl() {
  MsgItemBase::InitControl();
  ui::Box* content = AddContent(new ui::Box(), item_names::kRedPacketSkin);
  memo_ = dynamic_cast<ui::Label*>(content->FindSubControl(item_names::kMemo));
  boss_name_ = dynamic_cast<ui::Label*>(content->FindSubControl(item_names::kBossName));
  if (top_box_) top_box_->SetVisible(false);
}

void MsgItemRedPacket::SetRedPacket(const Json::Value& data) {
  // Must precede LoadAvatar, which registers and requests the download under this token.
  SetSender(JsonString(data, "from_token"));
  LoadAvatar(JsonString(data, "from_avatar"));
  if (memo_) memo_->SetUTF8Text(JsonString(data, "memo"));
  if (boss_name_) boss_name_->SetUTF8Text(JsonString(data, "from_nickname"));
}
