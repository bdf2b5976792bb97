/*
 * Runs a people search: the confirm button or the Return key sends the typed text to the server,
 * and the users in the reply fill the list. Each search takes the next value of search_ and its
 * reply carries that value along, so that only the latest search may show its results.
 */
#include "im/social/add_follows_form.h"

#include <json/value.h>

#include "api/endpoints.h"
#include "api/reply_parser.h"
#include "app/log/log.h"
#include "app/log/log_secrets.h"
#include "app/threads.h"
#include "im/social/list_rows.h"
#include "im/social/social_constants.h"

std::wstring AddFollowsForm::GetWindowClassName() const { return kClassName; }
std::wstring AddFollowsForm::GetWindowId() const { return kClassName; }
std::wstring AddFollowsForm::GetSkinFolder() { return social::kSkinFolder; }
std::wstring AddFollowsForm::GetSkinFile() { return social::kAddFollowsSkin; }

void AddFollowsForm::InitWindow() {
  GetRoot()->AttachBubbledEvent(ui::kEventClick, ToWeakCallback([this](ui::EventArgs* e) { return OnClicked(e); }));
  edit_search_ = dynamic_cast<ui::RichEdit*>(FindControl(social::kEditSearch));
  search_list_ = dynamic_cast<ui::ListBox*>(FindControl(social::kSearchList));
  if (edit_search_) edit_search_->AttachReturn(ToWeakCallback([this](ui::EventArgs* e) { return OnReturn(e); }));
}

bool AddFollowsForm::OnClicked(ui::EventArgs* args) {
  // Clicks of the controls below the root bubble up to this handler, so all but the confirm
  // button's are passed over here.
  if (!args || !args->pSender || args->pSender->GetName() != social::kConfirm) return true;
  if (edit_search_ && !edit_search_->GetText().empty()) {
    Search();
    return true;
  }
  // Raising the counter, besides clearing the list, keeps a reply still under way from filling it
  // again: with search 3 out, search_ becomes 4 and the reply tagged 3 no longer matches.
  ++search_;
  if (search_list_) search_list_->RemoveAll();
  return true;
}

bool AddFollowsForm::OnReturn(ui::EventArgs*) {
  Search();
  return true;
}

void AddFollowsForm::Search() {
  const std::string keys = edit_search_ ? edit_search_->GetUTF8Text() : "";
  const int search = ++search_;
  api::SearchByKey(keys, ToWeakCallback([this, search](bool ok, int response_code, const std::string& reply) {
    OnSearchReply(search, ok, response_code, reply);
  }));
}

void AddFollowsForm::OnSearchReply(int search, bool ok, int response_code, const std::string& reply) {
  QLOG_APP(social::kLogSearchReply) << ok << response_code << MaskSecretsInReply(reply);
  Json::Value result;
  std::string code;
  std::string msg;
  // A reply that does not parse leaves the results shown before in place.
  if (!ParseReply(ok, reply, result, true, code, msg)) return;
  // The users are read out now and moved into the task, since the parsed reply ends with this
  // call. The counter is compared inside the task, because another search may start before it
  // runs.
  PostTask(kThreadUI, ToWeakCallback([this, search, people = ReadSearchUsers(result)] {
             if (search == search_) ShowResults(people);
           }));
}

void AddFollowsForm::ShowResults(const std::vector<FollowUserInfo>& people) {
  if (!search_list_) return;
  search_list_->RemoveAll();
  for (const FollowUserInfo& person : people) {
    FriendListItem* item = FriendListItem::Create();
    search_list_->Add(item);
    item->InitInfo(person);
  }
}
