/*
 * Draws one seat of the room and turns clicks and menu choices on it into callbacks for the
 * window. The seat's rules live in a SeatView record, either the board's or the view's own; the
 * setters here pass the change to that record together with the current Context, then call
 * Refresh, which copies the record into the controls. The speaking mark and the emoji are instead
 * shown directly and end by delayed tasks. Menus are planned by PlanSeatMenu from a snapshot of
 * roles and seat state, and OpenMenu carries the plan out. Avatar downloads finish on other
 * threads and are moved to the UI thread before they touch the seat.
 */
#include "ruzerazo/window/widgets/ui_seat_view.h"

#include <filesystem>

#include "app/app_dirs.h"
#include "app/log/log.h"
#include "app/text_util.h"
#include "app/threads.h"
#include "login/context/app_context.h"
#include "platform/base/string_util.h"
#include "platform/ui/controls/menu.h"
#include "platform/ui/core/global_manager.h"
#include "ruzerazo/session/records/emotion_info.h"
#include "ruzerazo/session/records/room_state.h"
#include "ruzerazo/session/ruzerazo_manager.h"
#include "ruzerazo/window/emoji_source.h"
#include "ui/custom_control_factory.h"
#include "ui/http/http_service.h"
#include "ui/image_view/image_view.h"

namespace {

constexpr char kDownloadSuffix[] = "UiSeatView";
constexpr HttpResourceType kAvatarResource = HttpResourceType(2);
constexpr HttpResourceType kEmojiResource = HttpResourceType(4);
constexpr char kLocalEmoji[] = "1";
constexpr char kRemoteEmoji[] = "0";
constexpr wchar_t kStickerFolder[] = L"res/stickers/gif/";
constexpr wchar_t kStickerType[] = L".gif";
constexpr char kMaleGender[] = "1";
constexpr wchar_t kMenuList[] = L"menu_list";
constexpr wchar_t kMenuItemClass[] = L"menu_item";
constexpr wchar_t kMenuLabelAttributes[] =
    L"width=\"stretch\" height=\"32\" font=\"system_12\" normaltextcolor=\"darkcolor\" "
    L"textpadding=\"12,0,8,0\" mouse=\"false\"";
// An admin's name in the host-seat menu, in the display width of the room's other short names.
constexpr int kMenuNameWidth = 8;
constexpr wchar_t kLogBadEmojiId[] = L"UiSeatView: emoji id \"{0}\" names no sticker";
constexpr wchar_t kLogForeignEmoji[] = L"UiSeatView: emoji picture {0} is off the service's picture host";

// A sticker id names a file in the sticker folder and nothing outside it.
bool IsStickerId(const std::string& id) {
  if (id.empty()) return false;
  for (const char c : id) {
    // Dots and slashes do not pass, so an id cannot form a path: "smile_01" is accepted, "../a" is
    // refused.
    const bool ok = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' ||
                    c == '-';
    if (!ok) return false;
  }
  return true;
}

// Null when the control is missing or of another type; the code below checks these pointers before
// use, so a skin may leave parts out.
template <typename T>
T* Find(ui::Box* box, const wchar_t* name) {
  return dynamic_cast<T*>(box->FindSubControl(name));
}

}  // namespace

UiSeatView::UiSeatView() {
  // Creates the controls that the lookups below search for, so it has to come first.
  ui::GlobalManager::FillBox(this, kSkin);
  seat_image_ = Find<ImageView>(this, L"seat");
  mask_ = Find<ui::Control>(this, L"mask");
  ctrl_emoji_ = Find<ui::Control>(this, L"ctrl_emoji");
  select_love_ = Find<ui::Control>(this, L"select_love");
  charm_value_ = Find<ui::Label>(this, L"charm_value");
  charm_box_ = Find<ui::Box>(this, L"charm_box");
  speaker_name_ = Find<ui::Label>(this, L"speaker_name");
  name_box_ = Find<ui::Box>(this, L"name_box");
  seat_num_ = Find<ui::Label>(this, L"seat_num");
  publish_ = Find<ui::Button>(this, L"publish");
  speak_ = Find<ui::Control>(this, L"speak");
  king_ = Find<ui::Control>(this, L"king");
  ctrl_bg_ = Find<ui::Control>(this, L"ctrl_bg");
  unregister_download_ = RegHttpDownloadCallback(
      ToWeakCallback([this](HttpResourceType type, const std::string& id, const std::wstring& path) {
        OnHttpResourceReady(type, id, path);
      }));
  AttachClick([this](ui::EventArgs* args) { return OnSeatClicked(args); });
  // The host's publish button is the seat's too: its click goes to the window as "publish".
  if (publish_) publish_->AttachClick([this](ui::EventArgs* args) { return OnSeatClicked(args); });
  AttachMenu([this](ui::EventArgs* args) { return OnSeatMenu(args); });
  Refresh();
}

