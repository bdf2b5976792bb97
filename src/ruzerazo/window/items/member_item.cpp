/*
 * Presents one room member in a list row, with buttons and marks that depend on the local user's
 * rights. SetMember stores the record, fills the controls, registers for the pictures it needs and
 * then has ApplyLook work out the rest from the room's current state. Pictures come back later
 * through OnHttpResourceReady, which matches them by token or icon URL. A context click in the
 * online list follows a longer path: a member query, a check of the reply, a hop to the UI thread,
 * and then the menu.
 */
#include "ruzerazo/window/items/member_item.h"

#include "app/log/log.h"
#include "app/log/log_secrets.h"
#include "app/text_util.h"
#include "app/threads.h"
#include "app/time_text.h"
#include "im/photo_service.h"
#include "login/context/app_context.h"
#include "platform/base/string_util.h"
#include "platform/ui/controls/menu.h"
#include "platform/ui/core/global_manager.h"
#include "platform/ui/window/window.h"
#include "ruzerazo/session/room_member_readers.h"
#include "ruzerazo/session/ruzerazo_manager.h"
#include "ui/http/http_service.h"
#include "ui/image_view/image_view.h"
#include "ui/image_view/user_level.h"

namespace row_names = member_item_names;

namespace {

// Serves for both the requests and the filter in OnHttpResourceReady, for avatars and god icons
// alike; changing one use alone would make arriving pictures be ignored.
constexpr int kMemberAvatarResource = 2;
constexpr int kMemberQueryOk = 200;
constexpr wchar_t kLogMemberQuery[] = L"MemberItem query {0} in room {1}: code {2}, records {3}";

// Gives null both when the skin has no control of that name and when it has one of another class,
// so users of the result must test it.
template <class T>
T* FindRowControl(ui::Box* row, const wchar_t* name) {
  return dynamic_cast<T*>(row->FindSubControl(name));
}

void ShowRowControlIf(ui::Control* control, bool visible) {
  if (control) control->SetVisible(visible);
}

}  // namespace

MemberItem::MemberItem(int64_t room_id, int kind) : row_kind_(kind), row_room_id_(room_id) {}

MemberItem::~MemberItem() {
  // Holds one closure for each id registered in ListenForDownload.
  for (auto& unregister : download_unregisters_) unregister();
}

void MemberItem::InitControls() {
  AttachBubbledEvent(ui::kEventClick, ToWeakCallback([this](ui::EventArgs* args) { return OnItemClick(args); }));
  AttachBubbledEvent(ui::kEventMouseMenu, ToWeakCallback([this](ui::EventArgs* args) { return OnItemMenu(args); }));
  iv_avatar_ = FindRowControl<ImageView>(this, row_names::kAvatar);
  name_ = FindRowControl<ui::Label>(this, row_names::kName);
  shangmai_ = FindRowControl<ui::Button>(this, row_names::kShangmai);
  checking_ = FindSubControl(row_names::kChecking);
  kick_out_ = FindRowControl<ui::Button>(this, row_names::kKickOut);
  tag_master_ = FindSubControl(row_names::kTagMaster);
  admin_ = FindRowControl<ui::Button>(this, row_names::kAdmin);
  hbox_age_gender_ = FindRowControl<ui::Box>(this, row_names::kAgeGender);
  gender_ = FindSubControl(row_names::kGender);
  age_ = FindRowControl<ui::Label>(this, row_names::kAge);
  vip_ = FindSubControl(row_names::kVip);
  god_icons_ = FindRowControl<ui::Box>(this, row_names::kGodIcons);
  if (iv_avatar_) iv_avatar_->SetImagePath(nim_comp::PhotoService::GetInstance()->GetDefaultUserPhoto());
  // "checking" stays as the skin has it (hidden): the host dialogs show it on pending hosts only.
}

