/*
 * Fetches the category groups once per window and turns them into option tiles. InitWindow finds
 * the container and sends the request; the reply is read into DispatchCategoryGroup records on its
 * own thread and posted to ShowGroups, which builds the controls through AddGroup. Each option
 * carries its own copy of its category, and OnSelect reads the pick back from there, not from
 * groups_. The callback runs before the window closes.
 */
#include "ruzerazo/dialogs/select_more_category_form.h"

#include "api/endpoints.h"
#include "api/reply_parser.h"
#include "app/log/log.h"
#include "app/log/log_secrets.h"
#include "app/threads.h"
#include "platform/base/string_util.h"
#include "platform/ui/controls/label.h"
#include "platform/ui/controls/option.h"
#include "platform/ui/core/global_manager.h"
#include "ruzerazo/dialogs/dialog_names.h"
#include "ruzerazo/dialogs/order_dialog_names.h"

namespace more_names = order_dialog_names;

SelectMoreCategoryForm* SelectMoreCategoryForm::ShowForm(ui::WindowHandle parent, ResultCallback callback) {
  auto* form = new SelectMoreCategoryForm(std::move(callback));
  // Create failing gives the caller null, so the result has to be tested before use.
  if (!form->Create(parent, more_names::kMoreFormClass, more_names::kDialogStyle, 0, true, {})) return nullptr;
  form->CenterWindow();
  if (ui::IsWindow(form->GetHWND())) form->ShowWindowCmd(ui::SW_SHOWNORMAL);
  return form;
}

std::wstring SelectMoreCategoryForm::GetWindowClassName() const { return more_names::kMoreFormClass; }
std::wstring SelectMoreCategoryForm::GetWindowId() const { return more_names::kMoreFormClass; }
std::wstring SelectMoreCategoryForm::GetSkinFolder() { return dialog_names::kSkinFolder; }
std::wstring SelectMoreCategoryForm::GetSkinFile() { return more_names::kMoreFormSkin; }

void SelectMoreCategoryForm::InitWindow() {
  GetRoot()->AttachBubbledEvent(ui::kEventSelect, ToWeakCallback([this](ui::EventArgs* e) { return OnSelect(e); }));
  // Found before the request goes out, because AddGroup builds nothing without it.
  list_container_ = dynamic_cast<ui::Box*>(FindControl(more_names::kListContainer));
  RequestCategories();
}

void SelectMoreCategoryForm::OnFinalMessage(ui::WindowHandle hwnd) {
  // The controls went with the native window.
  list_container_ = nullptr;
  groups_.clear();
  nim_comp::WindowEx::OnFinalMessage(hwnd);
}

void SelectMoreCategoryForm::RequestCategories() {
  api::GetMoreOrderCategory(ToWeakCallback(
      [this](bool ok, int code, const std::string& reply) { OnCategoriesReply(ok, code, reply); }));
}

void SelectMoreCategoryForm::OnCategoriesReply(bool ok, int code, const std::string& reply) {
  // Logged before parsing, so that refused replies leave a trace too.
  QLOG_APP(more_names::kLogMoreCategory) << ok << code << MaskSecretsInReply(reply);
  Json::Value result;
  std::string mcode, msg;
  if (!ParseReply(ok, reply, result, true, mcode, msg)) return;
  std::vector<DispatchCategoryGroup> groups = ReadDispatchCategoryGroups(result);
  // The groups are captured by value because the local vector ends with this call, while the task
  // runs later on the UI thread.
  PostTask(kThreadUI, ToWeakCallback([this, groups] { ShowGroups(groups); }));
}

void SelectMoreCategoryForm::ShowGroups(std::vector<DispatchCategoryGroup> groups) {
  if (list_container_) list_container_->RemoveAll();
  groups_ = std::move(groups);
  for (const DispatchCategoryGroup& group : groups_) AddGroup(group);
}

void SelectMoreCategoryForm::AddGroup(const DispatchCategoryGroup& group) {
  if (!list_container_) return;
  auto* box = new ui::VBox();
  ui::GlobalManager::FillBox(box, more_names::kGroupSkin);
  list_container_->Add(box);
  if (auto* name = dynamic_cast<ui::Label*>(box->FindSubControl(more_names::kGroupName))) {
    name->SetText(nbase::UTF8ToWide(group.parent_cat_name));
  }
  auto* tiles = dynamic_cast<ui::Box*>(box->FindSubControl(more_names::kGroupTiles));
  // A group skin without the tile box still shows the parent's name.
  if (!tiles) return;
  for (const DispatchOrderCategory& category : group.categories) {
    auto* item = new ui::Box();
    ui::GlobalManager::FillBox(item, more_names::kCategoryItemSkin);
    tiles->Add(item);
    auto* option = dynamic_cast<ui::Option*>(item->FindSubControl(more_names::kCategoryOption));
    if (!option) continue;
    option->SetText(nbase::UTF8ToWide(category.cat_name));
    // The option owns this copy, so replacing or clearing groups_ cannot leave it dangling.
    option->SetUserDataBase(std::make_unique<DispatchOrderCategory>(category));
  }
  // The height follows the number of categories, which is also the number of tiles added,
  // including a tile whose option was not found.
  SetCategoryBoxHeight(tiles, static_cast<int>(group.categories.size()));
}

bool SelectMoreCategoryForm::OnSelect(ui::EventArgs* args) {
  if (!args || !args->pSender || args->pSender->GetName() != more_names::kCategoryOption) return true;
  // Null when the option carries no category, in which case the selection is ignored and the
  // window stays open.
  const auto* category = dynamic_cast<const DispatchOrderCategory*>(args->pSender->GetUserDataBase());
  if (!category) return true;
  // The pointer leads into the option's own data, so the callback gets a separate copy that stays
  // valid even if it removes the controls.
  if (result_callback_) result_callback_(DispatchOrderCategory(*category));
  Close(more_names::kCloseCode);
  return true;
}