UiSeatView::~UiSeatView() {
  // Download completions arrive on other threads: none runs once this starts going.
  CancelWeakCallbacks();
  if (unregister_download_) unregister_download_();
  // The menu's close handler is a weak callback and was cancelled above, so closing the menu does
  // not reach back into this object.
  if (open_menu_) open_menu_->Close();
}

void UiSeatView::Bind(SeatBoard* board, SeatView* seat) {
  board_ = board;
  // With no seat given, the view falls back to its own record, so seat_ can be used everywhere
  // without a null check. A board and seat passed in are only borrowed: they have to outlive the
  // view or be replaced by another Bind.
  seat_ = seat ? seat : &own_seat_;
  Refresh();
}

SeatContext UiSeatView::Context() const {
  if (board_) return board_->Context();
  // A seat view of no board asks the room session.
  RuzeRazoManager* manager = RuzeRazoManager::GetInstance();
  // Only these four fields are filled here; the others, such as section, keep their defaults.
  SeatContext ctx;
  ctx.my_token = AppContext::GetInstance()->GetToken();
  ctx.self_male = AppContext::GetInstance()->GetAccountInfo().gender == kMaleGender;
  ctx.room_template = manager->GetRoomInfo().templet;
  ctx.self_host = manager->IsSelfHost();
  return ctx;
}

void UiSeatView::SetCallbacks(ui::EventCallback click, ui::EventCallback menu_command) {
  click_callback_ = std::move(click);
  menu_callback_ = std::move(menu_command);
}

bool UiSeatView::OnSeatClicked(ui::EventArgs* args) {
  if (!click_callback_ || !args) return false;
  // The handler learns from wParam which seat was clicked, since one handler can serve many seats.
  args->wParam = reinterpret_cast<ui::WPARAM>(this);
  // The parts stacked on the seat take no mouse, so a click anywhere on it comes from the view
  // itself: it is a click on the seat, as the window's handler names it.
  if (args->pSender == this && seat_image_) args->pSender = seat_image_;
  click_callback_(args);
  return false;
}

bool UiSeatView::OnMenuItemSelected(ui::EventArgs* args) {
  if (!args) return true;
  // The sender stays the chosen menu item, so the handler gets the command from it and the seat
  // from wParam.
  args->wParam = reinterpret_cast<ui::WPARAM>(this);
  if (menu_callback_) menu_callback_(args);
  return true;
}

// ---- Menus

SeatMenuInput UiSeatView::MenuInput() const {
  RuzeRazoManager* manager = RuzeRazoManager::GetInstance();
  const SeatContext ctx = Context();
  SeatMenuInput in;
  // Taken from the record's kind, not from the index, and it decides below whether the admin list
  // is gathered.
  in.host_seat = seat_->kind == seat_kind::kHost;
  in.owner = manager->IsRoomOwner();
  in.admin = manager->IsAdmin(ctx.my_token);
  in.host = ctx.self_host;
  in.room_template = ctx.room_template;
  in.section = ctx.section;
  in.seat_state = seat_->state;
  in.seat_taken = seat_->IsOccupied();
  in.seat_muted = seat_->host_muted;
  // A bound view takes the host from its board, so the menu agrees with the seats on screen; an
  // unbound one asks the room session.
  const std::string host_token = board_ ? (board_->host().IsOccupied() ? board_->host().token : "")
                                        : manager->GetHostToken();
  // With host token "a" and own token "a" the holder is kSelf, with own token "b" it is kOther,
  // and an empty host token gives kNobody.
  in.host_holder = host_token.empty()            ? HostSeatHolder::kNobody
                   : host_token == ctx.my_token ? HostSeatHolder::kSelf
                                                : HostSeatHolder::kOther;
  in.holder_token = host_token;
  in.my_token = ctx.my_token;
  // The check for an empty token keeps a vacant host seat from counting as the owner's when the
  // owner's token is empty too.
  in.holder_owner = !host_token.empty() && host_token == manager->GetRoomInfo().GetOwnerToken();
  in.holder_admin = !host_token.empty() && manager->IsAdmin(host_token);
  if (in.host_seat) {
    for (const RoomMember& admin : manager->GetAdminList()) {
      const std::wstring name = nbase::UTF8ToWide(admin.nickname.empty() ? admin.token : admin.nickname);
      std::wstring shown = TruncateToWidth(name, kMenuNameWidth);
      // The dots are added only when something was cut off, and they come on top of the allowed
      // width.
      if (shown.size() < name.size()) shown += L"...";
      in.admins.push_back({admin.token, std::move(shown)});
    }
  }
  return in;
}

