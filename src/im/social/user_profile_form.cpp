/*
 * Shows a small card about one room member, with the profile fields and a grid of actions the
 * viewer may take on him. The window is reused: Show finds or creates it, and SetMemberInfo
 * empties it, rebuilds the grid and asks for the profile. Replies are parsed where they arrive and
 * posted to the UI thread, where a request number drops those for an earlier member. Follow and
 * homepage clicks are handled here; other clicks go to the caller's callback, after which the card
 * closes.
 */
#include "im/social/user_profile_form.h"

#include "im/social/user_homepage_form.h"

#include "api/endpoints.h"
#include "api/reply_parser.h"
#include "app/log/log.h"
#include "app/log/log_secrets.h"
#include "app/text_util.h"
#include "app/threads.h"
#include "app/time_text.h"
#include "login/context/app_context.h"
#include "platform/base/string_util.h"
#include "platform/ui/core/global_manager.h"
#include "ui/http/http_service.h"
#include "ui/image_view/image_view.h"
#include "ui/image_view/user_level.h"
#include "ui/window/windows_manager.h"

namespace {

constexpr wchar_t kSkinFolder[] = L"ruzerazo";
constexpr wchar_t kSkinFile[] = L"user_info.xml";
constexpr wchar_t kItemSkin[] = L"ruzerazo/user_handle_item.xml";
// Added to the token both when the avatar is requested and when a finished download is compared;
// the two places must build the same id.
constexpr char kAvatarIdSuffix[] = "UserProfileForm";
constexpr HttpResourceType kCardAvatarResource = HttpResourceType(2);
// Caption, system menu, sizing frame, minimise box.
constexpr ui::UINT kCardStyle = 0x00CE0000;
constexpr wchar_t kLogProfileReply[] = L"GetUserSimpleProfile ---- ret {0} code {1} reply ---- {2} ";
constexpr wchar_t kLogFollowReply[] = L"FollowUser ---- ret {0} code {1} reply ---- {2} ";
constexpr wchar_t kFollowed[] = L"已关注";
constexpr wchar_t kFollow[] = L"关注";
constexpr wchar_t kFollowedBorder[] = L"textdefaultdisablecolor";
constexpr wchar_t kMaleColour[] = L"blue_gender";
constexpr wchar_t kFemaleColour[] = L"pink_gender";
constexpr wchar_t kMaleSign[] = L"white_male.png";
constexpr wchar_t kFemaleSign[] = L"white_female.png";
constexpr char kMale[] = "1";
constexpr std::int64_t kHomepageDelayUs = 1000000;

template <typename T>
T* FindIn(ui::Window* window, const wchar_t* name) {
  return dynamic_cast<T*>(window->FindControl(name));
}

}  // namespace

void UserProfileForm::Show(ui::WindowHandle parent, const Member& member, ActionCallback callback) {
  // An open card is kept and refilled for the new member; the parent matters only when a card is
  // created.
  auto* card = dynamic_cast<UserProfileForm*>(
      nim_comp::WindowsManager::GetInstance()->GetWindow(kClassName, kClassName));
  if (!card) {
    card = new UserProfileForm;
    if (!card->Create(parent, kClassName, kCardStyle, 0, true, {})) return;
  }
  // Comes after Create, because it writes to the controls that InitWindow looks up.
  card->SetMemberInfo(member, std::move(callback));
  card->CenterWindow();
  if (ui::IsWindow(card->GetHWND())) card->ShowWindowCmd(ui::SW_SHOWNORMAL);
}

UserProfileForm::~UserProfileForm() {
  // Set in InitWindow, so it is still empty if the window was never created, and calling an empty
  // std::function would throw.
  if (unregister_download_) unregister_download_();
}

std::wstring UserProfileForm::GetWindowClassName() const { return kClassName; }
std::wstring UserProfileForm::GetWindowId() const { return kClassName; }
std::wstring UserProfileForm::GetSkinFolder() { return kSkinFolder; }
std::wstring UserProfileForm::GetSkinFile() { return kSkinFile; }

