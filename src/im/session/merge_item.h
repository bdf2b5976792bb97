// session::MergeItem: a conversation's row in the private-chat window's merge list (shown while
// two or more conversations are open): the peer's avatar and name, the unread badge ("99+"
// above 99) and a close button that takes the badge's place while the mouse is over the row.
// The window attaches the close button's click. UI thread only.
#pragma once

#include <string>

#include "platform/ui/controls/label.h"
#include "platform/ui/controls/list_box.h"

namespace session {

class MergeItem : public ui::ListContainerElement {
 public:
  MergeItem() = default;
  ~MergeItem() override = default;
  MergeItem(const MergeItem&) = delete;
  MergeItem& operator=(const MergeItem&) = delete;

  // After the row is filled from "session/merge_item.xml": finds its controls, is named with
  // the session id, hears the mouse, and shows the peer's name and avatar as the services know
  // them (the conversation gives its own title as soon as it has one).
  void InitControl(const std::string& session_id);
  // The name, also as the row's tooltip.
  void SetTitle(const std::wstring& title);
  void SetIcon(const std::wstring& path);
  // Below 1 hides the badge; above 99 "99+", else the count.
  void SetUnread(int count);
  int GetUnread() const { return unread_; }

  // The badge's text for a count ("" below 1).
  static std::wstring UnreadText(int count);

 private:
  bool OnMouseEnter(ui::EventArgs* args);
  bool OnMouseLeave(ui::EventArgs* args);

  ui::Control* icon_ = nullptr;
  ui::Label* name_ = nullptr;
  ui::Control* close_ = nullptr;
  ui::Label* unread_label_ = nullptr;
  int unread_ = 0;
};

}  // namespace session
