/*
 * Fetches one list of room members, shows it as rows, and takes a row away after the service has
 * accepted the removal. InitWindow looks up the controls and starts Reload, whose reply becomes
 * records that a UI-thread task hands to ShowMembers. A click arrives in OnRowClick, which either
 * sends the removal request, ending in RemoveRow, or passes the token to OnRowChosen. The token
 * ties these steps together: it identifies the member in the request and the row to delete.
 */
#include "ruzerazo/dialogs/member_list_form.h"

#include "api/reply_parser.h"
#include "app/log/log.h"
#include "app/log/log_secrets.h"
#include "app/threads.h"
#include "platform/base/string_util.h"
#include "platform/ui/core/global_manager.h"
#include "ruzerazo/dialogs/dialog_names.h"
#include "ruzerazo/session/room_member_readers.h"
#include "ruzerazo/session/ruzerazo_manager.h"
#include "ruzerazo/window/items/member_item.h"

namespace names = dialog_names;

namespace {
constexpr wchar_t kLogListReply[] = L"{0} ret = {1} response_code = {2} reply = {3}";
}  // namespace

MemberListForm::MemberListForm(std::string room_id, ListKind kind)
    : room_id_(std::move(room_id)), kind_(std::move(kind)) {}

std::wstring MemberListForm::GetSkinFolder() { return names::kSkinFolder; }
std::wstring MemberListForm::GetSkinFile() { return names::kMemberListFormSkin; }

void MemberListForm::InitWindow() {
  member_list_ = dynamic_cast<ui::ListBox*>(FindControl(names::kMemberList));
  empty_tip_ = dynamic_cast<ui::Label*>(FindControl(names::kEmptyTip));
  if (auto* title = dynamic_cast<ui::Label*>(FindControl(names::kListTitle))) title->SetText(kind_.title);
  SetCaptionText(kind_.title);
  Reload();
}

void MemberListForm::Reload() {
  // Calling an empty std::function would throw, so a kind without a fetch leaves the list as it
  // is.
  if (!kind_.fetch) return;
  kind_.fetch(room_id_, ToWeakCallback([this](bool ok, int code, const std::string& reply) {
    QLOG_APP(kLogListReply) << kind_.log_name << ok << code << MaskSecretsForLog(reply);
    Json::Value result;
    std::string mcode;
    std::string msg;
    if (!ParseReply(ok, reply, result, true, mcode, msg)) return;
    std::vector<RoomMember> members;
    // An accepted reply whose result is no array yields no members, so the rows are cleared and
    // the empty tip shows; a refused one has already returned and changes nothing.
    if (result.isArray()) {
      for (const Json::Value& user : result) {
        RoomMember member = RoomMemberFromUser(user);
        // Clicks and removals go by token, so a user without one gets no row.
        if (!member.token.empty()) members.push_back(std::move(member));
      }
    }
    PostTask(kThreadUI, ToWeakCallback([this, members] { ShowMembers(members); }));
  }));
}

void MemberListForm::ShowMembers(const std::vector<RoomMember>& members) {
  if (!member_list_) return;
  member_list_->RemoveAll();
  const int64_t room_id = RuzeRazoManager::GetInstance()->GetRoomId();
  for (const RoomMember& member : members) {
    auto* row = new MemberItem(room_id, kind_.row_kind);
    ui::GlobalManager::FillBox(row, member_item_names::kSkin);
    row->InitControls();
    row->SetMemberBlackName(member);
    row->set_row_click_callback(ToWeakCallback([this](ui::EventArgs* args) { return OnRowClick(args); }));
    member_list_->Add(row);
  }
  if (empty_tip_) empty_tip_->SetVisible(members.empty());
}

std::vector<std::string> MemberListForm::ShownTokens() const {
  std::vector<std::string> tokens;
  if (!member_list_) return tokens;
  for (size_t i = 0; i < member_list_->GetCount(); ++i) {
    if (auto* row = dynamic_cast<MemberItem*>(member_list_->GetItemAt(i))) tokens.push_back(row->GetUserToken());
  }
  return tokens;
}

bool MemberListForm::OnRowClick(ui::EventArgs* args) {
  auto* row = args ? reinterpret_cast<MemberItem*>(args->wParam) : nullptr;
  if (!row || !args->pSender) return false;
  // Copied now, as the row may be gone when the reply arrives.
  const std::string token = row->GetUserToken();
  // The sender is the control clicked inside the row. Without a remove function even the remove
  // button counts as choosing the row.
  if (args->pSender->GetName() != kind_.remove_button || !kind_.remove) {
    OnRowChosen(token);
    return true;
  }
  kind_.remove(room_id_, token, ToWeakCallback([this, token](bool ok, int code, const std::string& reply) {
           QLOG_APP(kLogListReply) << kind_.remove_log_name << ok << code << MaskSecretsForLog(reply);
           Json::Value result;
           std::string mcode;
           std::string msg;
           if (!ParseReply(ok, reply, result, true, mcode, msg)) return;
           PostTask(kThreadUI, ToWeakCallback([this, token] { RemoveRow(token); }));
         }));
  return true;
}

void MemberListForm::RemoveRow(const std::string& token) {
  if (!member_list_) return;
  // Looks the row up again by control name, which has to be the token in wide form, since its
  // position may have changed while the request ran.
  const std::wstring name = nbase::UTF8ToWide(token);
  for (size_t i = 0; i < member_list_->GetCount(); ++i) {
    if (member_list_->GetItemAt(i)->GetName() == name) {
      member_list_->RemoveAt(i);
      break;
    }
  }
  if (empty_tip_) empty_tip_->SetVisible(member_list_->GetCount() == 0);
}
