/*
 * Builds the common part of a message row and feeds it from room data and the download cache.
 * InitControl looks the controls up once, and the setters then fill whichever were found.
 * SetSender has to come before LoadAvatar and RolesOf, which read the tokens it stores. A picture
 * is either returned at once by the cache or arrives later through ListenForDownload, which posts
 * to the UI thread, where OnDownloadArrived handles the avatar and then calls the row kind's
 * OnResourceReady.
 */
#include "ruzerazo/window/items/msg_item_base.h"

#include <atomic>

#include "app/text_util.h"
#include "app/threads.h"
#include "im/photo_service.h"
#include "platform/base/string_util.h"
#include "platform/ui/controls/label.h"
#include "platform/ui/core/global_manager.h"
#include "ruzerazo/session/ruzerazo_manager.h"
#include "ruzerazo/window/items/msg_item_names.h"
#include "ui/http/http_service.h"
#include "ui/image_view/image_view.h"
#include "ui/image_view/user_level.h"

namespace item_names = msg_item_names;

namespace {
constexpr int kAvatarType = 2;
}  // namespace

MsgItemBase::MsgItemBase() : row_key_(NextKey()) {}

MsgItemBase::~MsgItemBase() {
  // Runs the closures collected by ListenForDownload, so the cache's registrations end with the
  // row.
  for (auto& unregister : download_unregisters_) unregister();
}

std::string MsgItemBase::NextKey() {
  // One counter serves rows and single controls alike, so within a run a control's key never
  // equals a row's key. The first key is "1".
  static std::atomic<uint64_t> next{1};
  return std::to_string(next.fetch_add(1));
}

void MsgItemBase::InitControl() {
  AttachBubbledEvent(ui::kEventClick, ToWeakCallback([this](ui::EventArgs* args) { return OnClick(args); }));
  // A control that the skin lacks, or that has another type, leaves a null pointer here. That is
  // why the setters test each pointer before use.
  iv_avatar_ = dynamic_cast<ImageView*>(FindSubControl(item_names::kAvatar));
  msg_box_ = dynamic_cast<ui::Box*>(FindSubControl(item_names::kMsgBox));
  top_box_ = dynamic_cast<ui::Box*>(FindSubControl(item_names::kTopBox));
  hbox_age_gender_ = dynamic_cast<ui::Box*>(FindSubControl(item_names::kAgeGenderBox));
  gender_ = FindSubControl(item_names::kGender);
  age_ = dynamic_cast<ui::Label*>(FindSubControl(item_names::kAge));
  name_ = dynamic_cast<ui::Label*>(FindSubControl(item_names::kName));
  vip_ = FindSubControl(item_names::kVip);
  degree_ = FindSubControl(item_names::kDegree);
  guard_degree_ = FindSubControl(item_names::kGuardDegree);
  // Until an avatar arrives, and in the rows that never load one, the sender shows as the
  // default user picture rather than an empty box.
  if (iv_avatar_) iv_avatar_->SetImagePath(nim_comp::PhotoService::GetInstance()->GetDefaultUserPhoto());
}

bool MsgItemBase::OnClick(ui::EventArgs* args) {
  // The pointer is stored as MsgItemBase*, so the receiver must cast wParam back to exactly that
  // type before going to a derived one.
  args->wParam = reinterpret_cast<ui::WPARAM>(static_cast<MsgItemBase*>(this));
  if (click_callback_) click_callback_(args);
  return false;
}

void MsgItemBase::OnResourceReady(const std::string&, const std::wstring&) {}

void MsgItemBase::SetSender(const std::string& token) {
  sender_token_ = token;
  // The owner is a snapshot: RolesOf keeps using this value even if the room's owner changes
  // later.
  owner_token_ = RuzeRazoManager::GetInstance()->GetRoomInfo().GetOwnerToken();
}