bool UiSeatView::OnSeatMenu(ui::EventArgs*) {
  const SeatMenuInput in = MenuInput();
  if (in.host_seat) {
    // On the host seat only the host, the owner and admins get a menu; for others the event still
    // counts as handled. On other seats the plan itself decides, and one with an empty skin opens
    // nothing.
    if (in.host || in.owner || in.admin) ShowHostSeatMenu();
    return true;
  }
  OpenMenu(PlanSeatMenu(in));
  return true;
}

void UiSeatView::ShowHostSeatMenu() {
  SeatMenuInput in = MenuInput();
  // Plans for the host seat whatever the record's kind. The role check is left to the caller, as
  // OnSeatMenu does it.
  in.host_seat = true;
  OpenMenu(PlanSeatMenu(in));
}

// An item the skin does not hold, made like its own: the item and its label.
ui::MenuElement* UiSeatView::MakeMenuItem(ui::ListBox* list, const SeatMenuItem& item) {
  if (!list) return nullptr;
  auto* element = new ui::MenuElement;
  element->SetClass(kMenuItemClass);
  element->SetName(item.name);
  element->SetDataID(item.data_id);
  auto* label = new ui::Label;
  // Named like a skin label, so OpenMenu can find it by item.label and set its text in the same
  // way for both sorts of item.
  label->SetName(item.label);
  label->ApplyAttributeList(kMenuLabelAttributes);
  element->Add(label);
  list->Add(element);
  return element;
}

void UiSeatView::OpenMenu(const SeatMenuPlan& plan) {
  // Kept before the early return, so the last plan can be read even when no menu was opened.
  last_menu_plan_ = plan;
  if (plan.skin.empty() || !GetWindow()) return;
  // One menu per seat: an earlier one is closed before the next is made.
  if (open_menu_) open_menu_->Close();
  auto* menu = new ui::CMenuWnd(GetWindow()->GetHWND());
  if (!menu->Init(plan.skin, ui::GetCursorPos())) return;
  auto* list = dynamic_cast<ui::ListBox*>(menu->FindControl(kMenuList));
  for (const SeatMenuItem& item : plan.items) {
    ui::MenuElement* element = item.made ? MakeMenuItem(list, item) : menu->FindMenuItem(item.name);
    // An item that the skin lacks is skipped, and the rest of the menu still opens.
    if (!element) continue;
    // Visibility is optional: an item without a value keeps what the skin gives it.
    if (item.visible) element->SetVisible(*item.visible);
    if (!item.text.empty()) {
      if (auto* label = dynamic_cast<ui::Label*>(menu->FindControl(item.label))) label->SetText(item.text);
    }
    element->AttachSelect(ToWeakCallback([this](ui::EventArgs* args) { return OnMenuItemSelected(args); }));
  }
  open_menu_ = menu;
  menu->AttachWindowClose(ToWeakCallback([this, menu](ui::EventArgs*) {
    // The close of an older menu can arrive after a newer one has opened, and it must not clear
    // the pointer to the newer.
    if (open_menu_ == menu) open_menu_ = nullptr;
    return true;
  }));
  menu->Show();
}

// ---- The seat rules

void UiSeatView::SetSeatKind(int index, int kind) {
  // The pattern of all the setters in this part: the record applies the rule first, then Refresh
  // redraws from it. A change made to the record without Refresh would not show.
  seat_->SetSeatKind(index, kind, Context());
  Refresh();
}

