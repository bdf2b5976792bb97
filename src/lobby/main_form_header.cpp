// The lobby's header, its messages page with the hosted social lists and the unread badge.
#include "app/config/settings.h"
#include "app/log/log.h"
#include "app/text_util.h"
#include "im/session/message_sound.h"
#include "im/session/session_list_manager.h"
#include "im/session/session_manager.h"
#include "im/social/fans_list_manager.h"
#include "im/social/friend_list_manager.h"
#include "lobby/lobby_constants.h"
#include "lobby/main_form.h"
#include "platform/base/string_util.h"
#include "platform/nim/c_api/nim_session_def.h"
#include "platform/ui/controls/option.h"
#include "platform/ui/controls/tree_view.h"
#include "ui/http/http_service.h"
#include "ui/image_view/image_view.h"
#include "ui/image_view/user_level.h"

namespace names = lobby_names;

namespace {

constexpr HttpResourceType kHeaderResourceType{2};
constexpr int kResSuccess = 200;

}  // namespace

std::string MainForm::HeaderDownloadId() const {
  return account_info_.token + names::kHeaderDownloadSuffix;
}

void MainForm::ShowUserInfo() {
  const std::wstring avatar =
      GetHttpResourcePath(kHeaderResourceType, HeaderDownloadId(), ThumbUrl64(account_info_.avatar));
  if (header_image_) header_image_->SetImagePath(avatar);
  if (user_name_) user_name_->SetUTF8Text(account_info_.nickname);
  if (wek_no_) wek_no_->SetText(names::kWekNoPrefix + nbase::UTF8ToWide(account_info_.wekNo));
  const std::wstring level_icon = GetDiamondLevelIconPathByText(account_info_.diamondVipLevel);
  if (!level_icon.empty() && vip_image_) {
    vip_image_->SetBkImage(level_icon);
    vip_image_->SetVisible(true);
  }
  RequestRoomTabs();
}

void MainForm::OnHttpDownloaded(HttpResourceType, const std::string& id, const std::wstring& path) {
  if (id == HeaderDownloadId() && header_image_) header_image_->SetImagePath(path);
}

void MainForm::InitMessageLists() {
  if (auto* msg_switch = dynamic_cast<ui::OptionTemplate<ui::Control>*>(FindControl(names::kMsgSwitch))) {
    // Selected means off: any value but "1" plays no sound, so it shows off.
    if (!session::IsMessageSoundOn()) msg_switch->Selected(true, false);
  }
  if (auto* sessions = dynamic_cast<ui::OptionTemplate<ui::Control>*>(FindControl(names::kBtnSessionList))) {
    sessions->Selected(true, true);
  }
  auto* session_list_manager = session::SessionListManager::GetInstance();
  session_list_manager->AttachListBox(dynamic_cast<ui::ListBox*>(FindControl(names::kSessionList)));
  session::SessionListManager::QueryAllRecentSession();
  FriendListManager::GetInstance()->AttachListBox(dynamic_cast<ui::TreeView*>(FindControl(names::kFollowList)));
  FriendListManager::GetInstance()->RefreshFollowList();
  FansListManager::GetInstance()->AttachListBox(dynamic_cast<ui::ListBox*>(FindControl(names::kFansList)));
  FansListManager::GetInstance()->RefreshFansList();
  unregister_.push_back(session_list_manager->RegUnreadCountChange(
      ToWeakCallback([this](int total) { OnUnreadCountChanged(total); })));
}

void MainForm::OnUnreadCountChanged(int total_unread) {
  if (!box_unread_) return;
  if (total_unread < 1) {
    box_unread_->SetVisible(false);
    return;
  }
  if (label_unread_) label_unread_->SetText(std::to_wstring(total_unread));
  box_unread_->SetVisible(true);
}

void MainForm::MarkAllRead() {
  nim::Session::ResetAllUnreadCountAsync(
      ToWeakCallback([this](int code, const nim::SessionData& change, int total) {
        OnReadAllResult(code, change, total);
      }));
  nim::MsgLog::ReadAllAsync(nullptr);
}

void MainForm::OnReadAllResult(int res_code, const nim::SessionData& change, int total_unread) {
  if (res_code != kResSuccess) {
    QLOG_APP(names::kLogReadAllError) << res_code << change.id_ << total_unread;
    return;
  }
  if (change.command_ == kNIMSessionCommandAllUnreadReset) {
    session::SessionManager::ResetSessionUnread(change);
  }
}

bool MainForm::OnScrollChange(ui::EventArgs* args) {
  if (!args->pSender || args->pSender->GetName() != names::kFollowList) return true;
  FollowList* follow_list = FriendListManager::GetInstance()->GetFollowList();
  if (!follow_list) return true;
  // A follow reply fills the list under this lock: never wait for it.
  if (!follow_list->lock().Try()) return true;
  auto* tree = dynamic_cast<ui::ScrollableBox*>(args->pSender);
  if (tree && tree->GetScrollPos().cy >= tree->GetScrollRange().cy) follow_list->ShowMoreItems();
  follow_list->lock().Unlock();
  return true;
}
