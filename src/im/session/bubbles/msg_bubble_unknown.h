// nim_comp::MsgBubbleUnknown: every message kind the conversation cannot show; its skin's
// fixed placeholder, and no menu. UI thread only.
#pragma once

#include "im/session/bubbles/msg_bubble_item.h"

namespace nim_comp {

class MsgBubbleUnknown : public MsgBubbleItem {
 public:
  MsgBubbleUnknown() = default;
  ~MsgBubbleUnknown() override = default;

  void SetupControls(bool on_right) override;
};

}  // namespace nim_comp
