// SeatIndexManager: the room window's seat reservations. When a host takes a member onto a
// seat, the window picks a free seat and reserves its index for the member's token, so the
// same seat is not picked for another member until the reservation ends (the seat cleared,
// the room state showing it free, a room command taking the user off or locking the seat).
// UI thread only.
#pragma once

#include <map>
#include <string>

#include "platform/base/callback.h"

namespace ui {
class Box;
class Control;
}  // namespace ui

// What the reservations need of the room window that holds them.
class SeatIndexOwner {
 public:
  // The online-member list "online_list", whose rows are named by the member's token; null
  // while the window has none.
  virtual ui::Box* GetOnlineMemberList() = 0;
  // Refreshes the seat button of one row of that list (MemberItem::UpdateShangmaiButton).
  virtual void UpdateShangmaiButton(ui::Control* member_row) = 0;

 protected:
  ~SeatIndexOwner() = default;
};

class SeatIndexManager : public nbase::SupportWeakCallback {
 public:
  // `owner` may be null (no row refresh then); it outlives the manager.
  explicit SeatIndexManager(SeatIndexOwner* owner);
  ~SeatIndexManager() override;

  // The seat picking's reservation of `seat_index` for `token` (replaces one of that index).
  void Reserve(int seat_index, const std::string& token);
  // Ends the reservation of `seat_index`, if any; then, for a non-empty token, refreshes on
  // the UI thread the first online-member row named by that token, whatever was erased.
  void Release(int seat_index, const std::string& token);
  bool HasIndex(int seat_index) const;
  // Some reservation holds exactly `token` (the empty text included).
  bool HasToken(const std::string& token) const;

  const std::map<int, std::string>& reservations() const { return reservations_; }

 private:
  void RefreshMemberRow(const std::string& token);

  SeatIndexOwner* const owner_;
  std::map<int, std::string> reservations_;  // seat index -> token
};
