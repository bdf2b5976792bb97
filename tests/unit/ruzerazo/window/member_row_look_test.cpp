// A member row's buttons and role mark by its list and the local user's rights.
#include "ruzerazo/window/items/member_row_look.h"

#include <gtest/gtest.h>

#include <string>

namespace member_row_look_test {

using member_row::Input;
using member_row::Look;

// Describes the row being drawn. The fields must keep this order, because the designated
// initialisers below name owner_row before row_admin and own_row.
struct Who {
  bool owner_row = false;
  bool row_admin = false;
  bool own_row = false;
};
// The local user's rights. They are independent flags, so a default Me is an ordinary member with
// none of them.
struct Me {
  bool owner = false;
  bool admin = false;
  bool host = false;
};

// Builds a fresh Input for each call, so no case can leak flags into the next. Arguments left as
// {} mean all flags false.
Look Plan(int kind, Who who, Me me) {
  Input in;
  in.kind = kind;
  in.owner_row = who.owner_row;
  in.row_admin = who.row_admin;
  in.own_row = who.own_row;
  in.self_owner = me.owner;
  in.self_admin = me.admin;
  in.self_host = me.host;
  return member_row::PlanLook(in);
}

// Runs each pairing of row and viewer through Plan for an online row and compares both buttons.
TEST(MemberRowLookTest, OnlineRowsOfferSeatsAndKicksOnlyByRightAndNeverOnTheOwnerOrOneself) {
  const Who plain{};
  const Who owner{.owner_row = true};
  const Who admin{.row_admin = true};
  const Who self{.own_row = true};
  struct Case {
    const char* what;
    Who row;
    Me me;
    bool shangmai;
    bool kick_out;
  };
  // Seat and kick rights differ: an admin facing another admin gets shangmai but not kick_out, and
  // so does a host facing a member. An owner or own row gets neither, whatever the viewer's
  // rights.
  const Case cases[] = {
      {"member sees a member", plain, {}, false, false},
      {"member sees the owner", owner, {}, false, false},
      {"owner on a member", plain, {.owner = true}, true, true},
      {"owner on an admin", admin, {.owner = true}, true, true},
      {"owner on himself", {.owner_row = true, .own_row = true}, {.owner = true}, false, false},
      {"admin on a member", plain, {.admin = true}, true, true},
      {"admin on an admin", admin, {.admin = true}, true, false},
      {"admin on the owner", owner, {.admin = true}, false, false},
      {"admin on himself", {.row_admin = true, .own_row = true}, {.admin = true}, false, false},
      {"host on a member", plain, {.host = true}, true, false},
      {"host on the owner", owner, {.host = true}, false, false},
      {"host on himself", self, {.host = true}, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Look look = Plan(kMemberItemOnline, c.row, c.me);
    EXPECT_EQ(look.shangmai, c.shangmai);
    EXPECT_EQ(look.kick_out, c.kick_out);
    // Online rows leave the admin button off in every case, even for the owner.
    EXPECT_FALSE(look.admin);
  }
}

TEST(MemberRowLookTest, EachListShowsItsButtonsWithItsTexts) {
  // Wait rows: accept and refuse for the host only.
  EXPECT_TRUE(Plan(kMemberItemWait, {}, {.host = true}).shangmai);
  // Wait rows reuse kick_out as the refusal, which is why its text changes too.
  EXPECT_TRUE(Plan(kMemberItemWait, {}, {.host = true}).kick_out);
  EXPECT_FALSE(Plan(kMemberItemWait, {}, {.owner = true}).shangmai);
  EXPECT_EQ(Plan(kMemberItemWait, {}, {.host = true}).kick_out_text, L"拒绝");
  // Speaker picker: the seat button by right, never a kick.
  EXPECT_TRUE(Plan(kMemberItemSpeaker, {}, {.admin = true}).shangmai);
  EXPECT_FALSE(Plan(kMemberItemSpeaker, {}, {}).shangmai);
  // Even the owner, who can kick on online rows, gets no kick here.
  EXPECT_FALSE(Plan(kMemberItemSpeaker, {}, {.owner = true}).kick_out);
  // Host setting: removal; host search: "设置" for the owner only; blacklist: "解除" for all.
  EXPECT_TRUE(Plan(kMemberItemHostSetting, {}, {.owner = true}).kick_out);
  EXPECT_EQ(Plan(kMemberItemHostSetting, {}, {.owner = true}).kick_out_text, L"移除");
  EXPECT_TRUE(Plan(kMemberItemHostSearch, {}, {.owner = true}).admin);
  EXPECT_EQ(Plan(kMemberItemHostSearch, {}, {.owner = true}).admin_text, L"设置");
  // The text follows the row's state: a row that is already admin turns "设置" into "解除" for the
  // same owner.
  EXPECT_EQ(Plan(kMemberItemHostSearch, {.row_admin = true}, {.owner = true}).admin_text, L"解除");
  EXPECT_FALSE(Plan(kMemberItemHostSearch, {}, {.admin = true}).admin);
  EXPECT_TRUE(Plan(kMemberItemBlack, {}, {.admin = true}).admin);
  EXPECT_EQ(Plan(kMemberItemBlack, {}, {.admin = true}).admin_text, L"解除");
}

// The mark depends on the row's flags, not on the viewer's rights.
TEST(MemberRowLookTest, TheRoleMarkNamesTheOwnerThenAnAdminElseNone) {
  for (int kind : {kMemberItemWait, kMemberItemOnline, kMemberItemBlack, kMemberItemSpeaker}) {
    SCOPED_TRACE(kind);
    // With both flags set, the owner's mark wins.
    EXPECT_EQ(Plan(kind, {.owner_row = true, .row_admin = true}, {}).tag, L"icon_master.png");
    EXPECT_EQ(Plan(kind, {.row_admin = true}, {}).tag, L"icon-admin.png");
    // The viewer owns the room, yet his row has no owner_row flag, so the tag stays empty.
    EXPECT_EQ(Plan(kind, {.own_row = true}, {.owner = true}).tag, L"");
  }
}

}  // namespace member_row_look_test