bool UiSeatView::SetUser(const RoomMember& member) {
  // The result is kept until after the redraw, which happens whether or not the record took the
  // member.
  const bool set = seat_->SetUser(member, Context());
  Refresh();
  return set;
}

void UiSeatView::ClearUser() {
  seat_->ClearUser(Context());
  Refresh();
}

void UiSeatView::SetLocked() {
  seat_->SetLocked(Context());
  Refresh();
}

void UiSeatView::SetUnlocked() {
  seat_->SetUnlocked(Context());
  Refresh();
}

void UiSeatView::ShowClosedImage() {
  seat_->ShowClosedImage();
  Refresh();
}

void UiSeatView::Reset() {
  seat_->Reset(Context());
  Refresh();
}

void UiSeatView::ApplySeatInfo(const SeatInfo& info) {
  seat_->ApplySeatInfo(info, Context());
  Refresh();
}

void UiSeatView::SetMuted(bool on) {
  seat_->SetMuted(on);
  Refresh();
}

void UiSeatView::ShowCharm(int charm) {
  seat_->ShowCharm(charm);
  Refresh();
}

void UiSeatView::ShowCrownTag(bool on) {
  seat_->ShowCrownTag(on);
  Refresh();
}

void UiSeatView::ShowMemberCharm(const RoomMember& member) {
  seat_->ShowMemberCharm(member);
  Refresh();
}

void UiSeatView::ShowPublishButton() {
  seat_->ShowPublishButton(Context());
  Refresh();
}

void UiSeatView::ShowUnselectedFrame(bool on) {
  seat_->ShowUnselectedFrame(on);
  Refresh();
}

void UiSeatView::SetSelected(bool on) {
  seat_->SetSelected(on);
  Refresh();
}

// ---- Marks with a time

void UiSeatView::ShowSpeaking() {
  seat_->speaking = true;
  if (speak_) speak_->SetVisible(true);
  // Each new sign of speech drops the pending end and starts the full time again, so the mark does
  // not flicker while someone keeps talking.
  speaking_flag_.Cancel();
  PostDelayedTask(kThreadUI, speaking_flag_.ToWeakCallback([this] {
                    seat_->speaking = false;
                    if (speak_) speak_->SetVisible(false);
                  }),
                  kSpeakingUs);
}

void UiSeatView::ShowEmoji(const EmotionInfo& info) {
  std::wstring picture;
  if (info.emotion_type == kLocalEmoji) {
    if (IsStickerId(info.emotion_id)) {
      const std::wstring file = GetModuleDir() + kStickerFolder + nbase::UTF8ToWide(info.emotion_id) + kStickerType;
      // The overload with an error code does not throw; a failed lookup counts as a missing file,
      // and no picture is set.
      std::error_code error;
      if (std::filesystem::exists(std::filesystem::path(file), error)) picture = file;
    } else {
      QLOG_APP(kLogBadEmojiId) << info.emotion_id;
    }
  } else if (info.emotion_type == kRemoteEmoji) {
    if (emoji_source::IsServicePictureUrl(info.emotion_url)) {
      picture = GetHttpResourcePath(kEmojiResource, DownloadId(info.token), info.emotion_url);
    } else {
      QLOG_APP(kLogForeignEmoji) << info.emotion_url;
    }
  }
  // Without a usable picture, an emoji already on show stays, and its time still starts anew
  // below.
  if (!picture.empty() && ctrl_emoji_) {
    emoji_picture_ = picture;
    ctrl_emoji_->SetBkImage(picture);
    ctrl_emoji_->SetVisible(true);
  }
  // The end of an earlier emoji is cancelled, or it would hide the new one too soon.
  emoji_flag_.Cancel();
  PostDelayedTask(kThreadUI, emoji_flag_.ToWeakCallback([this] { HideEmoji(); }), kEmojiUs);
}

void UiSeatView::HideEmoji() {
  emoji_picture_.clear();
  if (!ctrl_emoji_) return;
  ctrl_emoji_->SetBkImage(L"");
  ctrl_emoji_->SetVisible(false);
}

// ---- Drawing

