#include "im/session/session_item.h"

#include <sstream>
#include <utility>

#include "app/app_dirs.h"
#include "app/text_util.h"
#include "app/threads.h"
#include "im/im_user_constants.h"
#include "im/richtext/message_text.h"
#include "im/session/p2p_extension.h"
#include "im/session/session_manager.h"
#include "platform/base/string_util.h"
#include "platform/nim/wrapper/nim_talk.h"
#include "im/subscribe_event_manager.h"
#include "platform/nim/wrapper/nim_msglog.h"
#include "platform/ui/controls/label.h"
#include "platform/ui/controls/menu.h"
#include "platform/ui/window/window.h"
#include "platform/ui/core/global_manager.h"
#include "platform/ui/core/string_table.h"
#include "ui/http/http_service.h"
#include "ui/image_view/image_view.h"
#include "ui/msgbox/msgbox.h"

namespace session {
namespace {

constexpr wchar_t kSessionItemSkin[] = L"main/session_item.xml";
constexpr HttpResourceType kSessionAvatar = HttpResourceType(2);
constexpr int kMaxUnreadShown = 99;
constexpr wchar_t kUnknownMsgId[] = L"STRID_SESSION_UNKNOWN_MSG";
constexpr wchar_t kSessionItemMenu[] = L"session_item_menu.xml";
constexpr wchar_t kDeleteSessionItem[] = L"del_session_item";
constexpr ui::WPARAM kRowDeleted = 0;

ui::Label* LabelIn(ui::Box* box, const wchar_t* name) { return dynamic_cast<ui::Label*>(box->FindSubControl(name)); }

}  // namespace

SessionItem* SessionItem::Create(ResetUnread reset_unread) {
  auto* item = new SessionItem;
  ui::GlobalManager::FillBox(item, kSessionItemSkin);
  item->reset_unread_ = std::move(reset_unread);
  item->head_image_ = dynamic_cast<ImageView*>(item->FindSubControl(L"head_image"));
  item->AttachDoubleClick(item->ToWeakCallback([item](ui::EventArgs* args) { return item->OnDbClicked(args); }));
  item->AttachMenu(item->ToWeakCallback([item](ui::EventArgs* args) { return item->OnMenu(args); }));
  return item;
}

SessionItem::~SessionItem() {
  if (unregister_download_) unregister_download_();
}

std::string SessionItem::HeadId() const {
  std::ostringstream id;
  id << static_cast<const void*>(this) << data_.id_;
  return id.str();
}

void SessionItem::HearOwnPicture() {
  // Registered for the row's own picture only: a row hearing every download made a list of N
  // rows answer N x N arrivals on its first fill.
  const std::string id = HeadId();
  if (id == heard_head_id_) return;
  if (unregister_download_) unregister_download_();
  heard_head_id_ = id;
  unregister_download_ = RegHttpDownloadCallbackFor(
      id, ToWeakCallback([this](HttpResourceType type, const std::string& id, const std::wstring& path) {
        if (type != kSessionAvatar) return;
        PostTask(kThreadUI, ToWeakCallback([this, id, path] {
                   if (head_image_ && id == HeadId()) head_image_->SetImagePath(path);
                 }));
      }));
}

std::wstring SessionItem::UnreadText(int unread) {
  return unread > kMaxUnreadShown ? L"99+" : std::to_wstring(unread);
}

void SessionItem::InitMsg(const SessionRow& row) {
  data_ = row.data;
  // A peer the extension leaves nameless is still listed, under his account.
  name_ = row.names.name.empty() ? data_.id_ : row.names.name;
  avatar_ = row.names.avatar;
  SetName(nbase::UTF8ToWide(data_.id_));
  SetUTF8DataID(data_.id_);
  if (auto* label = LabelIn(this, L"label_name")) label->SetUTF8Text(name_);
  if (head_image_) {
    HearOwnPicture();
    // The default face until (or unless) his picture is downloaded.
    const std::wstring path = GetHttpResourcePath(kSessionAvatar, HeadId(), ThumbUrl40(avatar_));
    head_image_->SetImagePath(path.empty() ? GetModuleDir() + nim_comp::kDefaultUserPhoto : path);
  }
  if (auto* label = LabelIn(this, L"label_msg")) label->SetText(row.text);
  UpdateUnread();
  if (auto* time = LabelIn(this, L"label_time")) {
    const bool shown = data_.msg_timetag_ > 0 && data_.msg_status_ != nim::kNIMMsgLogStatusDeleted;
    time->SetVisible(shown);
    if (shown) time->SetText(nim_comp::FormatMessageTime(data_.msg_timetag_, true));
  }
}

void SessionItem::UpdateUnread() {
  if (auto* box = FindSubControl(L"box_unread")) box->SetVisible(data_.unread_count_ > 0);
  if (auto* label = LabelIn(this, L"label_unread")) label->SetText(UnreadText(data_.unread_count_));
}

bool SessionItem::OnDbClicked(ui::EventArgs*) {
  // Copies: the reset or the open may replace this row.
  const std::string id = data_.id_;
  if (IsSpecialAccount(id)) {
    if (reset_unread_) reset_unread_(id);
    ShowMsgBox(0, ui::MutiLanSupport::GetInstance()->GetStringViaID(kUnknownMsgId), L"提示", L"确定", L"取消", nullptr);
    return true;
  }
  SessionPeerInfo peer{id, name_, avatar_};
  SessionManager::GetInstance()->OpenSessionBox(static_cast<nim::NIMSessionType>(data_.type_), false, std::move(peer));
  return true;
}

bool SessionItem::OnMenu(ui::EventArgs*) {
  ui::Window* window = GetWindow();
  auto* menu = new ui::CMenuWnd(window ? window->GetHWND() : 0);
  if (!menu->Init(kSessionItemMenu, ui::GetCursorPos())) return true;
  if (ui::MenuElement* item = menu->FindMenuItem(kDeleteSessionItem)) {
    item->AttachSelect(ToWeakCallback([this](ui::EventArgs*) {
      OnDeleteMenu();
      return true;
    }));
  }
  menu->Show();
  return true;
}

void SessionItem::OnDeleteMenu() {
  nim::Session::DeleteRecentSession(static_cast<nim::NIMSessionType>(data_.type_), data_.id_, nullptr);
  nim_comp::SubscribeEventManager::GetInstance()->UnsubscribeSession(data_);
  // The list removes the row: nothing of it is touched afterwards.
  SendEvent(ui::kEventNotify, kRowDeleted);
}

void SessionItem::ResetUnreadInSdk(const nim::SessionData& data, nim::NIMSessionType type) {
  nim::Session::SetUnreadCountZeroAsync(type, data.id_, nullptr);
  nim::MsgLog::BatchStatusReadAsync(data.id_, type, nullptr);
}

}  // namespace session
