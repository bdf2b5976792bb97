// What a right click on a seat offers: which menu (the empty-seat menu or the host-seat menu),
// which of its items show and what their labels read, decided from the local user's rights,
// the room's template and section, and the seat. Plain; the seat widget opens the menu.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace seat_menu {
inline constexpr wchar_t kEmptySeatMenu[] = L"empty_seat_menu.xml";
inline constexpr wchar_t kHostSeatMenu[] = L"master_seat_opt_menu.xml";
// Empty-seat menu items and their labels.
inline constexpr wchar_t kBeUpBox[] = L"be_up_box";
inline constexpr wchar_t kBeUpText[] = L"be_up_text";
inline constexpr wchar_t kUpSelfBox[] = L"up_self_box";
inline constexpr wchar_t kUpSelfText[] = L"up_self_text";
inline constexpr wchar_t kLock[] = L"lock";
inline constexpr wchar_t kLockText[] = L"lock_text";
inline constexpr wchar_t kMute[] = L"mute";
inline constexpr wchar_t kMuteText[] = L"mute_text";
// Host-seat menu items and their labels.
inline constexpr wchar_t kHostSetBox[] = L"hostset_box";
inline constexpr wchar_t kHostSetText[] = L"hostset";
inline constexpr wchar_t kMyselfOpt[] = L"myself_opt";
inline constexpr wchar_t kMyselfText[] = L"text";
inline constexpr wchar_t kOtherDownBox[] = L"other_down_box";
inline constexpr wchar_t kOtherDownText[] = L"other_down_text";
// Host-seat menu items on the host himself, and the admins one may carry onto the seat (one
// item each, made when the menu opens: the prefix and a number, the admin's token as data id).
inline constexpr wchar_t kDashang[] = L"dashang";
inline constexpr wchar_t kDashangText[] = L"dashang_text";
inline constexpr wchar_t kKickOut[] = L"kick_out";
inline constexpr wchar_t kKickOutText[] = L"kick_out_text";
inline constexpr wchar_t kSetBlack[] = L"set_black";
inline constexpr wchar_t kSetBlackText[] = L"set_black_text";
inline constexpr wchar_t kAdminItemPrefix[] = L"admin_item_";
inline constexpr wchar_t kAdminItemText[] = L"admin_item_text";
// Texts.
inline constexpr wchar_t kBeUp[] = L"抱上麦";
inline constexpr wchar_t kUpSelf[] = L"自己上麦";
inline constexpr wchar_t kOpenSeat[] = L"打开该座位";
inline constexpr wchar_t kCloseSeat[] = L"封闭该座位";
inline constexpr wchar_t kOpenSeatVoice[] = L"打开该座位声音";
inline constexpr wchar_t kCloseSeatVoice[] = L"封闭该座位声音";
inline constexpr wchar_t kSetHost[] = L"设置主播";
inline constexpr wchar_t kChooseHost[] = L"选择主播";
inline constexpr wchar_t kDownSelf[] = L"自己下麦";
inline constexpr wchar_t kTakeDown[] = L"抱下麦";
inline constexpr wchar_t kRewardHost[] = L"打赏主播";
inline constexpr wchar_t kKickOutHost[] = L"请出房间";
inline constexpr wchar_t kBlackHost[] = L"拉黑";
inline constexpr wchar_t kCarryAdmin[] = L"上主持位";
}  // namespace seat_menu

// Who holds the host seat, seen from the local user.
enum class HostSeatHolder { kNobody, kSelf, kOther };

// An admin of the room, as the host-seat menu offers him.
struct SeatMenuAdmin {
  std::string token;
  std::wstring name;  // as shown, already cut to its width
};

struct SeatMenuInput {
  bool host_seat = false;  // the seat clicked is the host seat
  bool owner = false;      // the local user owns the room
  bool admin = false;      // ... is an admin of it
  bool host = false;       // ... is its host
  int room_template = 0;
  int section = 0;         // BlindDateSection
  int seat_state = 0;      // SeatState of the seat clicked
  bool seat_taken = false; // occupied with a token
  bool seat_muted = false;
  HostSeatHolder host_holder = HostSeatHolder::kNobody;
  bool holder_owner = false;  // the host seat's holder owns the room
  bool holder_admin = false;  // ... is an admin of it
  std::string holder_token;
  std::string my_token;
  std::vector<SeatMenuAdmin> admins;  // the room's admins, in list order
};

struct SeatMenuItem {
  std::wstring name;
  std::optional<bool> visible;  // nothing: as the menu's skin has it
  std::wstring label;           // the label control inside the item
  std::wstring text;            // empty: the label is not touched
  std::wstring data_id;         // an item made when the menu opens carries it (the admin's token)
  bool made = false;            // not in the skin: made when the menu opens
};

struct SeatMenuPlan {
  std::wstring skin;  // empty: no menu
  std::vector<SeatMenuItem> items;
  const SeatMenuItem* Find(const std::wstring& name) const;
};

SeatMenuPlan PlanSeatMenu(const SeatMenuInput& in);
