// nim_comp::MsgBubbleNotice: a tip of the conversation (type 10, such as the notice that the
// peer refused a message) shown as a notice: its text centred in grey across the row, without
// avatar, marks or menu, whichever bubble skin the row was filled from. A notice shows no
// status mark; ShowStatus only keeps the status. UI thread only.
#pragma once

#include "im/session/bubbles/msg_bubble_item.h"

namespace nim_comp {

class MsgBubbleNotice : public MsgBubbleItem {
 public:
  MsgBubbleNotice() = default;
  ~MsgBubbleNotice() override = default;

  // The row becomes the notice of "session/notice.xml".
  void SetupControls(bool on_right) override;
  void BindMessage(const nim::IMMessage& msg) override;
  void ShowStatus(int log_status) override;
};

}  // namespace nim_comp