std::string UiSeatView::DownloadId(const std::string& token) const { return token + kDownloadSuffix; }

void UiSeatView::UpdateAvatar() {
  // Refresh runs after every change of the seat, so this key limits requests to a new user or a
  // new avatar address. For token "u1" and avatar "a.png" it is "u1UiSeatView", a line break, then
  // "a.png".
  const std::string key = DownloadId(seat_->token) + "\n" + seat_->avatar;
  if (key == avatar_key_) return;
  avatar_key_ = key;
  // Replaces the path at once, so the previous user's avatar does not stay on the seat.
  avatar_path_ = GetHttpResourcePath(kAvatarResource, DownloadId(seat_->token), ThumbUrl64(seat_->avatar));
}

std::wstring UiSeatView::seat_picture() const {
  // The record's picture is used while no avatar is due; otherwise the avatar's path, or the
  // default face while that path is empty.
  if (!seat_->shows_avatar) return seat_->picture;
  if (!avatar_path_.empty()) return avatar_path_;
  // A full path: the avatar control clips it to the avatar's circle, like the avatar itself.
  return GetModuleDir() + seat_look::kDefaultFace;
}

void UiSeatView::Refresh() {
  const SeatView& s = *seat_;
  // Has to run before seat_picture() is read below, which uses the path set here.
  if (s.shows_avatar) UpdateAvatar();
  if (seat_image_) seat_image_->SetImagePath(seat_picture());
  if (mask_) {
    mask_->SetBkImage(s.mask ? seat_look::kMuteMask : L"");
    mask_->SetVisible(s.mask);
  }
  if (speak_) speak_->SetVisible(s.speaking);
  if (select_love_) select_love_->SetBkImage(s.select_frame);
  if (charm_box_) charm_box_->SetVisible(s.charm_visible);
  if (charm_value_) charm_value_->SetText(s.charm_text);
  if (speaker_name_) {
    speaker_name_->SetText(s.name_text);
    // The margin is read first and only its left side replaced, so the skin's other three sides
    // stay.
    ui::UiRect margin = speaker_name_->GetMargin();
    margin.left = s.name_margin_left;
    speaker_name_->SetMargin(margin);
  }
  if (name_box_) {
    name_box_->SetBkImage(s.name_bk);
    // A width of 0 means the record sets none, and the box keeps its present width.
    if (s.name_width > 0) name_box_->SetFixedWidth(s.name_width);
  }
  if (seat_num_) {
    seat_num_->SetVisible(s.seat_num_visible);
    seat_num_->SetText(s.seat_num_text);
    // An empty colour leaves the one in use, as do the empty background pictures of the boss and
    // king controls below.
    if (!s.seat_num_color.empty()) seat_num_->SetStateTextColor(ui::kControlStateNormal, s.seat_num_color);
  }
  if (ctrl_bg_) {
    ctrl_bg_->SetVisible(s.boss_bg_visible);
    if (!s.boss_bg.empty()) ctrl_bg_->SetBkImage(s.boss_bg);
  }
  if (king_) {
    king_->SetVisible(s.king_visible);
    if (!s.king_bk.empty()) king_->SetBkImage(s.king_bk);
  }
  if (publish_) {
    // These three come from the record on every redraw, so a state set directly on the button
    // lasts only until the next Refresh.
    publish_->SetVisible(s.publish_visible);
    publish_->SetEnabled(s.publish_enabled);
    publish_->SetText(s.publish_text);
  }
}

void UiSeatView::OnHttpResourceReady(HttpResourceType type, const std::string& id, const std::wstring& path) {
  if (type != kAvatarResource) return;
  // The seat can change hands before this task runs, so the token is compared inside the task and
  // not on the download thread.
  PostTask(kThreadUI, ToWeakCallback([this, id, path] {
             // Only the avatar of the user seated now, never an emoji picture.
             if (!seat_->IsOccupied() || id != DownloadId(seat_->token)) return;
             // Stored even while the seat shows no avatar, so a later Refresh with the same key
             // can use it without another request.
             avatar_path_ = path;
             if (seat_image_ && seat_->shows_avatar) seat_image_->SetImagePath(path);
           }));
}

void RegisterSeatViewControl() {
  RegisterCustomControl(L"UiSeatView", [] { return new UiSeatView; });
}