void MemberItem::SetMember(const RoomMember& member) {
  row_member_ = member;
  SetName(nbase::UTF8ToWide(member.token));
  // A member without a nickname is shown by his token, so the name is blank only if both are
  // empty.
  if (name_) name_->SetUTF8Text(member.nickname.empty() ? member.token : member.nickname);

  // Registered before the path is asked for, so a file that arrives in between is not missed.
  ListenForDownload(member.token);
  const std::wstring avatar =
      GetHttpResourcePath(HttpResourceType(kMemberAvatarResource), member.token, ThumbUrl40(member.avatar));
  // A row of the online list shows one member after another: without a picture of his own, the
  // default one, not the last member's.
  if (iv_avatar_) {
    iv_avatar_->SetImagePath(avatar.empty() ? nim_comp::PhotoService::GetInstance()->GetDefaultUserPhoto() : avatar);
  }

  const bool male = member.IsMale();
  if (hbox_age_gender_) {
    const std::wstring colour = male ? row_names::kBlueGender : row_names::kPinkGender;
    if (hbox_age_gender_->GetBkColor() != colour) hbox_age_gender_->SetBkColor(colour);
  }
  if (gender_) gender_->SetBkImage(male ? row_names::kMaleSign : row_names::kFemaleSign);
  // The birthday takes precedence; the record's own age number is used only when there is no
  // birthday text.
  const std::string age = member.birthday.empty() ? std::to_string(member.age) : GetAgeFromBirthday(member.birthday);
  if (age_) age_->SetUTF8Text(age);

  if (god_icons_) god_icons_->RemoveAll();
  // These entries point at controls inside the box emptied above. Keeping them would let a late
  // notice reach icons that no longer belong to the row.
  god_icon_controls_.clear();
  for (const std::string& url : member.god_icons) {
    if (god_icon_controls_.size() >= row_names::kMaxGodIcons) break;
    // Empty URLs are passed over without using up a place: of eight URLs with one empty, the first
    // six with text are shown, provided each box yields its icon.
    if (url.empty() || !god_icons_) continue;
    auto* box = new ui::Box();
    ui::GlobalManager::FillBox(box, row_names::kIconSkin);
    god_icons_->Add(box);
    ui::Control* icon = box->FindSubControl(row_names::kIcon);
    if (!icon) continue;
    god_icon_controls_.emplace_back(url, icon);
    // A URL that appears twice is registered once, while both its icons are recorded and both get
    // the picture.
    ListenForDownload(url);
    const std::wstring path = GetHttpResourcePath(HttpResourceType(kMemberAvatarResource), url, ThumbUrl16(url));
    if (!path.empty()) icon->SetBkImage(path);
  }

  // A chat-room member's level comes from his extension as vip_level; a user record may carry
  // only the other field.
  const std::wstring vip = GetDiamondLevelIconPathByText(
      member.vip_level.empty() ? member.diamond_vip_level_v2 : member.vip_level);
  if (vip_) {
    if (!vip.empty()) vip_->SetBkImage(vip);
    // The control is reused from member to member, so it is hidden again when the new one has no
    // level icon.
    vip_->SetVisible(!vip.empty());
  }
  UpdateRoleMarks();
  UpdateButtons();
}

void MemberItem::SetMemberBlackName(const RoomMember& member) {
  SetMember(member);
  // Applied after SetMember, and only to the label's normal state.
  if (name_) name_->SetStateTextColor(ui::kControlStateNormal, row_names::kBlackName);
}

bool MemberItem::OnItemClick(ui::EventArgs* args) {
  if (!args) return false;
  // The row replaces whatever wParam held, so the callback can tell which member was clicked
  // whichever child control raised the event.
  args->wParam = reinterpret_cast<ui::WPARAM>(this);
  if (row_click_callback_) row_click_callback_(args);
  return false;
}

std::vector<std::string> MemberItem::ShownGodIcons() const {
  // Lists recorded icons only; a URL whose box had no icon control is left out.
  std::vector<std::string> urls;
  for (const auto& [url, control] : god_icon_controls_) urls.push_back(url);
  return urls;
}

// ---- Buttons and marks ---------------------------------------------------------------------------

void MemberItem::ApplyLook() {
  // Collects the facts about the row's member and the local user, leaves the decision to PlanLook,
  // and then only carries out its plan. The facts are read anew on each call, so after a change of
  // rights it is enough to call one of the Update methods.
  RuzeRazoManager* manager = RuzeRazoManager::GetInstance();
  const std::string me = AppContext::GetInstance()->GetToken();
  const RoomInfo room = manager->GetRoomInfo();
  member_row::Input in;
  in.kind = row_kind_;
  // The empty test matters because two empty texts are equal: without it, a row with no token
  // would count as the owner's whenever the room's owner token is empty too.
  in.owner_row = !row_member_.token.empty() && row_member_.token == room.GetOwnerToken();
  in.row_admin = manager->IsAdmin(row_member_.token);
  in.own_row = !me.empty() && row_member_.token == me;
  // The same guard for the local user: with an empty token he is neither the owner nor, two lines
  // below, the host.
  in.self_owner = !me.empty() && me == room.GetOwnerToken();
  in.self_admin = manager->IsAdmin(me);
  in.self_host = !me.empty() && manager->GetHostToken() == me;
  const member_row::Look look = member_row::PlanLook(in);
  ShowRowControlIf(shangmai_, look.shangmai);
  ShowRowControlIf(kick_out_, look.kick_out);
  // An empty text in the plan means no change of label, not a blank button.
  if (kick_out_ && !look.kick_out_text.empty()) kick_out_->SetText(look.kick_out_text);
  ShowRowControlIf(admin_, look.admin);
  if (admin_ && !look.admin_text.empty()) admin_->SetText(look.admin_text);
  if (tag_master_) {
    if (!look.tag.empty()) tag_master_->SetBkImage(look.tag);
    // The mark's visibility follows from the tag alone: no image name, no mark.
    tag_master_->SetVisible(!look.tag.empty());
  }
}

