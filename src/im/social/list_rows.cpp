/*
 * Builds the rows of the social lists from skins or by hand and keeps a person's pictures up to
 * date. InitInfo fills a FriendListItem, shows what the cache gives at once and listens for the
 * rest; an arrival is posted to the UI thread, where OnDownloaded finds the control by download
 * id. LoadMoreItem swaps its text for a loading picture and runs the callback it was given.
 * CreateGroupTitle puts a title together without a skin.
 */
#include "im/social/list_rows.h"

#include <sstream>
#include <utility>

#include "app/app_dirs.h"
#include "app/text_util.h"
#include "app/threads.h"
#include "im/im_user_constants.h"
#include "im/social/user_homepage_form.h"
#include "ui/http/http_service.h"
#include "ui/image_view/image_view.h"

#include "im/social/social_constants.h"
#include "platform/ui/controls/label.h"
#include "platform/ui/core/dpi.h"
#include "platform/ui/core/global_manager.h"

FriendListItem* FriendListItem::Create() {
  auto* item = new FriendListItem();
  // The skin supplies the child controls that InitInfo looks up by name, so a row must be made
  // here before it is filled.
  ui::GlobalManager::FillBox(item, social::kFriendItemSkin);
  return item;
}

FriendListItem::~FriendListItem() { StopHearing(); }

void FriendListItem::StopHearing() {
  // Each closure ends one registration. The map is emptied afterwards, so a second call, as from
  // the destructor, does nothing.
  for (auto& [id, unregister] : heard_) {
    if (unregister) unregister();
  }
  heard_.clear();
}

void FriendListItem::HearPicture(const std::string& id) {
  // An id asked for twice, as when a person has the same icon twice, is registered once.
  if (heard_.contains(id)) return;
  heard_[id] = RegHttpDownloadCallbackFor(
      id, ToWeakCallback([this](HttpResourceType type, const std::string& id, const std::wstring& path) {
        if (type != social::kRowPictureResource) return;
        // Controls may be touched on the UI thread only. The second weak binding covers a row
        // deleted between the post and its run.
        PostTask(kThreadUI, ToWeakCallback([this, id, path] { OnDownloaded(id, path); }));
      }));
}

std::string FriendListItem::DownloadId(const std::string& what) const {
  std::ostringstream id;
  // The row's own address leads the id, so two rows that show the same icon wait under different
  // ids and each hears its own arrival.
  id << static_cast<const void*>(this) << what;
  return id.str();
}

