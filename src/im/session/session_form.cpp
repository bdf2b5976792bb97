#include "im/session/session_form.h"

#include "im/session/custom_layout.h"
#include "im/session/merge_item.h"
#include "im/session/session_box.h"
#include "im/session/session_constants.h"
#include "im/session/session_manager.h"
#include "platform/base/path_util.h"
#include "platform/base/string_util.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/controls/list_box.h"
#include "platform/ui/controls/tab_box.h"
#include "platform/ui/core/global_manager.h"
#include "platform/ui/core/string_table.h"
#include "ui/msgbox/msgbox.h"

namespace session {

namespace names = session_names;

std::wstring SessionForm::GetSkinFolder() { return names::kSkinFolder; }
std::wstring SessionForm::GetSkinFile() { return names::kFormSkin; }
std::wstring SessionForm::GetWindowClassName() const { return names::kFormClassName; }
std::wstring SessionForm::GetWindowId() const { return names::kFormClassName; }

ui::Control* SessionForm::CreateControl(const std::wstring& pstrClass) {
  if (pstrClass == names::kCustomTabBoxTag) return new ui::TabBox(new nim_comp::CustomLayout);
  return nullptr;
}

void SessionForm::InitWindow() {
  GetRoot()->AttachBubbledEvent(ui::kEventClick, ToWeakCallback([this](ui::EventArgs* args) { return OnClicked(args); }));
  merge_list_ = dynamic_cast<ui::ListBox*>(FindControl(names::kMergeList));
  session_box_tab_ = dynamic_cast<ui::TabBox*>(FindControl(names::kSessionBoxTab));
  if (merge_list_) {
    merge_list_->AttachSelect(ToWeakCallback([this](ui::EventArgs* args) { return OnMergeListSelected(args); }));
  }
}

int SessionForm::SessionCount() const { return merge_list_ ? static_cast<int>(merge_list_->GetCount()) : 0; }

SessionBox* SessionForm::CreateSessionBox(nim::NIMSessionType type, const SessionPeerInfo& peer) {
  if (!merge_list_ || !session_box_tab_) return nullptr;
  const std::wstring id = nbase::UTF8ToWide(peer.id);
  if (FindSessionBox(id) || FindMergeItem(id)) return nullptr;

  auto* item = new MergeItem;
  ui::GlobalManager::FillBox(item, names::kMergeItemSkin);
  merge_list_->Add(item);
  item->InitControl(peer.id);
  if (ui::Control* close = item->FindSubControl(names::kMergeItemClose)) {
    close->AttachClick(ToWeakCallback([this, session_id = peer.id](ui::EventArgs*) { return OnMergeItemClose(session_id); }));
  }

  auto* box = new SessionBox(peer, type);
  session_box_tab_->Add(box);
  ui::GlobalManager::FillBox(box, names::kBoxSkin);
  box->SetName(id);
  box->InitSessionBox();

  if (merge_list_->GetCount() > 1) {
    merge_list_->SetVisible(true);
  } else {
    active_box_ = box;
  }
  merge_list_->SelectItem(merge_list_->GetItemIndex(item), false, false);
  SetActiveSessionBox(id, false);
  AdjustFormSize();
  return box;
}

SessionBox* SessionForm::FindSessionBox(const std::wstring& session_id) const {
  if (!session_box_tab_) return nullptr;
  for (size_t i = 0; i < session_box_tab_->GetCount(); ++i) {
    auto* box = dynamic_cast<SessionBox*>(session_box_tab_->GetItemAt(i));
    if (box && box->GetName() == session_id) return box;
  }
  return nullptr;
}

MergeItem* SessionForm::FindMergeItem(const std::wstring& session_id) const {
  if (!merge_list_) return nullptr;
  for (size_t i = 0; i < merge_list_->GetCount(); ++i) {
    auto* item = dynamic_cast<MergeItem*>(merge_list_->GetItemAt(i));
    if (item && item->GetName() == session_id) return item;
  }
  return nullptr;
}

void SessionForm::CloseSessionBox(const std::string& session_id) {
  if (session_id.empty()) return;
  const std::wstring id = nbase::UTF8ToWide(session_id);
  if (MergeItem* item = FindMergeItem(id)) merge_list_->Remove(item);
  if (SessionBox* box = FindSessionBox(id)) {
    box->UninitSessionBox();
    const bool was_active = box == active_box_;
    if (was_active) active_box_ = nullptr;
    // The last page goes with the window.
    if (session_box_tab_->GetCount() >= 2) session_box_tab_->Remove(box);
    if (was_active && session_box_tab_->GetCount() >= 1 && SessionCount() >= 1) {
      // The page the tab box shows now is the one Escape and the caption speak of.
      if (auto* shown = dynamic_cast<SessionBox*>(session_box_tab_->GetItemAt(session_box_tab_->GetCurSel()))) {
        if (MergeItem* row = FindMergeItem(shown->GetName()))
          merge_list_->SelectItem(merge_list_->GetItemIndex(row), false, false);
        SetActiveSessionBox(shown->GetName(), false);
      }
    }
  }
  const int rows = SessionCount();
  if (rows == 1 && merge_list_) merge_list_->SetVisible(false);
  if (rows > 0) {
    AdjustFormSize();
  } else {
    Close(1);
  }
}

void SessionForm::ActiveSessionBox(const std::string& session_id) {
  if (session_id.empty()) return;
  const std::wstring id = nbase::UTF8ToWide(session_id);
  ActivateWindow();
  if (MergeItem* item = FindMergeItem(id)) merge_list_->SelectItem(merge_list_->GetItemIndex(item), false, false);
  SetActiveSessionBox(id, true);
}

bool SessionForm::SetActiveSessionBox(const std::wstring& session_id, bool activate) {
  if (session_id.empty()) return false;
  SessionBox* box = FindSessionBox(session_id);
  if (!box) return false;
  session_box_tab_->SelectItem(box, false, false);
  active_box_ = box;
  if (activate) {
    box->OnActivate();
  } else {
    box->RefreshFormTitle();
  }
  return true;
}

bool SessionForm::OnMergeListSelected(ui::EventArgs*) {
  if (!merge_list_) return true;
  const int index = merge_list_->GetCurSel();
  if (index < 0) return true;
  ui::Control* item = merge_list_->GetItemAt(static_cast<size_t>(index));
  if (item) SetActiveSessionBox(item->GetName(), true);
  return true;
}

bool SessionForm::OnMergeItemClose(const std::string& session_id) {
  CloseSessionBox(session_id);
  return false;
}

void SessionForm::SetMergeItemUnread(const std::string& session_id, int count) {
  if (MergeItem* item = FindMergeItem(nbase::UTF8ToWide(session_id))) item->SetUnread(count);
}

void SessionForm::SetMergeItemHeader(const std::wstring& session_id, const std::wstring& path) {
  if (MergeItem* item = FindMergeItem(session_id)) item->SetIcon(path);
}

void SessionForm::OnNewMsg(SessionBox& box, bool new_window, bool flash) {
  if (new_window) {
    // Shown minimised where it would open, leaving the user where he is.
    ShowWindowCmd(ui::SW_SHOWMINNOACTIVE);
    FlashTaskbar();
    return;
  }
  if (!flash) return;
  if (!IsMinimized() && active_box_ == &box && IsActiveWindow() && IsWindowVisible()) return;
  FlashTaskbar();
}

void SessionForm::SetTaskbarIcon(const std::wstring& path) {
  if (path.empty() || !nbase::FilePathIsExist(path, false)) return;
  icon_path_ = path;
  SetIcon(path);
}

void SessionForm::AdjustFormSize() {
  if (IsMaximized()) return;
  SetMinInfo(names::kFormWidth, names::kFormHeight);
  int width = names::kFormWidth;
  if (merge_list_ && merge_list_->IsOwnVisible()) width += merge_list_->GetFixedWidth();
  Resize(width, names::kFormHeight);
}

void SessionForm::SelectNextMergeItem() {
  const int rows = SessionCount();
  if (rows < 1) return;
  const int next = (merge_list_->GetCurSel() + 1) % rows;
  merge_list_->SelectItem(next, false, true);
}

void SessionForm::OnEscape() {
  if (!active_box_) return;
  bool asked = false;
  active_box_->CheckUnsentContent(asked);
  if (!asked) CloseSessionBox(active_box_->GetSessionId());
}

ui::LRESULT SessionForm::HandleMessage(ui::UINT uMsg, ui::WPARAM wParam, ui::LPARAM lParam) {
  if (uMsg == ui::WM_KEYDOWN && wParam == ui::VK_TAB && ui::IsCtrlHeld(lParam)) {
    SelectNextMergeItem();
    return 0;
  }
  if (uMsg == ui::WM_KEYDOWN && wParam == ui::VK_ESCAPE) {
    OnEscape();
    return 0;
  }
  // The toolkit tells an activation as the window getting the focus.
  if (uMsg == ui::WM_SETFOCUS && active_box_) active_box_->OnActivate();
  return nim_comp::WindowEx::HandleMessage(uMsg, wParam, lParam);
}

ui::LRESULT SessionForm::OnClose(ui::UINT uMsg, ui::WPARAM wParam, ui::LPARAM lParam, bool& bHandled) {
  const int rows = SessionCount();
  if (wParam == 1 || rows == 0 || !active_box_) return nim_comp::WindowEx::OnClose(uMsg, wParam, lParam, bHandled);
  bHandled = true;
  if (rows == 1) {
    CloseSessionBox(active_box_->GetSessionId());
    return 0;
  }
  ShowMsgBox(GetHWND(), ui::MutiLanSupport::GetInstance()->GetStringViaID(names::kClosingMulti), names::kAskTitle,
             names::kYes, names::kNo, ToWeakCallback([this](MsgBoxRet ret) {
               if (ret == MB_YES) OnCloseAllConfirmed();
             }));
  return 0;
}

void SessionForm::OnCloseAllConfirmed() {
  while (SessionCount() > 0) {
    ui::Control* first = merge_list_->GetItemAt(0);
    const std::string id = nbase::WideToUTF8(first->GetName());
    const int before = SessionCount();
    CloseSessionBox(id);
    if (SessionCount() == before) merge_list_->Remove(first);  // a row without a page
  }
}

bool SessionForm::OnClicked(ui::EventArgs* args) {
  const std::wstring name = args && args->pSender ? args->pSender->GetName() : L"";
  if (name == names::kBtnMaxRestore) {
    if (IsMaximized()) {
      Restore();
    } else {
      Maximize();
    }
  } else if (name == names::kBtnClose) {
    if (active_box_) CloseSessionBox(active_box_->GetSessionId());
  } else if (name == names::kBtnMin) {
    Minimize();
  }
  return true;
}

ui::LRESULT SessionForm::OnDestroy(ui::UINT uMsg, ui::WPARAM wParam, ui::LPARAM lParam, bool& bHandled) {
  // The pages leave the manager before the controls go.
  if (session_box_tab_) {
    for (size_t i = 0; i < session_box_tab_->GetCount(); ++i) {
      if (auto* box = dynamic_cast<SessionBox*>(session_box_tab_->GetItemAt(i))) box->UninitSessionBox();
    }
  }
  active_box_ = nullptr;
  merge_list_ = nullptr;
  session_box_tab_ = nullptr;
  return nim_comp::WindowEx::OnDestroy(uMsg, wParam, lParam, bHandled);
}

}  // namespace session
