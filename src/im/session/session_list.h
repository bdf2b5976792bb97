// session::SessionList: the recent private sessions of the lobby's list box, newest last message
// first, with the unread count of each session and their total, which reaches the registered
// observers (the lobby's badge). The box makes rows (session::SessionItem) for the sessions in
// view only, through session::SessionRows. It follows the SDK's session changes; a session
// whose last message lacks a valid P2PExtension is not listed. UI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "im/session/p2p_extension.h"
#include "im/session/session_rows.h"
#include "platform/base/callback.h"
#include "platform/nim/wrapper/nim_msglog.h"
#include "platform/nim/wrapper/nim_session.h"

namespace ui {
class ListBox;
struct EventArgs;
}

namespace session {

class SessionItem;

class SessionList : public nbase::SupportWeakCallback {
 public:
  using UnreadCountChange = std::function<void(int total_unread)>;
  // Looks the messages of these client ids up together and answers once with those found (the
  // SDK's message log).
  using MessageLookup = std::function<void(const std::vector<std::string>& client_msg_ids,
                                           const nim::MsgLog::QueryMsgsByIDsCallback& answer)>;

  // Registers for the SDK's session changes (replacing an earlier list's registration) and gives
  // the box (when there is one) the rows of this list.
  explicit SessionList(ui::ListBox* list_box, MessageLookup lookup = {});
  ~SessionList() override;
  SessionList(const SessionList&) = delete;
  SessionList& operator=(const SessionList&) = delete;

  ui::ListBox* list_box() const { return list_box_; }

  // Lists the session once its last message is found with a valid extension: a listed
  // session keeps its later last message against an older change (but for a deletion,
  // command 5) and takes the change's unread count. A count of 0 (read elsewhere), or a
  // conversation in front (read as it came), then resets it here and in the SDK.
  void AddSessionItem(const nim::SessionData& data);
  // The same for the sessions of one answer (the login's recent sessions), their last messages
  // looked up together: their rows are placed together, newest first, so that each joins the
  // list at its end, and the total is told once.
  void AddSessionItems(const std::list<nim::SessionData>& sessions);
  // The SDK's session change notice.
  void OnChangeCallback(int res_code, const nim::SessionData& data, int total_unread);
  // The changes the SDK told in a row (a login's sync tells hundreds): their last messages are
  // looked up together, each change then taken in order as above, and the total told once.
  void OnChangeCallbacks(const std::vector<nim::SessionChange>& changes);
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
  size_t size() const { return rows_->size(); }
  // The listed sessions, top first.
  const SessionRowList& rows() const { return *rows_; }
  // The session's place in the list, -1 when it is not listed.
  int IndexOf(const std::string& session_id) const;

 private:
  // Lists (or updates) the session with its last message found; false when it is not listed.
  // The caller tells the observers the new total (once for many).
  bool OnLastMessage(const nim::SessionData& data, const nim::IMMessage& msg);
  // A session of an answer and its last message found (both held by the lookup's answer).
  struct Found {
    const nim::SessionData* data;
    const nim::IMMessage* msg;
  };
  void PlaceFound(std::vector<Found> found);
  // Logs the change; true when it is followed (a new last message, a success code).
  static bool Follows(int res_code, const nim::SessionData& data, int total_unread);
  // Looks the sessions' last messages up together, then places them as one answer's rows
  // (`answer`) or takes them as changes, in order. The log answers lookups in the order asked.
  void LookUp(std::list<nim::SessionData> sessions, bool answer);
  // Where a row of this data goes among the rows: before the first with an earlier time (the
  // top for a time of 0); -1 for the end. The rows are kept newest first, so it is a binary
  // search.
  int FindInsertIndex(const nim::SessionData& data) const;
  // Shows the session's row with the data, in place or moved where its time puts it; `own` is
  // its place now, -1 when it is not listed.
  void PlaceRow(SessionRow row, int own);
  // The listed session at `index` changed (its unread count among what it shows).
  void RowChanged(size_t index);
  // The merge row of the session's open conversation, if any, takes its unread count.
  static void TellOpenConversation(const nim::SessionData& data);
  // A row's events: its notify with code 0 (deleted) removes it and tells the new total.
  bool OnItemNotify(SessionItem* row, ui::EventArgs* args);

  ui::ListBox* const list_box_;  // owned by its window
  MessageLookup lookup_;
  // The listed sessions, top first; shared with the box's rows, which read it.
  std::shared_ptr<SessionRowList> rows_ = std::make_shared<SessionRowList>();
  std::map<uint64_t, UnreadCountChange> callbacks_;
  uint64_t next_key_ = 1;
};

}  // namespace session
