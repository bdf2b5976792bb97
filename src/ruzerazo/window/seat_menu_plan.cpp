/*
 * Decides what a right click on a seat offers and returns it as data, without touching a window or
 * keeping state. PlanSeatMenu sends the input to the host-seat or the empty-seat rules, which
 * first rule out the cases without a menu by returning a plan with an empty skin. Otherwise they
 * fill in the items according to who holds the host seat and what rights the local user has. The
 * host-seat path then appends actions on the holder and one item per admin.
 */
#include "ruzerazo/window/seat_menu_plan.h"
#include "platform/base/string_util.h"
#include "ruzerazo/window/room_template_numbers.h"

namespace {

// These must stay equal to kOpen and kLocked of seat_state, whose values arrive in
// SeatMenuInput::seat_state.
constexpr int kSeatOpen = 0;
constexpr int kSeatLocked = 2;

// Rooms where the host seat's holder is chosen by the owner or an admin.
bool IsHostChoiceRoom(int room_template) {
  return room_template == room_template::kDispatchOrder || room_template == room_template::kRadio;
}

// What one may do to another user on the host seat, and which admins one may carry onto it.
// Kicking and blacklisting follow the user card's rule: the owner on anybody, an admin on
// neither the owner nor another admin.
void AddHostSeatActions(const SeatMenuInput& in, bool manager, SeatMenuPlan& plan) {
  using namespace seat_menu;
  if (in.host_holder == HostSeatHolder::kOther) {
    // An admin facing another admin or the owner still gets the kick and blacklist items in the
    // plan, but hidden.
    const bool may_remove = in.owner || (in.admin && !in.holder_owner && !in.holder_admin);
    plan.items.push_back({kDashang, true, kDashangText, kRewardHost});
    plan.items.push_back({kKickOut, may_remove, kKickOutText, kKickOutHost});
    plan.items.push_back({kSetBlack, may_remove, kSetBlackText, kBlackHost});
  }
  if (!manager || in.host_holder == HostSeatHolder::kSelf) return;
  int n = 0;
  for (const SeatMenuAdmin& admin : in.admins) {
    // Leaves out admins who cannot be carried: no token, already on the seat, or the local user
    // himself.
    if (admin.token.empty() || admin.token == in.holder_token || admin.token == in.my_token) continue;
    // The number advances only for admins that are kept: if the second of three is skipped, the
    // names end in 0 and 1.
    SeatMenuItem item{kAdminItemPrefix + std::to_wstring(n++), true, kAdminItemText,
                      admin.name + L" " + kCarryAdmin};
    item.data_id = nbase::UTF8ToWide(admin.token);
    item.made = true;
    plan.items.push_back(std::move(item));
  }
}

SeatMenuPlan HostSeatMenu(const SeatMenuInput& in) {
  using namespace seat_menu;
  SeatMenuPlan plan;
  const bool manager = in.owner || in.admin;
  const bool choice = IsHostChoiceRoom(in.room_template);
  if (!in.host && !manager) return plan;
  // Past this point a seat held by somebody else implies a choice room, which is why that case
  // below shows the host setting unconditionally.
  if (in.host_holder == HostSeatHolder::kOther && !choice) return plan;
  plan.skin = kHostSeatMenu;
  const std::wstring host_set = in.owner ? kSetHost : kChooseHost;
  switch (in.host_holder) {
    case HostSeatHolder::kSelf:
      plan.items = {{kHostSetBox, choice, kHostSetText, host_set},
                    {kMyselfOpt, true, kMyselfText, kDownSelf}};
      break;
    case HostSeatHolder::kOther:
      plan.items = {{kHostSetBox, true, kHostSetText, host_set},
                    {kMyselfOpt, true, kMyselfText, kUpSelf},
                    {kOtherDownBox, true, kOtherDownText, kTakeDown}};
      break;
    case HostSeatHolder::kNobody:
      plan.items = {{kHostSetBox, choice, kHostSetText, host_set},
                    {kMyselfOpt, true, kMyselfText, kUpSelf}};
      break;
  }
  // Must follow the switch, whose assignments replace the whole item list.
  AddHostSeatActions(in, manager, plan);
  return plan;
}

SeatMenuPlan EmptySeatMenu(const SeatMenuInput& in) {
  using namespace seat_menu;
  SeatMenuPlan plan;
  if (in.seat_taken) return plan;
  // Outside the prepare section the round controls the seats, so no menu opens.
  if (in.room_template == room_template::kBlindDate && in.section != blind_date_section::kPrepare) return plan;
  plan.skin = kEmptySeatMenu;
  const bool manager = in.owner || in.admin;
  const bool open = in.seat_state == kSeatOpen;
  // The label names the opposite of the present state: a locked seat offers to open it. Visibility
  // is left to the skin.
  const SeatMenuItem lock{kLock, std::nullopt, kLockText, in.seat_state == kSeatLocked ? kOpenSeat : kCloseSeat};
  const SeatMenuItem mute{kMute, std::nullopt, kMuteText, in.seat_muted ? kOpenSeatVoice : kCloseSeatVoice};
  auto be_up = [](std::optional<bool> visible) { return SeatMenuItem{kBeUpBox, visible, kBeUpText, kBeUp}; };
  auto up_self = [](std::optional<bool> visible) {
    return SeatMenuItem{kUpSelfBox, visible, kUpSelfText, kUpSelf};
  };
  // Forces an item off, where an unset visibility would leave it as the skin has it.
  auto hidden = [](SeatMenuItem item) {
    item.visible = false;
    return item;
  };
  switch (in.host_holder) {
    case HostSeatHolder::kOther:
      // A manager may fill the seat only while it is open; others are offered just taking it
      // themselves.
      plan.items = manager ? std::vector<SeatMenuItem>{be_up(open), up_self(open), lock, mute}
                           : std::vector<SeatMenuItem>{be_up(false), up_self(true), hidden(lock), hidden(mute)};
      break;
    case HostSeatHolder::kSelf:
      // A host without owner or admin rights may bring others up only in the radio room.
      plan.items = {be_up(manager ? open : in.room_template == room_template::kRadio), up_self(false), lock, mute};
      break;
    case HostSeatHolder::kNobody:
      // Without a host, a manager gets only the lock and mute items made visible or left to the
      // skin.
      plan.items = manager ? std::vector<SeatMenuItem>{be_up(false), up_self(false), lock, mute}
                           : std::vector<SeatMenuItem>{be_up(false), up_self(true), hidden(lock), hidden(mute)};
      break;
  }
  return plan;
}

}  // namespace

// The pointer goes into `items`, so it is good only while the plan lives and its list is
// unchanged.
const SeatMenuItem* SeatMenuPlan::Find(const std::wstring& name) const {
  for (const auto& item : items) {
    if (item.name == name) return &item;
  }
  return nullptr;
}

SeatMenuPlan PlanSeatMenu(const SeatMenuInput& in) {
  return in.host_seat ? HostSeatMenu(in) : EmptySeatMenu(in);
}
