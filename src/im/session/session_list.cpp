#include "im/session/session_list.h"

#include <utility>

#include "app/log/log.h"
#include "app/log/log_secrets.h"
#include "im/session/p2p_extension.h"
#include "platform/nim/c_api/nim_session_def.h"

namespace session {
namespace {

constexpr int kResSuccess = 200;

constexpr wchar_t kLogChange[] =
    L"SessionList::OnChangeCallback. command: {0}, uid: {1}, type: {2}, total unread_count: {3}";
constexpr wchar_t kLogChangeError[] =
    L"SessionList::OnChangeCallback Error! {0}, uid:{1}, unread_count: {2}";

void QueryInLog(const std::string& client_msg_id, const nim::MsgLog::QuerySingleMsgCallback& answer) {
  nim::MsgLog::QueryMsgByIDAysnc(client_msg_id, answer);
}

}  // namespace

SessionList::SessionList(ui::ListBox* list_box, MessageLookup lookup)
    : list_box_(list_box), lookup_(lookup ? std::move(lookup) : MessageLookup(&QueryInLog)) {
  nim::Session::RegChangeCb(ToWeakCallback([this](int code, const nim::SessionData& data, int total) {
    OnChangeCallback(code, data, total);
  }));
}

SessionList::~SessionList() = default;

void SessionList::AddSessionItem(const nim::SessionData& data) {
  lookup_(data.msg_id_, ToWeakCallback([this, data](int, const std::string&, const nim::IMMessage& msg) {
            OnLastMessage(data, msg);
          }));
}

void SessionList::OnLastMessage(const nim::SessionData& data, const nim::IMMessage& msg) {
  if (!IsValidP2PMessage(msg)) return;
  const auto it = rows_.find(data.id_);
  if (it != rows_.end() && data.command_ != kNIMSessionCommandMsgDeleted &&
      it->second.msg_timetag_ > data.msg_timetag_) {
    it->second.unread_count_ = data.unread_count_;
  } else {
    rows_[data.id_] = data;
  }
  UpdateUnreadCount();
}

void SessionList::OnChangeCallback(int res_code, const nim::SessionData& data, int total_unread) {
  if (res_code != kResSuccess) {
    QLOG_APP(kLogChangeError) << res_code << MaskAccount(data.id_) << total_unread;
    return;
  }
  QLOG_APP(kLogChange) << data.command_ << MaskAccount(data.id_) << data.type_ << total_unread;
  switch (data.command_) {
    case kNIMSessionCommandAdd:
    case kNIMSessionCommandMsgDeleted:
    case kNIMSessionCommandAllUnreadReset:
      if (!data.last_updated_msg_) return;
      AddSessionItem(data);
      // No conversation can be in front yet: only a session read elsewhere is reset here.
      if (data.unread_count_ == 0) ResetUnreadCount(data.id_);
      return;
    default:
      return;
  }
}

void SessionList::ResetUnreadCount(const std::string& session_id) {
  if (session_id.empty()) {
    if (rows_.empty()) return;
    for (auto& [id, row] : rows_) row.unread_count_ = 0;
    UpdateUnreadCount();
    return;
  }
  const auto it = rows_.find(session_id);
  if (it == rows_.end()) return;
  nim::SessionData& row = it->second;
  if (row.unread_count_ > 0) {
    row.unread_count_ = 0;
    const auto type = static_cast<nim::NIMSessionType>(row.type_);
    nim::Session::SetUnreadCountZeroAsync(type, row.id_, nullptr);
    nim::MsgLog::BatchStatusReadAsync(row.id_, type, nullptr);
  }
  UpdateUnreadCount();
}

nbase::StdClosure SessionList::RegUnreadCountChange(const UnreadCountChange& callback) {
  const uint64_t key = next_key_++;
  callbacks_[key] = callback;
  return ToWeakCallback([this, key] { callbacks_.erase(key); });
}

void SessionList::UpdateUnreadCount() {
  if (callbacks_.empty()) return;
  const int total = total_unread();
  // A callback may end its own registration.
  const auto callbacks = callbacks_;
  for (const auto& [key, callback] : callbacks) {
    if (callback) callback(total);
  }
}

int SessionList::GetUnreadCount(const std::string& session_id) const {
  const auto it = rows_.find(session_id);
  return it == rows_.end() ? -1 : it->second.unread_count_;
}

int SessionList::total_unread() const {
  int total = 0;
  for (const auto& [id, row] : rows_) total += row.unread_count_;
  return total;
}

}  // namespace session
