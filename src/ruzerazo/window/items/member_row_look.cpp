/*
 * Decides which buttons and role mark a member row shows. PlanLook first lets the row's list
 * propose buttons, then applies limits that hold across the lists, so the later steps override the
 * switch.
 */
#include "ruzerazo/window/items/member_row_look.h"

namespace member_row {

Look PlanLook(const Input& in) {
  Look look;
  const bool rights = in.self_host || in.self_owner || in.self_admin;
  switch (in.kind) {
    case kMemberItemWait:
      look.kick_out_text = kRejectText;
      look.shangmai = look.kick_out = in.self_host;
      break;
    case kMemberItemOnline:
      // For an admin looking at another admin's row, this gives shangmai true and kick_out false.
      look.shangmai = rights && !in.owner_row;
      look.kick_out = !in.owner_row && (in.self_owner || (in.self_admin && !in.row_admin));
      break;
    case kMemberItemHostSearch:
      look.admin = true;
      look.admin_text = kSetText;
      break;
    case kMemberItemBlack:
      look.admin = true;
      look.admin_text = kRevokeText;
      break;
    case kMemberItemHostSetting:
      look.kick_out = true;
      look.kick_out_text = kRemoveText;
      break;
    case kMemberItemSpeaker: look.shangmai = rights; break;
    default: break;
  }
  if (in.own_row) look.shangmai = look.kick_out = false;
  // "admin" is the owner's, or the blacklist's own removal.
  if (!in.self_owner && in.kind != kMemberItemBlack) look.admin = false;
  // Runs after the owner check, so only a button that is still shown gets its text replaced.
  if (look.admin && in.row_admin) look.admin_text = kRevokeText;
  look.tag = in.owner_row ? kMasterTag : in.row_admin ? kAdminTag : L"";
  return look;
}

}  // namespace member_row
