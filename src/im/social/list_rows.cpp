#include "im/social/list_rows.h"

#include <utility>

#include "im/social/social_constants.h"
#include "platform/ui/controls/label.h"
#include "platform/ui/core/dpi.h"
#include "platform/ui/core/global_manager.h"

FriendListItem* FriendListItem::Create() {
  auto* item = new FriendListItem();
  ui::GlobalManager::FillBox(item, social::kFriendItemSkin);
  return item;
}

void FriendListItem::InitInfo(const FollowUserInfo& info) {
  token_ = info.token;
  if (auto* name = dynamic_cast<ui::Label*>(FindSubControl(social::kNickName))) name->SetUTF8Text(info.nickname);
}

LoadMoreItem* LoadMoreItem::Create(std::function<void()> load) {
  auto* item = new LoadMoreItem();
  ui::GlobalManager::FillBox(item, social::kLoadMoreSkin);
  item->load_callback_ = std::move(load);
  item->DoInit();
  return item;
}

void LoadMoreItem::DoInit() {
  AttachBubbledEvent(ui::kEventClick, ToWeakCallback([this](ui::EventArgs* args) { return OnClicked(args); }));
  loading_pic_ = FindSubControl(social::kLoadingPic);
  load_ = FindSubControl(social::kLoad);
}

bool LoadMoreItem::OnClicked(ui::EventArgs* args) {
  if (!args->pSender || args->pSender->GetName() != social::kLoadMore) return false;
  if (load_) load_->SetVisible(false);
  if (loading_pic_) loading_pic_->SetVisible(true);
  if (load_callback_) load_callback_();
  return false;
}

void LoadMoreItem::ShowReady() {
  if (load_) load_->SetVisible(true);
  if (loading_pic_) loading_pic_->SetVisible(false);
}

GroupTitle* CreateGroupTitle(const std::wstring& text) {
  auto* title = new GroupTitle();
  title->SetName(text);
  title->SetFixedHeight(social::kGroupTitleHeight);
  title->SetMargin(ui::UiRect{0, social::kGroupTitleTopMargin, 0, 0});
  title->SetBkColor(social::kGroupTitleColour);
  // Disabled, but the mouse passes through to the tree: a disabled control under the mouse would
  // swallow the wheel and the list would stop scrolling on a title.
  title->SetMouseEnabled(false);
  title->SetMouseChildEnabled(false);
  auto* box = new ui::HBox();
  title->Add(box);
  auto* label = new ui::Label();
  label->SetText(text);
  label->SetFont(social::kGroupTitleFont);
  label->SetStateTextColor(ui::kControlStateNormal, social::kGroupNameColour);
  label->SetMargin(ui::UiRect{social::kGroupTitleTextMargin, 0, 0, 0});
  box->Add(label);
  auto* top_line = new ui::Control();
  top_line->SetName(social::kTopSplitLine);
  top_line->SetClass(social::kSplitLineClass);
  box->Add(top_line);
  auto* line = new ui::Control();
  line->SetClass(social::kSplitLineClass);
  box->Add(line);
  return title;
}
