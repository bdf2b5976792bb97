// nim_comp::MsgBubbleSticker: a sticker message (custom type 100 whose attachment is of "type"
// 3), its picture from the program's sticker folder ("res/stickers/<set>/<picture>.png").
// An attachment that names no installed set and picture (bad JSON, another type, no "data"
// object, a name with a path in it, a missing file) leaves the bubble empty and is logged;
// nothing outside the sticker folder is ever read. UI thread only.
#pragma once

#include "im/session/bubbles/msg_bubble_item.h"

namespace nim_comp {

class MsgBubbleSticker : public MsgBubbleItem {
 public:
  MsgBubbleSticker() = default;
  ~MsgBubbleSticker() override = default;

  void SetupControls(bool on_right) override;
  void BindMessage(const nim::IMMessage& msg) override;

  // The box whose background is the sticker ("" when none is shown).
  ui::Box* content_box() const { return content_; }

 private:
  void InitSticker();

  ui::Box* content_ = nullptr;
};

}  // namespace nim_comp