void FriendListItem::InitInfo(const FollowUserInfo& info) {
  // A row can be filled more than once; a second handler would open the homepage twice for one
  // double click.
  if (!double_click_attached_) {
    double_click_attached_ = true;
    AttachDoubleClick(ToWeakCallback([this](ui::EventArgs* args) { return OnDoubleClick(args); }));
  }
  // A row filled again hears the new person's pictures only.
  StopHearing();
  // Set before the first DownloadId(token_): the avatar's id is made from the token, not from the
  // picture's address, and OnDownloaded compares with it.
  token_ = info.token;
  head_image_ = dynamic_cast<ImageView*>(FindSubControl(social::kHeadImage));
  auto* nickname = dynamic_cast<ui::Label*>(FindSubControl(social::kNickName));
  auto* time_hint = dynamic_cast<ui::Label*>(FindSubControl(social::kTimeHint));
  auto* age_gender = dynamic_cast<ui::Box*>(FindSubControl(social::kAgeGender));
  auto* gender = FindSubControl(social::kGender);
  auto* age = dynamic_cast<ui::Label*>(FindSubControl(social::kAge));
  auto* icons = dynamic_cast<ui::Box*>(FindSubControl(social::kGodIcons));
  auto* sign = dynamic_cast<ui::Label*>(FindSubControl(social::kSign));
  auto* is_friend = FindSubControl(social::kIsFriend);
  if (nickname) nickname->SetUTF8Text(info.nickname);
  if (time_hint) time_hint->SetUTF8Text(info.timeHint);
  if (head_image_) {
    // The default face until (or unless) his picture is downloaded.
    HearPicture(DownloadId(token_));
    // Listening starts before the picture is asked for, so an arrival right after the request is
    // not missed. An empty path means there is nothing to show yet.
    const std::wstring path = GetHttpResourcePath(social::kRowPictureResource, DownloadId(token_), ThumbUrl40(info.avatar));
    head_image_->SetImagePath(path.empty() ? GetModuleDir() + nim_comp::kDefaultUserPhoto : path);
  }
  // Any value but 1, also the 0 of a missing key, gets the female colour and sign.
  const bool male = info.gender == 1;
  if (age_gender) {
    const std::wstring colour = male ? social::kMaleColour : social::kFemaleColour;
    if (age_gender->GetBkColor() != colour) age_gender->SetBkColor(colour);
  }
  if (gender) gender->SetBkImage(male ? social::kMaleSign : social::kFemaleSign);
  if (age) age->SetText(std::to_wstring(info.age));
  // The map holds bare pointers to the icon controls, so it is emptied along with the box that
  // held them.
  icons_.clear();
  if (icons) {
    icons->RemoveAll();
    // With eight icons the first six are shown; the others are neither added nor downloaded.
    for (std::size_t i = 0; i < info.godIcons.size() && i < kMaxIcons; ++i) {
      auto* item = new ui::ButtonBox;
      ui::GlobalManager::FillBox(item, social::kIconItemSkin);
      icons->Add(item);
      ui::Control* icon = item->FindSubControl(social::kIcon);
      if (!icon) continue;
      const std::string id = DownloadId(info.godIcons[i]);
      // The entry is made before the picture is asked for, so that OnDownloaded can find the
      // control.
      icons_[id] = icon;
      HearPicture(id);
      icon->SetBkImage(GetHttpResourcePath(social::kRowPictureResource, id, ThumbUrl16(info.godIcons[i])));
    }
  }
  if (sign) sign->SetUTF8Text(info.sign);
  if (is_friend) is_friend->SetVisible(info.isFriend == 1);
}

// An id that is neither the avatar's nor an icon's belongs to a person shown earlier and is
// ignored. That can happen when the row was filled again after the arrival had been posted.
void FriendListItem::OnDownloaded(const std::string& id, const std::wstring& path) {
  if (id == DownloadId(token_)) {
    if (head_image_) head_image_->SetImagePath(path);
    return;
  }
  if (auto it = icons_.find(id); it != icons_.end()) it->second->SetBkImage(path);
}

bool FriendListItem::OnDoubleClick(ui::EventArgs*) {
  // The homepage takes a copy: the row may be gone (a refreshed list) by the time it asks.
  UserHomepageForm::Show(std::string(token_));
  return true;
}

LoadMoreItem* LoadMoreItem::Create(std::function<void()> load) {
  auto* item = new LoadMoreItem();
  ui::GlobalManager::FillBox(item, social::kLoadMoreSkin);
  item->load_callback_ = std::move(load);
  item->DoInit();
  return item;
}

void LoadMoreItem::DoInit() {
  // The handler gets clicks bubbling up from the controls inside the row as well, which is why
  // OnClicked looks at the sender's name.
  AttachBubbledEvent(ui::kEventClick, ToWeakCallback([this](ui::EventArgs* args) { return OnClicked(args); }));
  loading_pic_ = FindSubControl(social::kLoadingPic);
  load_ = FindSubControl(social::kLoad);
}

bool LoadMoreItem::OnClicked(ui::EventArgs* args) {
  if (!args->pSender || args->pSender->GetName() != social::kLoadMore) return false;
  // The picture is switched before the callback runs, so the row already shows that it is loading
  // when the request goes out. It stays so until ShowReady, or until the row is removed for the
  // next page.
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
  // The title's control name is its text, "A" to "Z" or "#".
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
  // Both lines share one class; the name tells this one from the second, which has none.
  top_line->SetName(social::kTopSplitLine);
  top_line->SetClass(social::kSplitLineClass);
  box->Add(top_line);
  auto* line = new ui::Control();
  line->SetClass(social::kSplitLineClass);
  box->Add(line);
  return title;
}
