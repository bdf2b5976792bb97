#include "im/session/session_manager.h"

#include "app/log/log.h"
#include "app/log/log_secrets.h"
#include "im/im_account.h"
#include "im/session/session_box.h"
#include "im/session/session_list_manager.h"

namespace session {
namespace {

constexpr wchar_t kLogOpen[] = L"SessionManager::OpenSessionBox: {0} {1}";
constexpr wchar_t kLogCreate[] = L"SessionManager::CreateSessionBox: {0} {1}, no window yet";
constexpr wchar_t kLogAddNewMsg[] = L"SessionManager::AddNewMsg: {0} {1} type {2}";

}  // namespace

std::string SessionIdOf(const nim::IMMessage& msg) {
  if (msg.session_type_ != nim::kNIMSessionTypeP2P) return msg.receiver_accid_;
  return nim_comp::IsSelfImAccount(msg.sender_accid_) ? msg.receiver_accid_ : msg.sender_accid_;
}

SessionManager* SessionManager::GetInstance() {
  static SessionManager instance;
  return &instance;
}

SessionManager::SessionManager() { ring_.Init(nullptr); }

SessionManager::~SessionManager() { boxes_.clear(); }

SessionBox* SessionManager::FindSessionBox(const std::string& session_id) const {
  const auto it = boxes_.find(session_id);
  return it == boxes_.end() ? nullptr : it->second;
}

bool SessionManager::AddSessionBox(const std::string& session_id, SessionBox* box) {
  if (!box) return false;
  return boxes_.emplace(session_id, box).second;
}

void SessionManager::RemoveSessionBox(const std::string& session_id, const SessionBox* box) {
  const auto it = boxes_.find(session_id);
  if (it == boxes_.end()) return;
  if (!box || it->second == box) boxes_.erase(it);
}

SessionBox* SessionManager::OpenSessionBox(nim::NIMSessionType type, bool, SessionPeerInfo peer) {
  if (peer.id.empty()) return nullptr;
  QLOG_APP(kLogOpen) << MaskAccount(peer.id) << static_cast<int>(type);
  if (SessionBox* box = FindSessionBox(peer.id)) return box;
  return CreateSessionBox(type, peer);
}

SessionBox* SessionManager::CreateSessionBox(nim::NIMSessionType type, const SessionPeerInfo& peer) {
  QLOG_APP(kLogCreate) << MaskAccount(peer.id) << static_cast<int>(type);
  return nullptr;
}

void SessionManager::AddNewMsg(const nim::IMMessage& msg) {
  QLOG_APP(kLogAddNewMsg) << MaskAccount(SessionIdOf(msg)) << msg.client_msg_id_
                          << static_cast<int>(msg.type_);
}

void SessionManager::ResetSessionUnread(const nim::SessionData& change) {
  SessionList* list = SessionListManager::GetInstance()->GetSessionList();
  if (list) list->ResetUnreadCount(change.id_);
}

}  // namespace session
