// session::SessionManager: the process-wide owner of the open private conversations (a map
// from session id to its session::ISessionBox) and of the new-message ring. The boxes are
// pages of the shared session::SessionForm and leave the map when they close; an empty map
// means no such window. UI thread only.
#pragma once

#include <map>
#include <string>

#include "im/session/ring.h"
#include "im/session/session_peer_info.h"
#include "platform/base/callback.h"
#include "platform/nim/wrapper/nim_session.h"
#include "platform/nim/wrapper/nim_talk.h"

namespace session {

class ISessionBox;
class SessionForm;

class SessionManager : public nbase::SupportWeakCallback {
 public:
  // Made on first use, with its ring.
  static SessionManager* GetInstance();

  SessionManager();
  ~SessionManager() override;

  // The box of the session, or null.
  ISessionBox* FindSessionBox(const std::string& session_id) const;
  // Enters a box made for the session (what CreateSessionBox does once the window made it);
  // false when the session already has one.
  bool AddSessionBox(const std::string& session_id, ISessionBox* box);
  // Erases the entry when `box` is null or is the one stored there.
  void RemoveSessionBox(const std::string& session_id, const ISessionBox* box);
  bool IsEmpty() const { return boxes_.empty(); }

  // Every action that starts a chat with a user: null for an empty id; the open box of the
  // peer, brought forward; else a new box loading its first page, its window in front.
  ISessionBox* OpenSessionBox(nim::NIMSessionType type, bool reopen, SessionPeerInfo peer);
  // A new box in the shared window (made, not shown, when there is none); null when the
  // window cannot be made or already has the peer.
  ISessionBox* CreateSessionBox(nim::NIMSessionType type, const SessionPeerInfo& peer);
  // The peer's box is the active page of a window in front, neither minimised nor hidden.
  bool IsSessionWindowActive(const std::string& session_id) const;
  // An ordinary incoming message: into the peer's box, made when there is none (not for a
  // muted peer, nor for a system account, which gets no box); then the ring, unless the peer
  // is muted or the switch "msg_switch" is not exactly "1".
  void AddNewMsg(const nim::IMMessage& msg);

  // When a recent-session list exists: the change's session (every session for the id "")
  // loses its unread mark and the list tells its total.
  static void ResetSessionUnread(const nim::SessionData& change);

 private:
  // The window of the open boxes; null when none is open.
  SessionForm* CurrentForm() const;

  std::map<std::string, ISessionBox*> boxes_;  // not owned
  nim_comp::Ring ring_;
};

}  // namespace session
