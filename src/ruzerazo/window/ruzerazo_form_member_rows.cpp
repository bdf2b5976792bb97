// The member rows of the room window's online list and wait lists: how they are made, and what
// their buttons and menu do (carry onto a seat, accept, refuse, kick, the user card, add to the
// host list). The rows are MemberItem rows named after their member's token.
#include <string>

#include "platform/base/string_util.h"
#include "platform/ui/core/global_manager.h"
#include "ruzerazo/session/ruzerazo_manager.h"
#include "ruzerazo/window/items/member_item.h"
#include "ruzerazo/window/ruzerazo_form.h"
#include "ruzerazo/window/ruzerazo_form_names.h"

namespace names = room_form_names;
namespace row_names = member_item_names;

// The row is returned unplaced: the caller puts it into a list. The online list's row factory
// passes an empty RoomMember, so a row must cope with having no member yet.
MemberItem* RuzeRazoForm::NewMemberRow(const RoomMember& member, int kind) {
  auto* row = new MemberItem(RuzeRazoManager::GetInstance()->GetRoomId(), kind);
  ui::GlobalManager::FillBox(row, row_names::kSkin);
  row->InitControls();
  row->SetMember(member);
  if (kind == kMemberItemWait) {
    // A wait row gets no menu callback, so the add-to-host entry is reached from the other kinds
    // only.
    row->set_row_click_callback(ToWeakCallback([this](ui::EventArgs* args) { return OnWaitRowClick(args); }));
  } else {
    row->set_row_click_callback(ToWeakCallback([this](ui::EventArgs* args) { return OnMemberRowClick(args); }));
    row->set_row_menu_callback(ToWeakCallback([this](ui::EventArgs* args) { return OnMemberRowMenu(args); }));
  }
  return row;
}

bool RuzeRazoForm::OnMemberRowClick(ui::EventArgs* args) {
  // The row travels as a bare pointer in wParam and the cast is unchecked, so only events raised
  // by a MemberItem may be routed here.
  auto* row = args ? reinterpret_cast<MemberItem*>(args->wParam) : nullptr;
  if (!row || !args->pSender) return false;
  const std::wstring& item = args->pSender->GetName();
  if (item == row_names::kShangmai) {
    OnAccept(row->GetMember(), false);
    // Hidden at once, without waiting for the accept's reply.
    args->pSender->SetVisible(false);
  } else if (item == row_names::kKickOut) {
    KickOut(row->GetUserToken(), true, names::kKickReason);
  } else if (item == row_names::kAvatar) {
    QueryMemberForProfile(row->GetUserToken());
  }
  return true;
}

bool RuzeRazoForm::OnMemberRowMenu(ui::EventArgs* args) {
  auto* row = args ? reinterpret_cast<MemberItem*>(args->wParam) : nullptr;
  if (!row || !args->pSender) return false;
  if (args->pSender->GetName() == row_names::kSetHost) RequestAddHost(row->GetUserToken());
  return true;
}

// The same button names act differently here: accept passes true instead of false, and the
// kick-out button only rejects the speak request; the member stays in the room.
bool RuzeRazoForm::OnWaitRowClick(ui::EventArgs* args) {
  auto* row = args ? reinterpret_cast<MemberItem*>(args->wParam) : nullptr;
  if (!row || !args->pSender) return false;
  const std::wstring& item = args->pSender->GetName();
  if (item == row_names::kShangmai) {
    OnAccept(row->GetMember(), true);
  } else if (item == row_names::kKickOut) {
    SendSpeakReject(row->GetUserToken());
  }
  return true;
}

// True only when somebody was removed; an empty or unlisted token skips WaitListsChanged.
bool RuzeRazoForm::RemoveFromWaitList(const std::string& token) {
  if (token.empty() || !wait_lists_.Remove(token)) return false;
  WaitListsChanged();
  return true;
}

void RuzeRazoForm::RefreshMemberRowButtons() {
  const bool host = IsSelfHost();
  // Called with the role unchanged, this walks no rows.
  if (host == rows_drawn_as_host_) return;
  rows_drawn_as_host_ = host;
  for (ui::ListBox* list : {online_list_, wait_list_, wait_list1_, wait_list2_}) {
    if (!list) continue;
    for (size_t i = 0; i < list->GetCount(); ++i) {
      // Items that are not MemberItem rows yield null from the cast and are skipped.
      if (auto* row = dynamic_cast<MemberItem*>(list->GetItemAt(i))) row->UpdateButtons();
    }
  }
}
