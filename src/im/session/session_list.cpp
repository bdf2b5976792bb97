#include "im/session/session_list.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "app/log/log.h"
#include "app/log/log_secrets.h"
#include "im/session/p2p_extension.h"
#include "im/session/session_item.h"
#include "im/session/session_manager.h"
#include "platform/ui/controls/list_box.h"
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

void SessionList::AddSessionItems(const std::list<nim::SessionData>& sessions) {
  if (sessions.empty()) return;
  struct Batch {
    size_t waiting = 0;
    std::vector<Found> found;
  };
  auto batch = std::make_shared<Batch>();
  batch->waiting = sessions.size();
  for (const nim::SessionData& data : sessions) {
    lookup_(data.msg_id_, ToWeakCallback([this, data, batch](int, const std::string&, const nim::IMMessage& msg) {
              batch->found.push_back({data, msg});
              if (--batch->waiting == 0) PlaceFound(std::move(batch->found));
            }));
  }
}

void SessionList::PlaceFound(std::vector<Found> found) {
  // Newest first, equal times in the answer's order (sessions without a time come last, and
  // each goes to the top as it would alone).
  std::stable_sort(found.begin(), found.end(), [](const Found& a, const Found& b) {
    return a.data.msg_timetag_ > b.data.msg_timetag_;
  });
  for (const Found& f : found) OnLastMessage(f.data, f.msg);
}

void SessionList::OnLastMessage(const nim::SessionData& data, const nim::IMMessage& msg) {
  if (!IsValidP2PMessage(msg)) return;
  const auto it = rows_.find(data.id_);
  if (it != rows_.end() && data.command_ != kNIMSessionCommandMsgDeleted &&
      it->second.msg_timetag_ > data.msg_timetag_) {
    it->second.unread_count_ = data.unread_count_;
  } else {
    rows_[data.id_] = data;
    names_[data.id_] = GetP2PPeerNames(msg);
  }
  PlaceRow(rows_[data.id_]);
  UpdateUnreadCount();
  // Read elsewhere, or read here as it came (its conversation in front): nothing is unread.
  // Only now, with the row placed: a reset before would be undone by this change's count.
  if (data.unread_count_ == 0 || SessionManager::GetInstance()->IsSessionWindowActive(data.id_))
    ResetUnreadCount(data.id_);
}

SessionItem* SessionList::FindRow(const std::string& session_id) const {
  const auto it = items_.find(session_id);
  return it == items_.end() ? nullptr : it->second;
}

int SessionList::FindInsertIndex(const nim::SessionData& data) const {
  // A session without a time goes to the top.
  if (data.msg_timetag_ == 0) return list_box_->GetCount() ? 0 : -1;
  // The first row with an earlier time; equal times keep their order of arrival. The list box
  // holds this list's rows only, newest first.
  size_t low = 0, high = list_box_->GetCount();
  while (low < high) {
    const size_t mid = low + (high - low) / 2;
    const auto* row = static_cast<SessionItem*>(list_box_->GetItemAt(mid));
    if (row->data().msg_timetag_ < data.msg_timetag_) {
      high = mid;
    } else {
      low = mid + 1;
    }
  }
  return low == list_box_->GetCount() ? -1 : static_cast<int>(low);
}

void SessionList::PlaceRow(const nim::SessionData& data) {
  if (!list_box_) return;
  const P2PPeerNames& names = names_[data.id_];
  SessionItem* row = FindRow(data.id_);
  if (row) {
    const int own = list_box_->GetItemIndex(row);
    const int at = FindInsertIndex(data);
    if (at == own || at == own + 1 || (at == -1 && own + 1 == static_cast<int>(list_box_->GetCount()))) {
      row->InitMsg(data, names.name, names.avatar);
      return;
    }
    // Placed again after it is out, so that a row moving down lands below the rows it passes.
    items_.erase(data.id_);
    list_box_->Remove(row);
  }
  row = SessionItem::Create(ToWeakCallback([this](const std::string& id) { ResetUnreadCount(id); }));
  // Filled before it joins the list: its texts then lay out nothing but the row itself.
  row->InitMsg(data, names.name, names.avatar);
  row->AttachAllEvents(ToWeakCallback([this, row](ui::EventArgs* args) { return OnItemNotify(row, args); }));
  const int at = FindInsertIndex(data);
  if (at < 0) {
    list_box_->Add(row);
  } else {
    list_box_->AddAt(row, static_cast<size_t>(at));
  }
  items_[data.id_] = row;
}

bool SessionList::OnItemNotify(SessionItem* row, ui::EventArgs* args) {
  if (!args || args->Type != ui::kEventNotify || args->wParam != 0) return true;
  const std::string id = row->data().id_;
  rows_.erase(id);
  names_.erase(id);
  items_.erase(id);
  list_box_->Remove(row);
  UpdateUnreadCount();
  return false;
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
      return;
    default:
      return;
  }
}

void SessionList::ResetUnreadCount(const std::string& session_id) {
  if (session_id.empty()) {
    if (rows_.empty()) return;
    for (auto& [id, row] : rows_) {
      row.unread_count_ = 0;
      if (SessionItem* item = FindRow(id)) {
        item->InitMsg(row, names_[id].name, names_[id].avatar);
      }
    }
    UpdateUnreadCount();
    return;
  }
  const auto it = rows_.find(session_id);
  if (it == rows_.end()) return;
  nim::SessionData& row = it->second;
  if (row.unread_count_ > 0) {
    row.unread_count_ = 0;
    SessionItem::ResetUnreadInSdk(row, static_cast<nim::NIMSessionType>(row.type_));
    if (SessionItem* item = FindRow(session_id)) item->InitMsg(row, names_[session_id].name, names_[session_id].avatar);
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
