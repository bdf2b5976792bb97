// The seat menus' plan: which menu a right click opens, which items show and what they read,
// for every holder of the host seat, the local user's rights, the room and the seat.
#include "ruzerazo/window/seat_menu_plan.h"

#include <gtest/gtest.h>

#include <string>

namespace seat_menu_plan_test {

using namespace seat_menu;

// The plan as text: "skin|item:v|..." with v 1 shown, 0 hidden, s as the skin has it, then the
// label's text.
std::wstring Describe(const SeatMenuPlan& plan) {
  std::wstring text = plan.skin;
  for (const auto& item : plan.items) {
    text += L"|" + item.name + L":" + (item.visible ? (*item.visible ? L"1" : L"0") : L"s") + L"=" + item.text;
  }
  return text;
}

SeatMenuInput Guest(HostSeatHolder holder, bool manager, int state = 0, int room_template = 3) {
  SeatMenuInput in;
  in.host_holder = holder;
  in.admin = manager;
  in.host = holder == HostSeatHolder::kSelf;
  in.seat_state = state;
  in.room_template = room_template;
  return in;
}

TEST(SeatMenuPlanTest, EmptySeatMenuFollowsTheHostSeatHolderAndTheRights) {
  struct Case {
    const char* name;
    SeatMenuInput in;
    std::wstring expected;
  };
  const std::wstring lock_close = L"|lock:s=封闭该座位|mute:s=封闭该座位声音";
  const Case cases[] = {
      {"other host, manager, open seat", Guest(HostSeatHolder::kOther, true, 0),
       L"empty_seat_menu.xml|be_up_box:1=抱上麦|up_self_box:1=自己上麦" + lock_close},
      {"other host, manager, locked seat", Guest(HostSeatHolder::kOther, true, 2),
       L"empty_seat_menu.xml|be_up_box:0=抱上麦|up_self_box:0=自己上麦|lock:s=打开该座位|mute:s=封闭该座位声音"},
      {"other host, member", Guest(HostSeatHolder::kOther, false, 0),
       L"empty_seat_menu.xml|be_up_box:0=抱上麦|up_self_box:1=自己上麦|lock:0=封闭该座位|mute:0=封闭该座位声音"},
      {"own host seat, manager, open seat", Guest(HostSeatHolder::kSelf, true, 0),
       L"empty_seat_menu.xml|be_up_box:1=抱上麦|up_self_box:0=自己上麦" + lock_close},
      {"own host seat, manager, locked seat", Guest(HostSeatHolder::kSelf, true, 2),
       L"empty_seat_menu.xml|be_up_box:0=抱上麦|up_self_box:0=自己上麦|lock:s=打开该座位|mute:s=封闭该座位声音"},
      {"own host seat, no rights, plain room", Guest(HostSeatHolder::kSelf, false, 0, 3),
       L"empty_seat_menu.xml|be_up_box:0=抱上麦|up_self_box:0=自己上麦" + lock_close},
      {"own host seat, no rights, radio room", Guest(HostSeatHolder::kSelf, false, 2, 4),
       L"empty_seat_menu.xml|be_up_box:1=抱上麦|up_self_box:0=自己上麦|lock:s=打开该座位|mute:s=封闭该座位声音"},
      {"empty host seat, manager", Guest(HostSeatHolder::kNobody, true, 0),
       L"empty_seat_menu.xml|be_up_box:0=抱上麦|up_self_box:0=自己上麦" + lock_close},
      {"empty host seat, member", Guest(HostSeatHolder::kNobody, false, 0),
       L"empty_seat_menu.xml|be_up_box:0=抱上麦|up_self_box:1=自己上麦|lock:0=封闭该座位|mute:0=封闭该座位声音"},
  };
  for (const Case& c : cases) EXPECT_EQ(Describe(PlanSeatMenu(c.in)), c.expected) << c.name;

  // A muted seat offers to open its voice; the owner counts as a manager like an admin.
  SeatMenuInput muted = Guest(HostSeatHolder::kOther, false, 0);
  muted.owner = true;
  muted.seat_muted = true;
  EXPECT_EQ(PlanSeatMenu(muted).Find(kMute)->text, kOpenSeatVoice);
  EXPECT_EQ(PlanSeatMenu(muted).Find(kBeUpBox)->visible, true);
}

TEST(SeatMenuPlanTest, NoMenuOnAnOccupiedGuestSeatNorOutsideTheBlindDatePrepareSection) {
  SeatMenuInput taken = Guest(HostSeatHolder::kOther, true, 1);
  taken.seat_taken = true;
  EXPECT_TRUE(PlanSeatMenu(taken).skin.empty());
  for (int section : {1, 2}) {
    SeatMenuInput blind = Guest(HostSeatHolder::kOther, true, 0, 2);
    blind.section = section;
    EXPECT_TRUE(PlanSeatMenu(blind).skin.empty()) << section;
    blind.section = 0;
    EXPECT_EQ(PlanSeatMenu(blind).skin, kEmptySeatMenu);
  }
}

TEST(SeatMenuPlanTest, HostSeatMenuForTheHostTheOwnerAndAdminsOnly) {
  auto host_seat = [](HostSeatHolder holder, bool owner, bool admin, int room_template) {
    SeatMenuInput in;
    in.host_seat = true;
    in.host_holder = holder;
    in.host = holder == HostSeatHolder::kSelf;
    in.owner = owner;
    in.admin = admin;
    in.room_template = room_template;
    return in;
  };
  struct Case {
    const char* name;
    SeatMenuInput in;
    std::wstring expected;
  };
  const Case cases[] = {
      {"own seat, dispatch room", host_seat(HostSeatHolder::kSelf, false, false, 1),
       L"master_seat_opt_menu.xml|hostset_box:1=选择主播|myself_opt:1=自己下麦"},
      {"own seat, owner, plain room", host_seat(HostSeatHolder::kSelf, true, false, 3),
       L"master_seat_opt_menu.xml|hostset_box:0=设置主播|myself_opt:1=自己下麦"},
      {"another's seat, admin, radio room", host_seat(HostSeatHolder::kOther, false, true, 4),
       L"master_seat_opt_menu.xml|hostset_box:1=选择主播|myself_opt:1=自己上麦|other_down_box:1=抱下麦"},
      {"another's seat, owner, dispatch room", host_seat(HostSeatHolder::kOther, true, false, 1),
       L"master_seat_opt_menu.xml|hostset_box:1=设置主播|myself_opt:1=自己上麦|other_down_box:1=抱下麦"},
      {"another's seat, owner, blind date", host_seat(HostSeatHolder::kOther, true, false, 2), L""},
      {"another's seat, member", host_seat(HostSeatHolder::kOther, false, false, 1), L""},
      {"free seat, admin, radio room", host_seat(HostSeatHolder::kNobody, false, true, 4),
       L"master_seat_opt_menu.xml|hostset_box:1=选择主播|myself_opt:1=自己上麦"},
      {"free seat, owner, plain room", host_seat(HostSeatHolder::kNobody, true, false, 3),
       L"master_seat_opt_menu.xml|hostset_box:0=设置主播|myself_opt:1=自己上麦"},
      {"free seat, member", host_seat(HostSeatHolder::kNobody, false, false, 4), L""},
  };
  for (const Case& c : cases) EXPECT_EQ(Describe(PlanSeatMenu(c.in)), c.expected) << c.name;
}

}  // namespace
