#include "im/session/merge_item.h"

#include "im/photo_service.h"
#include "im/user_service.h"
#include "platform/base/string_util.h"

namespace session {

namespace {

constexpr wchar_t kMergeIcon[] = L"merge_item_icon";
constexpr wchar_t kMergeName[] = L"merge_item_name";
constexpr wchar_t kMergeClose[] = L"merge_item_close";
constexpr wchar_t kMergeUnread[] = L"merge_item_unread";
constexpr int kMergeMaxUnreadShown = 99;

}  // namespace

void MergeItem::InitControl(const std::string& session_id) {
  icon_ = FindSubControl(kMergeIcon);
  name_ = dynamic_cast<ui::Label*>(FindSubControl(kMergeName));
  close_ = FindSubControl(kMergeClose);
  unread_label_ = dynamic_cast<ui::Label*>(FindSubControl(kMergeUnread));
  SetName(nbase::UTF8ToWide(session_id));
  // The mouse leaves the row from the row itself or from its close button (a button keeps
  // its enter and leave to itself).
  for (ui::Control* hovered : {static_cast<ui::Control*>(this), close_}) {
    if (!hovered) continue;
    hovered->AttachMouseEnter(ToWeakCallback([this](ui::EventArgs* args) { return OnMouseEnter(args); }));
    hovered->AttachMouseLeave(ToWeakCallback([this](ui::EventArgs* args) { return OnMouseLeave(args); }));
  }
  SetTitle(nim_comp::UserService::GetInstance()->GetDisplayName(session_id, true));
  SetIcon(nim_comp::PhotoService::GetInstance()->GetUserPhoto(session_id));
}

void MergeItem::SetTitle(const std::wstring& title) {
  SetToolTipText(title);
  if (name_) name_->SetText(title);
}

void MergeItem::SetIcon(const std::wstring& path) {
  if (icon_) icon_->SetBkImage(path);
}

std::wstring MergeItem::UnreadText(int count) {
  if (count < 1) return {};
  return count > kMergeMaxUnreadShown ? L"99+" : std::to_wstring(count);
}

void MergeItem::SetUnread(int count) {
  unread_ = count;
  if (!unread_label_) return;
  if (count < 1) {
    unread_label_->SetVisible(false);
    return;
  }
  unread_label_->SetText(UnreadText(count));
  unread_label_->SetVisible(true);
}

bool MergeItem::OnMouseEnter(ui::EventArgs*) {
  if (close_) close_->SetVisible(true);
  if (unread_label_) unread_label_->SetVisible(false);
  return true;
}

bool MergeItem::OnMouseLeave(ui::EventArgs* args) {
  // Leaving for one of the row's own controls is no leaving.
  if (args && GetPos().IsPointIn(args->ptMouse)) return true;
  if (close_) close_->SetVisible(false);
  if (unread_label_ && unread_ > 0) unread_label_->SetVisible(true);
  return true;
}

}  // namespace session
