/*
 * Turns typed text into a list of member rows. A click on the search button runs Search, which
 * numbers the request and sends it; the reply is parsed where it arrives, and just its "user"
 * value is posted to the UI thread, where ShowResult rebuilds the list. InitWindow has to look the
 * controls up first. Later uses test the pointers, so a skin without one of these controls loses
 * that part of the dialog and the rest goes on working.
 */
#include "ruzerazo/dialogs/search_host_form.h"

#include "api/endpoints.h"
#include "api/reply_parser.h"
#include "app/log/log.h"
#include "app/log/log_secrets.h"
#include "app/threads.h"
#include "platform/base/string_util.h"
#include "platform/ui/core/dpi.h"
#include "platform/ui/core/global_manager.h"
#include "ruzerazo/dialogs/dialog_names.h"
#include "ruzerazo/session/room_member_readers.h"
#include "ruzerazo/session/ruzerazo_manager.h"
#include "ruzerazo/window/items/member_item.h"

namespace {

namespace names = dialog_names;
namespace row_names = member_item_names;

constexpr wchar_t kLogSearch[] = L"SearchByKey ret = {0}, code = {1}, reply = {2}";
constexpr char kUserKey[] = "user";

// The list's header: a row of its own, not a member's.
ui::ListContainerElement* MakeHeader() {
  // A plain list element rather than a MemberItem, which is how ShownTokens tells it from the
  // users' rows.
  auto* header = new ui::ListContainerElement();
  header->SetName(names::kResultHeaderName);
  header->SetFixedHeight(names::kResultHeaderHeight);
  auto* text = new ui::Label();
  // The whole header, the text at its left and in its middle.
  text->SetFixedWidth(ui::DUI_LENGTH_STRETCH);
  text->SetFixedHeight(ui::DUI_LENGTH_STRETCH);
  text->SetTextStyle(ui::kTextLeft | ui::kTextVCenter | ui::kTextSingleLine);
  text->SetText(names::kResultHeader);
  const auto& in = names::kResultHeaderInsets;
  text->SetTextPadding(ui::UiRect{in[0], in[1], in[2], in[3]});
  header->Add(text);
  return header;
}

}  // namespace

std::wstring SearchHostForm::GetSkinFolder() { return names::kSkinFolder; }
std::wstring SearchHostForm::GetSkinFile() { return names::kSearchFormSkin; }

void SearchHostForm::InitWindow() {
  GetRoot()->AttachBubbledEvent(ui::kEventClick, ToWeakCallback([this](ui::EventArgs* e) { return OnClick(e); }));
  search_button_ = dynamic_cast<ui::Button*>(FindControl(names::kSearchButton));
  search_edit_ = dynamic_cast<ui::RichEdit*>(FindControl(names::kSearchEdit));
  no_result_tip_ = dynamic_cast<ui::Label*>(FindControl(names::kNoResultTip));
  result_list_ = dynamic_cast<ui::ListBox*>(FindControl(names::kResultList));
  if (search_edit_) search_edit_->SetLimitText(kMostSearchChars);
}

bool SearchHostForm::OnClick(ui::EventArgs* args) {
  // The handler sits on the root and sees clicks bubbling up from the whole window, so the
  // sender's name decides.
  if (args && args->pSender && args->pSender->GetName() == names::kSearchButton) Search();
  return true;
}

void SearchHostForm::Search() {
  // Sent as typed: a number or a name is the service's to read.
  const std::string keys = search_edit_ ? search_edit_->GetUTF8Text() : std::string();
  // Two quick searches get serials 1 and 2; from then on a reply carrying 1 no longer equals
  // search_serial_ and is dropped, whichever reply comes first.
  const uint64_t serial = ++search_serial_;
  api::SearchByKey(keys, ToWeakCallback([this, serial](bool ok, int code, const std::string& reply) {
                     QLOG_APP(kLogSearch) << ok << code << MaskSecretsForLog(reply);
                     Json::Value result;
                     std::string mcode;
                     std::string msg;
                     // A failed search posts nothing, so the rows of the previous one stay.
                     if (!ParseReply(ok, reply, result, true, mcode, msg)) return;
                     // JsonCpp's operator[] with a string key needs an object, hence the test; a
                     // missing key gives a null value, which ShowResult treats as nobody found.
                     Json::Value users = result.isObject() ? result[kUserKey] : Json::Value();
                     PostTask(kThreadUI, ToWeakCallback([this, serial, users] {
                                // A slower reply to an earlier search would show the wrong users.
                                if (serial != search_serial_) return;
                                ShowResult(users);
                              }));
                   }));
}

void SearchHostForm::ShowResult(const Json::Value& users) {
  if (no_result_tip_) no_result_tip_->SetVisible(false);
  if (result_list_) result_list_->RemoveAll();
  if (!result_list_) return;
  // The type test comes first because empty() is false for a plain number or string, which would
  // otherwise pass as a result.
  const bool any = (users.isArray() || users.isObject()) && !users.empty();
  if (!any) {
    if (no_result_tip_) {
      no_result_tip_->SetText(names::kNoResult);
      no_result_tip_->SetVisible(true);
    }
    return;
  }
  result_list_->Add(MakeHeader());
  RuzeRazoManager* manager = RuzeRazoManager::GetInstance();
  const int64_t room_id = manager->GetRoomId();
  for (const Json::Value& user : users) {
    RoomMember member = RoomMemberFromUser(user);
    // Nothing to list or act on without whom it is.
    if (member.token.empty()) continue;
    auto* row = new MemberItem(room_id, kMemberItemHostSearch);
    // The row's children come from the skin, so it is filled before anything looks up a control
    // inside it.
    ui::GlobalManager::FillBox(row, row_names::kSkin);
    result_list_->Add(row);
    row->InitControls();
    row->SetMemberBlackName(member);
    row->set_row_click_callback(item_callback_);
    // The carry control is shown just for a listed host who is also a cached member and does not
    // hide it; otherwise it stays as the skin set it.
    if (!member.hide_carry && manager->IsInHostList(member.token) && manager->IsMemberCached(member.token)) {
      if (ui::Control* carry = row->FindSubControl(row_names::kShangmai)) carry->SetVisible(true);
    }
    if (member.status == names::kHostPending) {
      if (ui::Control* checking = row->FindSubControl(row_names::kChecking)) checking->SetVisible(true);
    }
  }
}

std::vector<std::string> SearchHostForm::ShownTokens() const {
  std::vector<std::string> tokens;
  // A missing list gives an empty result. With the header and two users the count is 3, and the
  // cast leaves two tokens.
  for (size_t i = 0; result_list_ && i < result_list_->GetCount(); ++i) {
    if (auto* row = dynamic_cast<MemberItem*>(result_list_->GetItemAt(i))) tokens.push_back(row->GetUserToken());
  }
  return tokens;
}