void UserProfileForm::InitWindow() {
  GetRoot()->AttachBubbledEvent(ui::kEventClick, ToWeakCallback([this](ui::EventArgs* e) { return OnClicked(e); }));
  unregister_download_ = RegHttpDownloadCallback(
      ToWeakCallback([this](HttpResourceType, const std::string& id, const std::wstring& path) {
        PostTask(kThreadUI, ToWeakCallback([this, id, path] {
                   // The id is compared inside the UI task, against the member shown at that
                   // moment. A picture that finishes after the card was refilled for someone else
                   // no longer matches and is dropped.
                   if (avatar_ && id == member_.token + kAvatarIdSuffix) avatar_->SetImagePath(path);
                 }));
      }));
  avatar_ = FindIn<ImageView>(this, L"iv_avatar");
  follow_ = FindIn<ui::Button>(this, L"follow");
  // Remembered before ShowFollowed can change it, so that FillProfileFields can put the skin's own
  // colour back.
  if (follow_) follow_border_ = follow_->GetBorderColor();
  name_ = FindIn<ui::Label>(this, L"name");
  age_gender_ = FindIn<ui::Box>(this, L"hbox_age_gender");
  gender_ = FindIn<ui::Control>(this, L"gender");
  age_ = FindIn<ui::Label>(this, L"age");
  id_ = FindIn<ui::Label>(this, L"id");
  sign_ = FindIn<ui::Label>(this, L"sign");
  vip_ = FindIn<ui::Control>(this, L"vip");
  reward_ = FindIn<ui::Control>(this, L"reward");
  handle_box_ = FindIn<ui::Box>(this, L"handle_box");
  categories_ = FindIn<ui::Label>(this, L"lb_cat");
  xiamai_ = FindIn<ui::Control>(this, L"xiamai");
  chat_ = FindIn<ui::Control>(this, L"chat");
}

void UserProfileForm::SetMemberInfo(const Member& member, ActionCallback callback) {
  // Set before anything below runs: the avatar id, the grid and the request all read member_.
  member_ = member;
  action_callback_ = std::move(callback);
  const bool self = member_.token == AppContext::GetInstance()->GetToken();
  if (follow_) follow_->SetVisible(!self);
  // A private chat is offered with anybody but oneself; the owner of the action callback opens it.
  if (chat_) chat_->SetVisible(!self);
  if (reward_) reward_->SetVisible(member_.seated);
  // Leaving one's own seat: the member is the viewer, on a guest seat or the host seat.
  if (xiamai_) xiamai_->SetVisible(self && (member_.on_seat || member_.self_host));
  // The earlier member's fields and rights go at once, and so does his reply still to come.
  info_ = UserCardInfo{};
  FillProfileFields();
  RebuildActions();
  // Each refill takes a new number and the reply carries it along. If request 1 is answered after
  // request 2 was sent, 1 no longer equals profile_request_ and the reply is ignored.
  const int request = ++profile_request_;
  api::GetUserSimpleProfile(member_.token, ToWeakCallback([this, request](bool ok, int code, const std::string& reply) {
                              OnGetProfileReply(request, ok, code, reply);
                            }));
}

void UserProfileForm::OnGetProfileReply(int request, bool ok, int response_code, const std::string& reply) {
  QLOG_APP(kLogProfileReply) << ok << response_code << MaskSecretsForLog(reply);
  Json::Value result;
  std::string code;
  std::string msg;
  // A failed reply ends here and leaves the card with the empty fields SetMemberInfo gave it.
  if (!ParseReply(ok, reply, result, true, code, msg)) return;
  // The number is compared in the UI task, not on arrival, because the card may be refilled while
  // the task waits. profile_request_ is thus touched on the UI thread only and needs no lock.
  PostTask(kThreadUI, ToWeakCallback([this, request, result] {
             if (request == profile_request_) ShowProfile(result);
           }));
}

void UserProfileForm::ShowProfile(const Json::Value& result) {
  info_ = ReadUserCardInfo(result);
  // The grid follows the member's rights, set with him: built again here, it would take away
  // the button a click is on its way to.
  FillProfileFields();
}

// Runs twice for a member: first with an empty info_ to wipe the earlier one's data, then with the
// reply. Every field must therefore be written for empty values too, or the earlier member's value
// would stay.
void UserProfileForm::FillProfileFields() {
  if (name_) name_->SetUTF8Text(info_.nickname);
  if (avatar_) {
    // With no address the picture is cleared, which removes the earlier member's face while the
    // reply is awaited.
    if (info_.avatar.empty()) {
      avatar_->SetImagePath(L"");
    } else {
      const std::wstring path = GetHttpResourcePath(kCardAvatarResource, member_.token + kAvatarIdSuffix,
                                                    ThumbUrl64(info_.avatar));
      // An empty path leaves the present picture; the download callback sets the new one when a
      // path arrives under this id.
      if (!path.empty()) avatar_->SetImagePath(path);
    }
  }
  if (id_) id_->SetUTF8Text("ID : " + info_.wekNo);
  if (sign_) sign_->SetUTF8Text(info_.sign);
  // As only "1" counts as male, the card shows the female colour and sign until the reply is in.
  const bool male = info_.gender == kMale;
  if (age_gender_) {
    const std::wstring colour = male ? kMaleColour : kFemaleColour;
    if (age_gender_->GetBkColor() != colour) age_gender_->SetBkColor(colour);
  }
  if (gender_) gender_->SetBkImage(male ? kMaleSign : kFemaleSign);
  if (age_) age_->SetUTF8Text(GetAgeFromBirthday(info_.birthday));
  if (follow_) {
    if (info_.isFollowed == 1) {
      ShowFollowed();
    } else {
      // A card refilled for someone not followed takes clicks again, in the skin's colours.
      follow_->SetText(kFollow);
      follow_->SetEnabled(true);
      if (follow_->GetBorderColor() != follow_border_) follow_->SetBorderColor(follow_border_);
    }
  }
  if (vip_) {
    const std::wstring badge = GetDiamondLevelIconPathByText(info_.diamondVipLevel);
    // The badge is hidden when the level gives no icon path, as the empty level does if the lookup
    // finds nothing for it.
    vip_->SetVisible(!badge.empty());
    if (!badge.empty()) vip_->SetBkImage(badge);
  }
  if (categories_) categories_->SetUTF8Text(CategoryNames(info_));
}

