/*
 * Keeps a map from seat index to member token, which the two queries read. Ending a reservation
 * also posts a refresh of that member's row, found by its name in the owner's list.
 */
#include "ruzerazo/session/seat_index_manager.h"

#include <algorithm>

#include "app/threads.h"
#include "platform/ui/core/box.h"

SeatIndexManager::SeatIndexManager(SeatIndexOwner* owner) : owner_(owner) {}

SeatIndexManager::~SeatIndexManager() = default;

void SeatIndexManager::Reserve(int seat_index, const std::string& token) {
  // A seat has one holder, but a token may hold several seats: reserving 3 for "a" and then for
  // "b" leaves only "b" on 3.
  reservations_[seat_index] = token;
}

void SeatIndexManager::Release(int seat_index, const std::string& token) {
  reservations_.erase(seat_index);
  // The row is found by the argument alone: the user the caller names may hold no reservation
  // and still need his seat button back.
  if (!owner_ || token.empty()) return;
  // The weak callback drops the refresh if the manager is gone by then.
  PostTask(kThreadUI, ToWeakCallback([this, token] { RefreshMemberRow(token); }));
}

bool SeatIndexManager::HasIndex(int seat_index) const {
  return reservations_.count(seat_index) > 0;
}

bool SeatIndexManager::HasToken(const std::string& token) const {
  return std::any_of(reservations_.begin(), reservations_.end(),
                     [&token](const auto& entry) { return entry.second == token; });
}

void SeatIndexManager::RefreshMemberRow(const std::string& token) {
  ui::Box* list = owner_->GetOnlineMemberList();
  if (!list) return;
  for (size_t i = 0; i < list->GetCount(); ++i) {
    ui::Control* row = list->GetItemAt(i);
    if (row && row->GetUTF8Name() == token) {
      owner_->UpdateShangmaiButton(row);
      return;
    }
  }
}
