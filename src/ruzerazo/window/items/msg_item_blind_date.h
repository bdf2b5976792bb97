// MsgItemBlindDate: the message row of a blind-date choice: who chose whom, or the match of
// two users ("ruzerazo/msg_item_blind_date.xml", labels "Label1".."Label5"); no sender line.
#pragma once

#include <array>

#include "ruzerazo/window/items/msg_item_base.h"

struct RoomCommandInfo;

class MsgItemBlindDate : public MsgItemBase {
 public:
  void InitControl() override;
  void SetSelectResult(const RoomCommandInfo& info);

 private:
  std::array<ui::Label*, 5> labels_{};
};
