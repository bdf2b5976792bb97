/*
 * Keeps the map from session id to open conversation and routes both chats the user starts and
 * incoming messages through it. Either path looks the id up first and calls CreateSessionBox only
 * when there is no entry. The shared window has no pointer of its own here: it is found through
 * the boxes in the map, so an entry must not outlive its box.
 */
#include "im/session/session_manager.h"

#include "app/log/log.h"
#include "app/log/log_secrets.h"
#include "app/text_util.h"
#include "im/mute_black_service.h"
#include "im/richtext/message_text.h"
#include "im/session/message_sound.h"
#include "im/session/p2p_extension.h"
#include "im/session/session_box.h"
#include "im/session/session_constants.h"
#include "im/session/session_form.h"
#include "im/session/session_list_manager.h"

namespace session {
namespace {

// Caption, system menu, sizing frame, minimise and maximise boxes.
constexpr ui::UINT kSessionFormStyle = 0x00CF0000;
constexpr wchar_t kLogOpen[] = L"SessionManager::OpenSessionBox: {0} {1}";
constexpr wchar_t kLogCreate[] = L"SessionManager::CreateSessionBox: {0} {1}";
constexpr wchar_t kLogCreateFailed[] = L"SessionManager::CreateSessionBox: {0} no window";
constexpr wchar_t kLogAddNewMsg[] = L"SessionManager::AddNewMsg: {0} {1} type {2}";

}  // namespace

SessionManager* SessionManager::GetInstance() {
  static SessionManager instance;
  return &instance;
}

SessionManager::SessionManager() { ring_.Init(nullptr); }

SessionManager::~SessionManager() { boxes_.clear(); }

ISessionBox* SessionManager::FindSessionBox(const std::string& session_id) const {
  const auto it = boxes_.find(session_id);
  return it == boxes_.end() ? nullptr : it->second;
}

bool SessionManager::AddSessionBox(const std::string& session_id, ISessionBox* box) {
  if (!box) return false;
  // emplace leaves an existing entry as it is, so a second box cannot displace the first.
  return boxes_.emplace(session_id, box).second;
}

void SessionManager::RemoveSessionBox(const std::string& session_id, const ISessionBox* box) {
  const auto it = boxes_.find(session_id);
  if (it == boxes_.end()) return;
  // The pointer is compared so that a box going away cannot erase the entry of another box entered
  // under the same id.
  if (!box || it->second == box) boxes_.erase(it);
}

ISessionBox* SessionManager::OpenSessionBox(nim::NIMSessionType type, bool, SessionPeerInfo peer) {
  if (peer.id.empty()) return nullptr;
  QLOG_APP(kLogOpen) << MaskAccount(peer.id) << static_cast<int>(type);
  // An open conversation is used as it stands: its first page is not loaded again, and the type,
  // name and avatar given here are ignored.
  if (ISessionBox* box = FindSessionBox(peer.id)) {
    box->ActivateInWindow();
    return box;
  }
  ISessionBox* box = CreateSessionBox(type, peer);
  if (!box) return nullptr;
  box->LoadFirstPage();
  box->ActivateInWindow();
  return box;
}

SessionForm* SessionManager::CurrentForm() const {
  for (const auto& [id, box] : boxes_) {
    // One real box is enough, since they all share the window. Entries that are some other kind of
    // ISessionBox have no form to give and are passed over.
    if (auto* real = dynamic_cast<SessionBox*>(box)) return real->form();
  }
  return nullptr;
}

ISessionBox* SessionManager::CreateSessionBox(nim::NIMSessionType type, const SessionPeerInfo& peer) {
  QLOG_APP(kLogCreate) << MaskAccount(peer.id) << static_cast<int>(type);
  SessionForm* form = CurrentForm();
  if (!form) {
    form = new SessionForm;
    // A refused creation (logging out) has deleted the window.
    if (!form->Create(0, session_names::kFormClassName, kSessionFormStyle, 0, true, {})) {
      QLOG_WAR(kLogCreateFailed) << MaskAccount(peer.id);
      return nullptr;
    }
    form->CenterWindow();
  }
  SessionBox* box = form->CreateSessionBox(type, peer);
  if (!box) {
    // A window made just above for this box has no page yet and is closed again; one that holds
    // other conversations stays open.
    if (form->SessionCount() == 0) form->Close(1);
    return nullptr;
  }
  boxes_[peer.id] = box;
  return box;
}

bool SessionManager::IsSessionWindowActive(const std::string& session_id) const {
  // The cast of a null pointer is null, so a session without a box ends at the check below as
  // well.
  auto* box = dynamic_cast<SessionBox*>(FindSessionBox(session_id));
  if (!box || !box->form()) return false;
  SessionForm* form = box->form();
  return form->active_box() == box && form->IsActiveWindow() && !form->IsMinimized() && form->IsWindowVisible();
}

void SessionManager::AddNewMsg(const nim::IMMessage& msg) {
  const std::string id = nim_comp::SessionIdOf(msg);
  QLOG_APP(kLogAddNewMsg) << MaskAccount(id) << msg.client_msg_id_ << static_cast<int>(msg.type_);
  const bool muted = nim_comp::MuteBlackService::GetInstance()->IsInMuteList(id);
  // The service's system accounts get no conversation; only the sound follows the rule.
  if (!IsSpecialAccount(id)) {
    ISessionBox* box = FindSessionBox(id);
    // A muted peer whose conversation is already open still gets the message there; only the ring
    // is left out.
    if (!box && muted) return;
    bool new_window = false;
    if (!box) {
      // Must be read before CreateSessionBox enters the new box, as the map is not empty after
      // that. It is true only when this message opens the first conversation.
      new_window = boxes_.empty();
      const P2PPeerNames names = GetP2PPeerNames(msg);
      box = CreateSessionBox(msg.session_type_, SessionPeerInfo{id, names.name, names.avatar});
      // Without a box there is nowhere to show the message, and the ring is skipped too.
      if (!box) return;
    }
    box->AddNewMsg(msg, new_window);
  }
  if (!muted && IsMessageSoundOn()) ring_.Play(nim_comp::kRingNewMessage);
}

void SessionManager::ResetSessionUnread(const nim::SessionData& change) {
  SessionList* list = SessionListManager::GetInstance()->GetSessionList();
  // Only the id of the change is used; its unread count plays no part.
  if (list) list->ResetUnreadCount(change.id_);
}

}  // namespace session
