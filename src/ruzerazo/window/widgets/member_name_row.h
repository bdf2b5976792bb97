// A plain row of a member list (online members, wait lists): the member's nickname, or his
// token when he has none, in a row named by his token.
#pragma once

#include "platform/ui/core/control.h"
#include "ruzerazo/session/records/room_member.h"

// A new row; the list it is added to owns it.
ui::Control* NewMemberNameRow(const RoomMember& member);
