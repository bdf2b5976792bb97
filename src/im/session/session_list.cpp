#include "im/session/session_list.h"

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <utility>

#include "app/log/log.h"
#include "app/log/log_secrets.h"
#include "im/session/p2p_extension.h"
#include "im/session/session_box.h"
#include "im/session/session_form.h"
#include "im/session/session_item.h"
#include "im/session/session_manager.h"
#include "platform/ui/controls/list_box.h"
#include "platform/nim/c_api/nim_session_def.h"

namespace session {
namespace {

constexpr int kResSuccess = 200;
constexpr int kResNotFound = 404;

constexpr wchar_t kLogChange[] =
    L"SessionList::OnChangeCallback. command: {0}, uid: {1}, type: {2}, total unread_count: {3}";
constexpr wchar_t kLogChangeError[] =
    L"SessionList::OnChangeCallback Error! {0}, uid:{1}, unread_count: {2}";

void QueryInLog(const std::vector<std::string>& client_msg_ids, const nim::MsgLog::QueryMsgsByIDsCallback& answer) {
  // Without the SDK's entry point nothing is found.
  if (!nim::MsgLog::QueryMsgsByIDsAsync(client_msg_ids, answer)) answer(kResNotFound, {});
}

// The message found for the id; an empty one (no valid extension: not listed) for none.
const nim::IMMessage& FoundOrNone(const std::map<std::string, nim::IMMessage>& found, const std::string& id) {
  static const nim::IMMessage kNone;
  const auto it = found.find(id);
  return it == found.end() ? kNone : it->second;
}

}  // namespace

SessionList::SessionList(ui::ListBox* list_box, MessageLookup lookup)
    : list_box_(list_box), lookup_(lookup ? std::move(lookup) : MessageLookup(&QueryInLog)) {
  nim::Session::RegChangesCb(ToWeakCallback([this](const std::vector<nim::SessionChange>& changes) {
    OnChangeCallbacks(changes);
  }));
  if (!list_box_) return;
  // Hundreds of peers: the box makes the rows in view only.
  list_box_->SetRowFactory(std::make_unique<SessionRows>(
      rows_, ToWeakCallback([this](const std::string& id) { ResetUnreadCount(id); }),
      ToWeakCallback([this](SessionItem* row, ui::EventArgs* args) { return OnItemNotify(row, args); })));
}

SessionList::~SessionList() = default;

void SessionList::AddSessionItem(const nim::SessionData& data) { LookUp({data}, false); }

void SessionList::AddSessionItems(const std::list<nim::SessionData>& sessions) {
  if (sessions.empty()) return;
  LookUp(sessions, true);
}

void SessionList::LookUp(std::list<nim::SessionData> sessions, bool answer) {
  std::vector<std::string> ids;
  ids.reserve(sessions.size());
  for (const nim::SessionData& data : sessions) ids.push_back(data.msg_id_);
  auto asked = std::make_shared<const std::list<nim::SessionData>>(std::move(sessions));
  lookup_(ids, ToWeakCallback([this, asked, answer](int, const std::map<std::string, nim::IMMessage>& found) {
            if (answer) {
              std::vector<Found> placed;
              placed.reserve(asked->size());
              for (const nim::SessionData& data : *asked) placed.push_back({&data, &FoundOrNone(found, data.msg_id_)});
              PlaceFound(std::move(placed));
              return;
            }
            bool listed = false;
            for (const nim::SessionData& data : *asked) listed = OnLastMessage(data, FoundOrNone(found, data.msg_id_)) || listed;
            if (listed) UpdateUnreadCount();
          }));
}

void SessionList::PlaceFound(std::vector<Found> found) {
  // Newest first, equal times in the answer's order (sessions without a time come last, and
  // each goes to the top as it would alone): each row then joins the list at its end.
  std::stable_sort(found.begin(), found.end(), [](const Found& a, const Found& b) {
    return a.data->msg_timetag_ > b.data->msg_timetag_;
  });
  for (const Found& f : found) OnLastMessage(*f.data, *f.msg);
  UpdateUnreadCount();
}

bool SessionList::OnLastMessage(const nim::SessionData& data, const nim::IMMessage& msg) {
  if (!IsValidP2PMessage(msg)) return false;
  const int index = IndexOf(data.id_);
  SessionRow row;
  if (index >= 0) row = (*rows_)[static_cast<size_t>(index)];
  if (index >= 0 && data.command_ != kNIMSessionCommandMsgDeleted && row.data.msg_timetag_ > data.msg_timetag_) {
    row.data.unread_count_ = data.unread_count_;
  } else {
    row.data = data;
    row.names = GetP2PPeerNames(msg);
    // A deleted last message leaves the text shown before.
    if (data.msg_status_ != nim::kNIMMsgLogStatusDeleted) {
      row.text.clear();
      GetP2PTextBody(data, row.text);
    }
  }
  PlaceRow(std::move(row), index);
  // Read elsewhere, or read here as it came (its conversation in front): nothing is unread.
  // Only now, with the row placed: a reset before would be undone by this change's count.
  if (data.unread_count_ == 0 || SessionManager::GetInstance()->IsSessionWindowActive(data.id_)) {
    ResetUnreadCount(data.id_);
  }
  return true;
}

int SessionList::IndexOf(const std::string& session_id) const {
  const SessionRowList& rows = *rows_;
  // The newest rows change most: looked for from the top.
  for (size_t i = 0; i < rows.size(); ++i) {
    if (rows[i].data.id_ == session_id) return static_cast<int>(i);
  }
  return -1;
}

int SessionList::FindInsertIndex(const nim::SessionData& data) const {
  const SessionRowList& rows = *rows_;
  // A session without a time goes to the top.
  if (data.msg_timetag_ == 0) return rows.empty() ? -1 : 0;
  // The first row with an earlier time; equal times keep their order of arrival.
  size_t low = 0, high = rows.size();
  while (low < high) {
    const size_t mid = low + (high - low) / 2;
    if (rows[mid].data.msg_timetag_ < data.msg_timetag_) {
      high = mid;
    } else {
      low = mid + 1;
    }
  }
  return low == rows.size() ? -1 : static_cast<int>(low);
}

void SessionList::PlaceRow(SessionRow row, int own) {
  SessionRowList& rows = *rows_;
  if (own >= 0) {
    const int at = FindInsertIndex(row.data);
    const int last = static_cast<int>(rows.size()) - 1;
    if (at == own || at == own + 1 || (at == -1 && own == last)) {
      rows[static_cast<size_t>(own)] = std::move(row);
      RowChanged(static_cast<size_t>(own));
      return;
    }
    // Placed again after it is out, so that a row moving down lands below the rows it passes.
    rows.erase(rows.begin() + own);
  }
  const int found = FindInsertIndex(row.data);
  const size_t at = found < 0 ? rows.size() : static_cast<size_t>(found);
  rows.insert(rows.begin() + static_cast<long>(at), std::move(row));
  TellOpenConversation(rows[at].data);
  if (!list_box_) return;
  if (own < 0) {
    list_box_->RowInserted(at);
    return;
  }
  // The made rows follow their sessions: the moved one to its new place, those between shift.
  std::vector<std::optional<size_t>> moved(rows.size());
  const auto from = static_cast<size_t>(own);
  for (size_t i = 0; i < moved.size(); ++i) {
    if (i == from) {
      moved[i] = at;
      continue;
    }
    const size_t without = i > from ? i - 1 : i;
    moved[i] = without >= at ? without + 1 : without;
  }
  list_box_->RowsMoved(moved);
}

void SessionList::RowChanged(size_t index) {
  TellOpenConversation((*rows_)[index].data);
  if (list_box_) list_box_->RowChanged(index);
}

void SessionList::TellOpenConversation(const nim::SessionData& data) {
  // An open conversation's merge row counts the same as the session's row.
  auto* open = dynamic_cast<SessionBox*>(SessionManager::GetInstance()->FindSessionBox(data.id_));
  if (open && open->form()) open->form()->SetMergeItemUnread(data.id_, data.unread_count_);
}

bool SessionList::OnItemNotify(SessionItem* row, ui::EventArgs* args) {
  if (!args || args->Type != ui::kEventNotify || args->wParam != 0) return true;
  const int index = IndexOf(row->data().id_);
  if (index < 0) return false;
  rows_->erase(rows_->begin() + index);
  // The made row showing it is used for another row by the next pass, or goes.
  if (list_box_) list_box_->RowRemoved(static_cast<size_t>(index));
  UpdateUnreadCount();
  return false;
}

bool SessionList::Follows(int res_code, const nim::SessionData& data, int total_unread) {
  if (res_code != kResSuccess) {
    QLOG_APP(kLogChangeError) << res_code << MaskAccount(data.id_) << total_unread;
    return false;
  }
  QLOG_APP(kLogChange) << data.command_ << MaskAccount(data.id_) << data.type_ << total_unread;
  switch (data.command_) {
    case kNIMSessionCommandAdd:
    case kNIMSessionCommandMsgDeleted:
    case kNIMSessionCommandAllUnreadReset:
      return data.last_updated_msg_;
    default:
      return false;
  }
}

void SessionList::OnChangeCallback(int res_code, const nim::SessionData& data, int total_unread) {
  if (Follows(res_code, data, total_unread)) AddSessionItem(data);
}

void SessionList::OnChangeCallbacks(const std::vector<nim::SessionChange>& changes) {
  std::list<nim::SessionData> followed;
  for (const nim::SessionChange& change : changes) {
    if (Follows(change.res_code_, change.data_, change.total_unread_)) followed.push_back(change.data_);
  }
  if (!followed.empty()) LookUp(std::move(followed), false);
}

void SessionList::ResetUnreadCount(const std::string& session_id) {
  if (session_id.empty()) {
    if (rows_->empty()) return;
    for (SessionRow& row : *rows_) {
      row.data.unread_count_ = 0;
      TellOpenConversation(row.data);
    }
    if (list_box_) list_box_->RowsChanged();
    UpdateUnreadCount();
    return;
  }
  const int index = IndexOf(session_id);
  if (index < 0) return;
  nim::SessionData& data = (*rows_)[static_cast<size_t>(index)].data;
  if (data.unread_count_ > 0) {
    data.unread_count_ = 0;
    SessionItem::ResetUnreadInSdk(data, static_cast<nim::NIMSessionType>(data.type_));
    RowChanged(static_cast<size_t>(index));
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
  const int index = IndexOf(session_id);
  return index < 0 ? -1 : (*rows_)[static_cast<size_t>(index)].data.unread_count_;
}

int SessionList::total_unread() const {
  int total = 0;
  for (const SessionRow& row : *rows_) total += row.data.unread_count_;
  return total;
}

}  // namespace session
