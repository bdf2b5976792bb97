/*
 * Turns a bubble kind into a new concrete bubble; a message is first reduced to its kind, so both
 * functions end in the same switch. The caller has to fill the skin and call SetupControls before
 * binding a message.
 */
#include "im/session/bubbles/bubble_factory.h"

#include "im/session/bubbles/bubble_rules.h"
#include "im/session/bubbles/msg_bubble_notice.h"
#include "im/session/bubbles/msg_bubble_sticker.h"
#include "im/session/bubbles/msg_bubble_text.h"
#include "im/session/bubbles/msg_bubble_unknown.h"

namespace nim_comp {

MsgBubbleItem* CreateBubbleFor(const nim::IMMessage& msg) { return CreateBubbleOfKind(BubbleKindOf(msg)); }

MsgBubbleItem* CreateBubbleOfKind(BubbleKind kind) {
  switch (kind) {
    case BubbleKind::kText:
      return new MsgBubbleText;
    case BubbleKind::kSticker:
      return new MsgBubbleSticker;
    case BubbleKind::kNotice:
      return new MsgBubbleNotice;
    case BubbleKind::kUnknown:
      return new MsgBubbleUnknown;
    case BubbleKind::kNone:
      break;
  }
  // Also reached by a number that is no kind, since MakeRowOfKind casts its argument unchecked.
  return nullptr;
}

}  // namespace nim_comp
