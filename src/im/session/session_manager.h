// session::SessionManager: the process-wide owner of the open private conversations (a map
// from session id to its session::SessionBox) and of the new-message ring. The boxes belong to
// the shared private-chat window and leave the map when they close. Private chat's windows
// are not there yet: opening and creating a box only logs, so the map stays empty and the
// SDK's acknowledgements, status changes and history pages find no box. UI thread only.
#pragma once

#include <map>
#include <string>

#include "im/session/ring.h"
#include "im/session/session_peer_info.h"
#include "platform/base/callback.h"
#include "platform/nim/wrapper/nim_session.h"
#include "platform/nim/wrapper/nim_talk.h"

namespace session {

class SessionBox;

class SessionManager : public nbase::SupportWeakCallback {
 public:
  // Made on first use, with its ring.
  static SessionManager* GetInstance();

  SessionManager();
  ~SessionManager() override;

  // The box of the session, or null.
  SessionBox* FindSessionBox(const std::string& session_id) const;
  // Enters a box made for the session (what CreateSessionBox does once the window made it);
  // false when the session already has one.
  bool AddSessionBox(const std::string& session_id, SessionBox* box);
  // Erases the entry when `box` is null or is the one stored there.
  void RemoveSessionBox(const std::string& session_id, const SessionBox* box);
  bool IsEmpty() const { return boxes_.empty(); }

  // Every action that starts a chat with a user: null for an empty id; the open box of the
  // peer; else a new box (none can be made yet: null).
  SessionBox* OpenSessionBox(nim::NIMSessionType type, bool reopen, SessionPeerInfo peer);
  // The box in the shared window; null (logged) until private chat's windows exist.
  SessionBox* CreateSessionBox(nim::NIMSessionType type, const SessionPeerInfo& peer);
  // An ordinary incoming message; logged until a box can show it.
  void AddNewMsg(const nim::IMMessage& msg);

  // When a recent-session list exists: the change's session (every session for the id "")
  // loses its unread mark and the list tells its total.
  static void ResetSessionUnread(const nim::SessionData& change);

 private:
  std::map<std::string, SessionBox*> boxes_;  // not owned
  nim_comp::Ring ring_;
};

// The session a message belongs to: for one-to-one the peer (the receiver when the local user
// sent it, else the sender); for other session types the receiver.
std::string SessionIdOf(const nim::IMMessage& msg);

}  // namespace session