void MsgItemBase::LoadAvatar(const std::string& url) {
  // Registers before asking for the path, so a download that finishes in between is still heard.
  // An empty path leaves the default picture until the notice comes.
  ListenForDownload(sender_token_);
  const std::wstring path = GetHttpResourcePath(HttpResourceType(kAvatarType), sender_token_, ThumbUrl40(url));
  if (!path.empty() && iv_avatar_) iv_avatar_->SetImagePath(path);
}

void MsgItemBase::SetVipIcon(const std::string& level) {
  const std::wstring path = GetDiamondLevelIconPathByText(level);
  // A level without an icon leaves the control as it was; it does not hide an icon set earlier.
  if (path.empty() || !vip_) return;
  vip_->SetBkImage(path);
  vip_->SetVisible(true);
}

void MsgItemBase::SetAgeGender(bool male, const std::wstring& age) {
  if (!hbox_age_gender_) return;
  // Without an age the whole box is hidden, the gender included.
  if (age.empty()) {
    hbox_age_gender_->SetVisible(false);
    return;
  }
  const std::wstring colour = male ? item_names::kBlueGender : item_names::kPinkGender;
  if (hbox_age_gender_->GetBkColor() != colour) hbox_age_gender_->SetBkColor(colour);
  if (gender_) gender_->SetBkImage(male ? item_names::kMale : item_names::kFemale);
  if (age_) age_->SetText(age);
  hbox_age_gender_->SetVisible(true);
}

void MsgItemBase::ShowBadge(ui::Control* badge, const std::wstring& image) {
  if (!badge) return;
  if (!image.empty()) badge->SetBkImage(image);
  badge->SetVisible(!image.empty());
}

msg_row::Roles MsgItemBase::RolesOf(const std::string& token) const {
  RuzeRazoManager* manager = RuzeRazoManager::GetInstance();
  // Only the owner comes from the row; host, admin and template are read from the manager at the
  // time of the call.
  return {owner_token_, manager->GetHostToken(), manager->IsAdmin(token), manager->GetRoomInfo().templet};
}

void MsgItemBase::ShowGuardBadge(const std::string& token) {
  RuzeRazoManager* manager = RuzeRazoManager::GetInstance();
  // Index 0 holds level 1, index 1 level 2 and index 2 level 3.
  const bool holds[3] = {manager->HasGuardLevel(token, 1), manager->HasGuardLevel(token, 2),
                         manager->HasGuardLevel(token, 3)};
  ShowBadge(guard_degree_, msg_row::GuardBadge(holds));
}

ui::Box* MsgItemBase::AddContent(ui::Box* content, const std::wstring& skin) {
  // Filled before it is returned, because the row kinds search the content for their controls
  // straight away.
  ui::GlobalManager::FillBox(content, skin);
  if (msg_box_) msg_box_->Add(content);
  return content;
}

void MsgItemBase::SetNameText(const std::string& name) {
  if (name_) name_->SetUTF8Text(name);
}

void MsgItemBase::ListenForDownload(const std::string& id) {
  // insert().second is false for an id already listened to, so a repeated fill with the same token
  // adds no second registration.
  if (id.empty() || !listened_ids_.insert(id).second) return;
  // Both closures are weak because the row may be destroyed before the notice or between the
  // notice and the posted task. The inner one captures copies, since the references end with the
  // notice.
  download_unregisters_.push_back(RegHttpDownloadCallbackFor(
      id, ToWeakCallback([this](HttpResourceType type, const std::string& arrived, const std::wstring& path) {
        // The notice may come on the download's thread: the row changes on the UI thread.
        PostTask(kThreadUI, ToWeakCallback([this, type, arrived, path] { OnDownloadArrived(type, arrived, path); }));
      })));
}

void MsgItemBase::OnDownloadArrived(int type, const std::string& id, const std::wstring& path) {
  // Comparing with the current token drops a late avatar of an earlier sender. OnResourceReady is
  // called for avatars too, without the type, so overrides must check the id.
  if (type == kAvatarType && id == sender_token_ && iv_avatar_) iv_avatar_->SetImagePath(path);
  OnResourceReady(id, path);
}
