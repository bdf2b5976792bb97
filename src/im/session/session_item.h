// session::SessionItem: a row of the lobby's recent sessions, showing one session at a time: the peer's avatar and name (from
// the last message's P2PExtension), the last text message, its time and the unread badge
// ("99+" from 100 on). A double click opens the conversation, or for a system account resets
// the count and says the message cannot be shown here. Its menu deletes the recent session:
// from the SDK, then the row raises its notify event with code 0 for the list to remove it.
// UI thread only.
#pragma once

#include <functional>
#include <string>

#include "platform/base/callback.h"
#include "im/session/session_rows.h"
#include "platform/nim/wrapper/nim_session.h"
#include "platform/ui/controls/list_box.h"

class ImageView;

namespace session {

class SessionItem : public ui::ListContainerElement {
 public:
  // Asked of the list for a system account's row: its unread count goes to 0.
  using ResetUnread = std::function<void(const std::string& session_id)>;

  // Built from "main/session_item.xml".
  static SessionItem* Create(ResetUnread reset_unread);
  ~SessionItem() override;

  // Shows the session, with the peer's name (his account when the extension names none).
  void InitMsg(const SessionRow& row);
  // The badge.
  void UpdateUnread();

  const nim::SessionData& data() const { return data_; }
  const std::string& name() const { return name_; }

  static std::wstring UnreadText(int unread);

  // The session's unread count 0 in the SDK, and its messages read.
  static void ResetUnreadInSdk(const nim::SessionData& data, nim::NIMSessionType type);

 private:
  bool OnDbClicked(ui::EventArgs* args);
  bool OnMenu(ui::EventArgs* args);
  // "del_session_item": the recent session leaves the SDK, then the list removes the row.
  void OnDeleteMenu();
  std::string HeadId() const;
  // Listens for the download of this row's picture (again when its id changed).
  void HearOwnPicture();

  nim::SessionData data_;
  std::string name_;
  std::string avatar_;
  ResetUnread reset_unread_;
  ImageView* head_image_ = nullptr;
  std::string heard_head_id_;
  nbase::StdClosure unregister_download_;
};

}  // namespace session
