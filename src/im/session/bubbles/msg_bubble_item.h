// nim_comp::MsgBubbleItem: one row of a private conversation's message list: the sender's
// avatar, a time label above the content, the content (a concrete bubble's box inside
// "BubbleBox") and the status marks beside it. The session box makes one per shown message:
//
//   auto* bubble = nim_comp::CreateBubbleFor(msg);  // bubble_factory.h; null: not shown
//   ui::GlobalManager::FillBox(bubble, on_right ? bubble_names::kBubbleRightSkin
//                                               : bubble_names::kBubbleLeftSkin);
//   list->Add(bubble);
//   bubble->SetupControls(on_right);   // on_right = nim_comp::ShowsOnRight(msg)
//   bubble->BindMessage(msg);
//   bubble->SetSessionId(id); bubble->SetSessionType(type);
//   bubble->ShowSenderName(false, ""); bubble->ShowTimeLabel(show);
//
// What the user does with it comes back as the notify event (48) raised on the bubble itself,
// the BubbleAction code in wParam and 0 in lParam, to the bubbled handlers of its ancestors.
// A handler may remove the bubble: the bubble touches nothing of itself afterwards.
// UI thread only.
#pragma once

#include <cstdint>
#include <string>

#include "im/session/bubbles/bubble_constants.h"
#include "platform/nim/wrapper/nim_talk.h"
#include "platform/ui/controls/label.h"
#include "platform/ui/controls/list_box.h"

namespace nim_comp {

// The side rule for the logged-in account (bubble_rules.h).
bool ShowsOnRight(const nim::IMMessage& msg);

class MsgBubbleItem : public ui::ListContainerElement {
 public:
  MsgBubbleItem() = default;
  ~MsgBubbleItem() override = default;
  MsgBubbleItem(const MsgBubbleItem&) = delete;
  MsgBubbleItem& operator=(const MsgBubbleItem&) = delete;

  // Looks its controls up in the skin it was filled from and hides the marks; subclasses then
  // add their content box to "BubbleBox".
  virtual void SetupControls(bool on_right);
  // Copies the message (the bubble is named by its client id), shows the avatar and the mark
  // of its status (none for 7 until ShowStatus(7)); a received team message offers the
  // avatar menu. A bubble may be bound to another message of its kind later (a list that
  // makes bubbles only for the rows in view): it then shows only that one.
  virtual void BindMessage(const nim::IMMessage& msg);
  // The sender's avatar: his cached picture, else the default one; a card the user service
  // lacks a picture for is filled from the message's "name" and "avatar".
  virtual void RefreshAvatar();
  virtual void ShowSenderName(bool show, const std::string& name);
  // Hides every mark, keeps the status in the bound message and shows its mark.
  virtual void ShowStatus(int log_status);
  // Raises kBubbleActionDelete.
  virtual void RequestDelete();

  const nim::IMMessage& GetBoundMessage() const { return msg_; }
  // Which revision of its row the bubble was last filled with (the list's own count; 0 none).
  uint64_t GetShownRevision() const { return shown_revision_; }
  void SetShownRevision(uint64_t revision) { shown_revision_ = revision; }
  bool IsOnRight() const { return on_right_; }
  // The long form of the message time above the bubble, or no label.
  void ShowTimeLabel(bool show);
  // The time the service gave the message (its acknowledgement): a shown label says it.
  void SetMessageTime(int64_t time);
  void HideStatusMarks();

  void SetSessionId(const std::string& session_id) { session_id_ = session_id; }
  const std::string& GetSessionId() const { return session_id_; }
  void SetSessionType(nim::NIMSessionType type) { session_type_ = type; }
  nim::NIMSessionType GetSessionType() const { return session_type_; }

 protected:
  // Raises the action event on the bubble; false when a handler removed the bubble meanwhile.
  bool RaiseAction(BubbleAction action);
  // The bubble menu ("delete") at the cursor; the context-menu event goes on.
  bool ShowBubbleMenu(ui::EventArgs* args);
  // Where the concrete bubble puts its content box.
  ui::Box* bubble_box() const { return bubble_box_; }

  nim::IMMessage msg_;

 private:
  bool OnChildClick(ui::EventArgs* args);
  bool OnAvatarMenu(ui::EventArgs* args);
  // The menu of the skin at the cursor, its item shown and heard.
  void PopupMenu(const wchar_t* skin, const wchar_t* item_name);
  // A menu item chosen: "delete" or "at_ta".
  void OnMenuItem(const std::wstring& item);
  void ShowMark(const wchar_t* name, bool show);

  bool on_right_ = false;
  bool avatar_menu_ = false;
  uint64_t shown_revision_ = 0;
  std::string session_id_;
  nim::NIMSessionType session_type_ = nim::kNIMSessionTypeP2P;
  ui::Box* bubble_box_ = nullptr;
  ui::Label* msg_time_ = nullptr;
  ui::Control* header_button_ = nullptr;
  ui::Label* sender_name_ = nullptr;
};

}  // namespace nim_comp
