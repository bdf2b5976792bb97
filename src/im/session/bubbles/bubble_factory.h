// The bubble for a message, by BubbleKindOf: made with `new`, not yet filled from a skin; null
// for a message no bubble shows. UI thread only.
#pragma once

#include "im/session/bubbles/bubble_rules.h"
#include "im/session/bubbles/msg_bubble_item.h"

namespace nim_comp {

MsgBubbleItem* CreateBubbleFor(const nim::IMMessage& msg);
// The bubble of a kind; null for kNone.
MsgBubbleItem* CreateBubbleOfKind(BubbleKind kind);

}  // namespace nim_comp
