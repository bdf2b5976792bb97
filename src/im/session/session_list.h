// session::SessionList: the recent private sessions of the lobby's list box, kept as the unread
// count of each session (the rows themselves come with private chat's windows) and their total,
// which reaches the registered observers (the lobby's badge). It follows the SDK's session
// changes; a session whose last message lacks a valid P2PExtension is not listed. UI thread
// only.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "platform/base/callback.h"
#include "platform/nim/wrapper/nim_msglog.h"
#include "platform/nim/wrapper/nim_session.h"

namespace ui {
class ListBox;
}

namespace session {

class SessionList : public nbase::SupportWeakCallback {
 public:
  using UnreadCountChange = std::function<void(int total_unread)>;
  // Looks a message up by its client id and answers once (the SDK's message log).
  using MessageLookup = std::function<void(const std::string& client_msg_id,
                                           const nim::MsgLog::QuerySingleMsgCallback& answer)>;

  // Registers for the SDK's session changes (replacing an earlier list's registration).
  explicit SessionList(ui::ListBox* list_box, MessageLookup lookup = {});
  ~SessionList() override;
  SessionList(const SessionList&) = delete;
  SessionList& operator=(const SessionList&) = delete;

  ui::ListBox* list_box() const { return list_box_; }

  // Lists the session once its last message is found with a valid extension: a listed
  // session keeps its later last message against an older change (but for a deletion,
  // command 5) and takes the change's unread count.
  void AddSessionItem(const nim::SessionData& data);
  // The SDK's session change notice.
  void OnChangeCallback(int res_code, const nim::SessionData& data, int total_unread);
  // A listed session with unread messages: 0, here and in the SDK. The id "" (every session,
  // after all were marked read in the SDK) clears every listed one here. The total is told
  // whenever a session is listed.
  void ResetUnreadCount(const std::string& session_id);

  // Returns the closure that ends the registration (harmless once the list is gone).
  nbase::StdClosure RegUnreadCountChange(const UnreadCountChange& callback);
  // Tells every observer the total of the listed sessions' unread counts.
  void UpdateUnreadCount();

  // The session's unread count, -1 when it is not listed.
  int GetUnreadCount(const std::string& session_id) const;
  int total_unread() const;
  size_t size() const { return rows_.size(); }

 private:
  void OnLastMessage(const nim::SessionData& data, const nim::IMMessage& msg);

  ui::ListBox* const list_box_;  // owned by its window
  MessageLookup lookup_;
  std::map<std::string, nim::SessionData> rows_;  // unread_count_ is the row's count
  std::map<uint64_t, UnreadCountChange> callbacks_;
  uint64_t next_key_ = 1;
};

}  // namespace session
