// MsgItemRedPacket: the message row of a red packet sent in the room: the sender's avatar and
// nickname and the packet's memo ("ruzerazo/msg_item_red_packet.xml"); no sender line.
#pragma once

#include <json/value.h>

#include "ruzerazo/window/items/msg_item_base.h"

class MsgItemRedPacket : public MsgItemBase {
 public:
  void InitControl() override;
  void SetRedPacket(const Json::Value& data);

 private:
  ui::Label* memo_ = nullptr;
  ui::Label* boss_name_ = nullptr;
};