// These three run the same full pass, so calling one of them refreshes the buttons and the mark
// together.
void MemberItem::UpdateShangmaiButton() { ApplyLook(); }
void MemberItem::UpdateButtons() { ApplyLook(); }
void MemberItem::UpdateRoleMarks() { ApplyLook(); }

// ---- The online menu -----------------------------------------------------------------------------

bool MemberItem::OnItemMenu(ui::EventArgs*) {
  // Rows of other kinds and rows without a member send no query.
  if (row_kind_ != kMemberItemOnline || row_member_.token.empty()) return true;
  // Copied now because the reply comes later, when the row may show someone else; it is checked
  // against what was asked for.
  const std::string token = row_member_.token;
  const int64_t room_id = row_room_id_;
  nim_ruzerazo::RuzeRazo::GetMembersByIdsOnlineAsync(
      room_id, {token},
      ToWeakCallback([this, token, room_id](int64_t answered_room, int code,
                                            const std::vector<nim_ruzerazo::RuzeRazoMemberInfo>& members) {
        QLOG_APP(kLogMemberQuery) << LoggedAccount(token) << answered_room << code << members.size();
        // A failed query, another room's answer or an empty list ends here without a menu. The
        // emptiness test has to come before front() is called below.
        if (code != kMemberQueryOk || answered_room != room_id || members.empty()) return;
        // Only a record of this row's member counts.
        const RoomMember fetched = RoomMemberFromSdk(members.front());
        if (fetched.token != token) return;
        PostTask(kThreadUI, ToWeakCallback([this, fetched] { ApplyFetchedMember(fetched); }));
      }));
  return true;
}

void MemberItem::ApplyFetchedMember(const RoomMember& fetched) {
  // Only the mute state is taken over; the other fields stay as SetMember stored them.
  row_member_.temp_muted = fetched.temp_muted;
  // The menu opens where the pointer is once the reply has arrived, which may differ from where
  // the click was made.
  ShowOnlineMenu(ui::GetCursorPos());
}

void MemberItem::ShowOnlineMenu(const ui::UiPoint& point) {
  RuzeRazoManager* manager = RuzeRazoManager::GetInstance();
  const std::string me = AppContext::GetInstance()->GetToken();
  // OnItemMenu looks only at the row's kind and token. Ownership is tested here, after the reply,
  // so a change during the wait is respected.
  if (row_kind_ != kMemberItemOnline || me.empty() || me != manager->GetRoomInfo().GetOwnerToken()) return;
  // The owner's own row and members already in the host list get no menu, as there is nobody to
  // appoint.
  if (row_member_.token == me || manager->IsInHostList(row_member_.token)) return;
  ui::Window* window = GetWindow();
  auto* menu = new ui::CMenuWnd(window ? window->GetHWND() : 0);
  if (!menu->Init(row_names::kOnlineMenu, point)) return;
  if (ui::MenuElement* item = menu->FindMenuItem(row_names::kSetHost)) {
    item->SetVisible(true);
    item->AttachSelect(ToWeakCallback([this](ui::EventArgs* args) {
      if (!args) return true;
      // The callback receives the row here, not the menu item that was selected, and so can read
      // the member from it.
      args->wParam = reinterpret_cast<ui::WPARAM>(this);
      if (row_menu_callback_) row_menu_callback_(args);
      return true;
    }));
  }
  // Shown last, once the item is visible and its handler attached.
  menu->Show();
}

// ---- Downloads -----------------------------------------------------------------------------------

void MemberItem::ListenForDownload(const std::string& id) {
  // insert reports false for an id already in the set, so repeated SetMember calls do not register
  // it again. Ids of earlier members stay registered until the row is destroyed; their notices
  // match neither the current token nor a current icon and change nothing.
  if (id.empty() || !listened_ids_.insert(id).second) return;
  download_unregisters_.push_back(RegHttpDownloadCallbackFor(
      id, ToWeakCallback([this](HttpResourceType type, const std::string& arrived, const std::wstring& path) {
        // Any thread: the ids and icons are read on the UI thread, where they change.
        PostTask(kThreadUI, ToWeakCallback([this, type, arrived, path] {
                   OnHttpResourceReady(static_cast<int>(type), arrived, path);
                 }));
      })));
}

void MemberItem::OnHttpResourceReady(int type, const std::string& id, const std::wstring& path) {
  if (type != kMemberAvatarResource) return;
  // A token match is the avatar and ends the search; any other id is looked up among the god
  // icons.
  if (id == row_member_.token) {
    if (iv_avatar_) iv_avatar_->SetImagePath(path);
    return;
  }
  // The loop does not stop at the first match, so icons sharing a URL are updated together.
  for (const auto& [url, icon] : god_icon_controls_) {
    if (url == id) icon->SetBkImage(path);
  }
}