// Uses follow_ untested, so callers check it first. The button stays disabled until
// FillProfileFields runs for someone not followed.
void UserProfileForm::ShowFollowed() {
  follow_->SetText(kFollowed);
  if (follow_->GetBorderColor() != kFollowedBorder) follow_->SetBorderColor(kFollowedBorder);
  follow_->SetEnabled(false);
}

void UserProfileForm::RebuildActions() {
  actions_ = CardActions(member_.rights, member_.seat_muted, member_.text_muted, member_.seat_lockable);
  if (!handle_box_) return;
  // The old items go first; without this a reused card would show the earlier member's actions
  // beneath the new ones.
  handle_box_->RemoveAll();
  for (std::size_t i = 0; i < actions_.size(); ++i) {
    auto* item = new ui::ButtonBox;
    ui::GlobalManager::FillBox(item, kItemSkin);
    // The action's name becomes the control's name, which is how the receiver of a click can tell
    // the items apart.
    item->SetName(nbase::UTF8ToWide(actions_[i].name));
    if (auto* text = dynamic_cast<ui::Label*>(item->FindSubControl(L"handle_text"))) text->SetText(actions_[i].text);
    if (auto* image = item->FindSubControl(L"handle_image")) image->SetBkImage(actions_[i].image);
    // The fourth item, i = 3, starts the second row at left 0 and top 85.
    const CardGridSpot spot = CardGridPlace(static_cast<int>(i));
    item->SetMargin({spot.left, spot.top, 0, 0});
    handle_box_->Add(item);
  }
  // Follows the item count: 3 items give 60, 4 give 145, and none gives 0, which folds the box
  // away.
  handle_box_->SetFixedHeight(CardGridHeight(static_cast<int>(actions_.size())));
}

bool UserProfileForm::OnClicked(ui::EventArgs* args) {
  if (!args || !args->pSender) return false;
  // Hands the card itself to the action callback, which receives only the event; it has to be set
  // before the callback runs.
  args->wParam = reinterpret_cast<ui::WPARAM>(this);
  const std::wstring name = args->pSender->GetName();
  if (name == L"follow") {
    // The card stays open while this runs. Success marks the button and closes the card; a failure
    // changes nothing, so the button can be clicked again.
    api::FollowUser(member_.token, ToWeakCallback([this](bool ok, int code, const std::string& reply) {
                      OnFollowReply(ok, code, reply);
                    }));
    return false;
  }
  if (name == L"homepage") {
    // A second later, when the card is gone: the task holds its own copy of the token.
    PostDelayedTask(kThreadUI, [token = member_.token] { UserHomepageForm::Show(token); }, kHomepageDelayUs);
    Close(1);
    return false;
  }
  // Any click not handled above comes here, the grid's items among them. The callback runs before
  // Close, while the card and the sender in args still exist; without a callback the card stays
  // open.
  if (action_callback_) {
    action_callback_(args);
    Close(1);
  }
  return false;
}

void UserProfileForm::OnFollowReply(bool ok, int response_code, const std::string& reply) {
  QLOG_APP(kLogFollowReply) << ok << response_code << MaskSecretsForLog(reply);
  Json::Value result;
  std::string code;
  std::string msg;
  if (!ParseReply(ok, reply, result, true, code, msg)) return;
  // Reached only after a successful parse, so OnFollowDone needs no result to look at.
  PostTask(kThreadUI, ToWeakCallback([this] { OnFollowDone(); }));
}

void UserProfileForm::OnFollowDone() {
  if (follow_) ShowFollowed();
  Close(1);
}
