// session::SessionForm: the one window of private chat. Every open conversation is a page
// (session::SessionBox) of its tab box and a row (session::MergeItem) of its merge list, shown
// while two or more are open. It switches and closes conversations (asking when several are
// open or text is unsent), asks for attention for new messages, and shows the active peer's
// name and avatar as caption and icon. Made by the session manager for the first
// conversation; closes itself with its last. UI thread only; made with `new`.
#pragma once

#include <string>

#include "im/richtext/taskbar_tab_item.h"
#include "im/session/session_peer_info.h"
#include "platform/nim/wrapper/nim_talk.h"
#include "ui/window/window_ex.h"

namespace ui {
class ListBox;
class TabBox;
}  // namespace ui

namespace session {

class MergeItem;
class SessionBox;

class SessionForm : public nim_comp::WindowEx {
 public:
  SessionForm() = default;
  ~SessionForm() override = default;

  std::wstring GetSkinFolder() override;
  std::wstring GetSkinFile() override;
  std::wstring GetWindowClassName() const override;
  std::wstring GetWindowId() const override;
  ui::Control* CreateControl(const std::wstring& pstrClass) override;
  void InitWindow() override;
  ui::LRESULT HandleMessage(ui::UINT uMsg, ui::WPARAM wParam, ui::LPARAM lParam) override;
  ui::LRESULT OnClose(ui::UINT uMsg, ui::WPARAM wParam, ui::LPARAM lParam, bool& bHandled) override;
  ui::LRESULT OnDestroy(ui::UINT uMsg, ui::WPARAM wParam, ui::LPARAM lParam, bool& bHandled) override;

  // A new page and row for the peer; null when the id has one already.
  SessionBox* CreateSessionBox(nim::NIMSessionType type, const SessionPeerInfo& peer);
  void CloseSessionBox(const std::string& session_id);
  // Brings the window forward with that conversation on show.
  void ActiveSessionBox(const std::string& session_id);
  bool SetActiveSessionBox(const std::wstring& session_id, bool activate);
  SessionBox* FindSessionBox(const std::wstring& session_id) const;
  MergeItem* FindMergeItem(const std::wstring& session_id) const;
  void SetMergeItemUnread(const std::string& session_id, int count);
  void SetMergeItemHeader(const std::wstring& session_id, const std::wstring& path);
  // A message was added to `box`: attention, or the minimised window a message made.
  void OnNewMsg(SessionBox& box, bool new_window, bool flash);
  void SetTaskbarIcon(const std::wstring& path);
  void AdjustFormSize();

  SessionBox* active_box() const { return active_box_; }
  int SessionCount() const;
  const std::wstring& icon_path() const { return icon_path_; }

 private:
  bool OnClicked(ui::EventArgs* args);
  bool OnMergeListSelected(ui::EventArgs* args);
  bool OnMergeItemClose(const std::string& session_id);
  void OnCloseAllConfirmed();
  void OnEscape();
  void SelectNextMergeItem();

  ui::ListBox* merge_list_ = nullptr;
  ui::TabBox* session_box_tab_ = nullptr;
  SessionBox* active_box_ = nullptr;
  std::wstring icon_path_;
  nim_comp::TaskbarManager taskbar_manager_;
};

}  // namespace session
