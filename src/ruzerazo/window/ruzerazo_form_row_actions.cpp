// What the user does with a message row: a click on its avatar or name opens the sender's user
// card; its context menu offers the card to everybody and, to the room's owner and admins, the
// sender's mute and blacklist. Rows come and go under an open menu (the all-list is trimmed),
// so the menu keeps the sender's token, never the row.
#include <string>
#include <string_view>

#include "app/log/log.h"
#include "app/log/log_secrets.h"
#include "platform/ui/controls/menu.h"
#include "ruzerazo/window/items/msg_item_base.h"
#include "ruzerazo/window/items/msg_item_names.h"
#include "ruzerazo/window/ruzerazo_form.h"
#include "ruzerazo/window/ruzerazo_form_names.h"

namespace names = room_form_names;

namespace {

constexpr wchar_t kLogRowClick[] = L"message row clicked: {0} ({1})";
constexpr wchar_t kLogRowMenuItem[] = L"message row menu: {0} for {1}";

// The row a control belongs to (the row itself or one of its controls), or null.
MsgItemBase* RowOf(ui::Control* control) {
  for (; control; control = control->GetParent()) {
    if (auto* row = dynamic_cast<MsgItemBase*>(control)) return row;
  }
  return nullptr;
}

}  // namespace

bool RuzeRazoForm::OnMsgRowClick(ui::EventArgs* args) {
  auto* row = args ? reinterpret_cast<MsgItemBase*>(args->wParam) : nullptr;
  if (!row || !args->pSender) return true;
  const std::wstring& name = args->pSender->GetName();
  if (name != msg_item_names::kAvatar && name != msg_item_names::kName) return true;
  QLOG_APP(kLogRowClick) << LoggedAccount(row->sender_token()) << name;
  // Tips and notices name nobody.
  if (!row->sender_token().empty()) QueryMemberForProfile(row->sender_token());
  return true;
}

bool RuzeRazoForm::OnMsgRowMenu(ui::EventArgs* args) {
  MsgItemBase* row = args ? RowOf(args->pSender) : nullptr;
  if (!row) return true;
  const std::string token = row->sender_token();
  // No menu about nobody, nor about oneself.
  if (token.empty() || token == my_token_) return true;
  auto* menu = new ui::CMenuWnd(GetHWND());
  if (!menu->Init(names::kMsgRowMenuSkin, ui::GetCursorPos())) return true;
  // Muting and blacklisting are the owner's and the admins'.
  const bool rights = IsOwner() || IsSelfAdmin();
  for (const wchar_t* item : {names::kMenuMute, names::kMenuShowInfo, names::kMenuSetBlack}) {
    ui::MenuElement* element = menu->FindMenuItem(item);
    if (!element) continue;
    element->SetVisible(rights || std::wstring_view(item) == names::kMenuShowInfo);
    element->AttachSelect(ToWeakCallback([this, token, command = std::wstring(item)](ui::EventArgs*) {
      OnMsgRowMenuCommand(command, token);
      return true;
    }));
  }
  menu->Show();
  return true;
}

void RuzeRazoForm::OnMsgRowMenuCommand(const std::wstring& command, const std::string& token) {
  QLOG_APP(kLogRowMenuItem) << command << LoggedAccount(token);
  if (command == names::kMenuMute) {
    MuteWords(token, false);
  } else if (command == names::kMenuShowInfo) {
    QueryMemberForProfile(token);
  } else if (command == names::kMenuSetBlack) {
    ShowInBlackDetailForm(token);
  }
}
