// What a member row shows of its buttons and role mark, from the list it is in and the rights
// of the local user over the row's member. Plain; MemberItem applies it.
#pragma once

#include <string>

// MemberItemKind: the list a member row belongs to.
enum MemberItemKind {
  kMemberItemWait = 0,        // a wait list of the room window
  kMemberItemOnline = 1,      // the room window's online list
  kMemberItemHostSearch = 3,  // the host search dialog's results
  kMemberItemBlack = 4,       // the blacklist dialog
  kMemberItemHostSetting = 5, // the host setting dialog
  kMemberItemSpeaker = 6,     // the speaker setting dialog
};

namespace member_row {

inline constexpr wchar_t kMasterTag[] = L"icon_master.png";
inline constexpr wchar_t kAdminTag[] = L"icon-admin.png";
inline constexpr wchar_t kRejectText[] = L"拒绝";
inline constexpr wchar_t kRemoveText[] = L"移除";
inline constexpr wchar_t kSetText[] = L"设置";
inline constexpr wchar_t kRevokeText[] = L"解除";

struct Input {
  int kind = kMemberItemOnline;
  bool owner_row = false;  // the row's member owns the room
  bool row_admin = false;  // ... is one of its admins
  bool own_row = false;    // ... is the local user
  bool self_owner = false;
  bool self_admin = false;
  bool self_host = false;  // the local user holds the host seat
};

struct Look {
  bool shangmai = false;
  bool kick_out = false;
  std::wstring kick_out_text;  // empty: the skin's
  bool admin = false;
  std::wstring admin_text;     // empty: the skin's
  std::wstring tag;            // the role mark's image; none: hidden
};

// One rule whatever step asks: in the online list "shangmai" only for a host, owner or admin,
// never on the owner's row or the own row; "kick_out" for the owner on every other row and for
// an admin on plain members' rows; nobody acts on his own row.
Look PlanLook(const Input& in);

}  // namespace member_row
