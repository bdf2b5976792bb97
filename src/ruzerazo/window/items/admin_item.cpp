/*
 * Turns one member record into a visible admin row and keeps its pictures current as files arrive.
 * InitControl has to run after the skin is filled in and before SetMember, because SetMember skips
 * a control whose pointer is still null. SetMember stores the record, and later download notices
 * are matched against that stored token and the icon URLs in `icons_`. Clicks leave the row
 * through `click_callback_`; the row itself takes no action on them.
 */
#include "ruzerazo/window/items/admin_item.h"

#include "app/text_util.h"
#include "app/threads.h"
#include "app/time_text.h"
#include "im/photo_service.h"
#include "platform/base/string_util.h"
#include "platform/ui/core/global_manager.h"
#include "ruzerazo/window/items/member_item.h"
#include "ui/http/http_service.h"
#include "ui/image_view/image_view.h"
#include "ui/image_view/user_level.h"

namespace row_names = member_item_names;
namespace admin_names = admin_item_names;

namespace {
// Used both when a picture is requested and when a notice is filtered in OnHttpDownload; if the
// two differed, arriving pictures would be ignored.
constexpr int kAdminRowPictureType = 2;
constexpr wchar_t kAuthName[] = L"auth";
}  // namespace

AdminItem::~AdminItem() {
  // The closure is empty when InitControl never ran, hence the test before the call.
  if (download_registration_) download_registration_();
}

void AdminItem::InitControl() {
  // This registration names no id, so notices for other rows' pictures can arrive too and
  // OnHttpDownload has to filter them.
  download_registration_ = RegHttpDownloadCallback(
      ToWeakCallback([this](HttpResourceType type, const std::string& id, const std::wstring& path) {
        // The arguments are captured by value because the task runs after the notice has returned.
        // It is bound weakly a second time, since the row may be destroyed while the task waits.
        PostTask(kThreadUI, ToWeakCallback([this, type, id, path] { OnHttpDownload(static_cast<int>(type), id, path); }));
      }));
  AttachBubbledEvent(ui::kEventClick, ToWeakCallback([this](ui::EventArgs* args) { return OnClick(args); }));
  tag_master_ = FindSubControl(row_names::kTagMaster);
  iv_avatar_ = dynamic_cast<ImageView*>(FindSubControl(row_names::kAvatar));
  name_ = dynamic_cast<ui::Label*>(FindSubControl(row_names::kName));
  checking_ = FindSubControl(row_names::kChecking);
  admin_ = dynamic_cast<ui::Button*>(FindSubControl(row_names::kAdmin));
  hbox_age_gender_ = dynamic_cast<ui::Box*>(FindSubControl(row_names::kAgeGender));
  gender_ = FindSubControl(row_names::kGender);
  age_ = dynamic_cast<ui::Label*>(FindSubControl(row_names::kAge));
  auth_ = FindSubControl(kAuthName);
  vip_ = FindSubControl(row_names::kVip);
  god_icons_ = dynamic_cast<ui::Box*>(FindSubControl(row_names::kGodIcons));
  if (iv_avatar_) iv_avatar_->SetImagePath(nim_comp::PhotoService::GetInstance()->GetDefaultUserPhoto());
}

void AdminItem::SetMember(const RoomMember& member) {
  member_ = member;
  SetName(nbase::UTF8ToWide(member.token));
  const std::wstring avatar =
      GetHttpResourcePath(HttpResourceType(kAdminRowPictureType), member.token, ThumbUrl40(member.avatar));
  // An empty path leaves the present picture alone; a later notice carrying this token sets the
  // file.
  if (iv_avatar_ && !avatar.empty()) iv_avatar_->SetImagePath(avatar);
  if (name_) name_->SetUTF8Text(member.nickname);
  // Hidden first and shown again below for an admin only, so a row given a second member does not
  // keep the first one's mark.
  if (tag_master_) tag_master_->SetVisible(false);

  const bool male = member.gender == "1";
  if (hbox_age_gender_) {
    const std::wstring colour = male ? row_names::kBlueGender : row_names::kPinkGender;
    if (hbox_age_gender_->GetBkColor() != colour) hbox_age_gender_->SetBkColor(colour);
  }
  if (gender_) gender_->SetBkImage(male ? row_names::kMaleSign : row_names::kFemaleSign);
  if (age_) age_->SetUTF8Text(GetAgeFromBirthday(member.birthday));

  if (god_icons_) god_icons_->RemoveAll();
  // `icons_` points at controls inside the box just emptied, so both have to be cleared together.
  icons_.clear();
  for (const std::string& url : member.god_icons) {
    // The limit counts recorded icons: with eight URLs, each yielding an icon, the loop ends at
    // the seventh because six are already held.
    if (icons_.size() >= row_names::kMaxGodIcons || !god_icons_) break;
    auto* box = new ui::ButtonBox();
    ui::GlobalManager::FillBox(box, row_names::kIconSkin);
    god_icons_->Add(box);
    ui::Control* icon = box->FindSubControl(row_names::kIcon);
    if (!icon) continue;
    icons_.emplace_back(url, icon);
    const std::wstring path = GetHttpResourcePath(HttpResourceType(kAdminRowPictureType), url, ThumbUrl16(url));
    if (!path.empty()) icon->SetBkImage(path);
  }

  // vip_level wins when it has text; diamond_vip_level_v2 is only the fallback.
  const std::string& level = member.vip_level.empty() ? member.diamond_vip_level_v2 : member.vip_level;
  const std::wstring vip = GetDiamondLevelIconPathByText(level);
  if (vip_ && !vip.empty()) {
    vip_->SetBkImage(vip);
    vip_->SetVisible(true);
  } else if (vip_) {
    vip_->SetVisible(false);
  }
  if (member.is_admin && tag_master_) {
    tag_master_->SetBkImage(admin_names::kAdminMark);
    tag_master_->SetVisible(true);
  }
  if (admin_) admin_->SetText(member.is_admin ? admin_names::kRevoke : admin_names::kSet);
}

bool AdminItem::OnClick(ui::EventArgs* args) {
  if (!args || !click_callback_) return false;
  args->wParam = reinterpret_cast<ui::WPARAM>(this);
  click_callback_(args);
  return false;
}

std::vector<std::string> AdminItem::ShownGodIcons() const {
  std::vector<std::string> urls;
  for (const auto& [url, icon] : icons_) urls.push_back(url);
  return urls;
}

// Runs on the UI thread, so it compares with the member shown now, not the one shown when the
// download began. A token match sets the avatar and ends there. Otherwise the loop goes through
// the whole list, so a URL listed twice updates both icons.
void AdminItem::OnHttpDownload(int type, const std::string& id, const std::wstring& path) {
  if (type != kAdminRowPictureType) return;
  if (id == member_.token) {
    if (iv_avatar_) iv_avatar_->SetImagePath(path);
    return;
  }
  for (const auto& [url, icon] : icons_) {
    if (url == id) icon->SetBkImage(path);
  }
}
