/*
 * Builds a list row whose control name is the member's token, so it stays identifiable when two
 * members share a nickname.
 */
#include "ruzerazo/window/widgets/member_name_row.h"

#include "platform/base/string_util.h"
#include "platform/ui/controls/label.h"

ui::Control* NewMemberNameRow(const RoomMember& member) {
  auto* row = new ui::Label();
  row->SetName(nbase::UTF8ToWide(member.token));
  row->SetUTF8Text(member.nickname.empty() ? member.token : member.nickname);
  row->SetClass(L"online_row");
  return row;
}
