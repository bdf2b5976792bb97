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
    // The visibility is an optional, so it is tested before it is read; an empty one means that
    // the plan leaves the item as the skin has it.
    text += L"|" + item.name + L":" + (item.visible ? (*item.visible ? L"1" : L"0") : L"s") + L"=" + item.text;
    // Only items marked as made get the "@" part, so the expectations for the skin's own items
    // need no data id.
    if (item.made) text += L"@" + item.data_id;
  }
  return text;
}

// The host flag is derived from the holder, so the two can't contradict each other. The owner
// flag, the mute and host_seat keep their defaults, which makes this a guest seat whose rights
// come from the manager argument alone.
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
  // The shared tail for an open, unmuted seat on which the viewer may use both items: the plan
  // sets the labels and leaves the visibility to the skin. Locked seats spell out their own tail
  // because the lock label turns into the one for opening.
  const std::wstring lock_close = L"|lock:s=封闭该座位|mute:s=封闭该座位声音";
  // Who holds the host seat decides which of the two boxes can show: a manager gets both under
  // another host, only be_up_box as the host himself, and neither while the host seat is empty.
  // State 2 hides both from a manager. Without rights, the viewer on the host seat gets be_up_box
  // in the radio room, there even with state 2, but not in the plain room.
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
  // The helper left the admin flag false, so the rights seen below come from the owner flag alone.
  muted.owner = true;
  muted.seat_muted = true;
  EXPECT_EQ(PlanSeatMenu(muted).Find(kMute)->text, kOpenSeatVoice);
  // The optional is compared with true, so an item left to the skin would fail here too; the plan
  // itself has to show it.
  EXPECT_EQ(PlanSeatMenu(muted).Find(kBeUpBox)->visible, true);
}

TEST(SeatMenuPlanTest, NoMenuOnAnOccupiedGuestSeatNorOutsideTheBlindDatePrepareSection) {
  SeatMenuInput taken = Guest(HostSeatHolder::kOther, true, 1);
  taken.seat_taken = true;
  // An empty skin is how the plan says that no menu opens, so callers must check it before using
  // the items.
  EXPECT_TRUE(PlanSeatMenu(taken).skin.empty());
  for (int section : {1, 2}) {
    SeatMenuInput blind = Guest(HostSeatHolder::kOther, true, 0, 2);
    // The same input is used for both checks and only the section changes, so the refusal can't
    // come from the seat's state or the viewer's rights.
    blind.section = section;
    EXPECT_TRUE(PlanSeatMenu(blind).skin.empty()) << section;
    blind.section = 0;
    EXPECT_EQ(PlanSeatMenu(blind).skin, kEmptySeatMenu);
  }
}

TEST(SeatMenuPlanTest, HostSeatMenuForTheHostTheOwnerAndAdminsOnly) {
  // The admin list stays empty here, so the expected texts hold only the fixed items; the entries
  // made for admins have their own test further down.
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
  // In these cases the owner reads 设置主播 on hostset_box and other viewers read 选择主播. The box shows
  // in templates 1 and 4 and is hidden, but still labelled, in template 3. The myself_opt label
  // depends on whether the viewer holds the seat: 自己下麦 if he does, 自己上麦 otherwise. The three items
  // acting on the host appear only when someone else holds the seat.
  const Case cases[] = {
      {"own seat, dispatch room", host_seat(HostSeatHolder::kSelf, false, false, 1),
       L"master_seat_opt_menu.xml|hostset_box:1=选择主播|myself_opt:1=自己下麦"},
      {"own seat, owner, plain room", host_seat(HostSeatHolder::kSelf, true, false, 3),
       L"master_seat_opt_menu.xml|hostset_box:0=设置主播|myself_opt:1=自己下麦"},
      {"another's seat, admin, radio room", host_seat(HostSeatHolder::kOther, false, true, 4),
       L"master_seat_opt_menu.xml|hostset_box:1=选择主播|myself_opt:1=自己上麦|other_down_box:1=抱下麦"
       L"|dashang:1=打赏主播|kick_out:1=请出房间|set_black:1=拉黑"},
      {"another's seat, owner, dispatch room", host_seat(HostSeatHolder::kOther, true, false, 1),
       L"master_seat_opt_menu.xml|hostset_box:1=设置主播|myself_opt:1=自己上麦|other_down_box:1=抱下麦"
       L"|dashang:1=打赏主播|kick_out:1=请出房间|set_black:1=拉黑"},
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

TEST(SeatMenuPlanTest, TheHostOnTheHostSeatIsTippedKickedAndBlacklistedByTheCardsRule) {
  struct Case {
    const char* name;
    bool owner, admin;                // the viewer
    bool holder_owner, holder_admin;  // the host
    bool removable;
  };
  // The owner may remove a host whether or not that host is an admin, while an admin may remove
  // only one who is neither admin nor owner. The tip item doesn't follow this rule and shows in
  // all five cases.
  const Case cases[] = {
      {"owner on a plain host", true, false, false, false, true},
      {"owner on an admin host", true, false, false, true, true},
      {"admin on a plain host", false, true, false, false, true},
      {"admin on an admin host", false, true, false, true, false},
      {"admin on the owner as host", false, true, true, false, false},
  };
  for (const Case& c : cases) {
    SeatMenuInput in;
    in.host_seat = true;
    in.room_template = 4;
    in.host_holder = HostSeatHolder::kOther;
    in.owner = c.owner;
    in.admin = c.admin;
    in.holder_owner = c.holder_owner;
    in.holder_admin = c.holder_admin;
    const SeatMenuPlan plan = PlanSeatMenu(in);
    // ASSERT ends the test here if the item is missing, before the next line reads through the
    // pointer.
    ASSERT_NE(plan.Find(kDashang), nullptr) << c.name;
    EXPECT_EQ(plan.Find(kDashang)->visible, true) << c.name;
    // A refused item has to be in the plan with its visibility set to false. Leaving it out would
    // hand the decision to the skin, which is a different result from the one checked here.
    EXPECT_EQ(plan.Find(kKickOut)->visible, c.removable) << c.name;
    EXPECT_EQ(plan.Find(kSetBlack)->visible, c.removable) << c.name;
  }
  // Nothing acts on a host who is oneself or nobody: the skin keeps those items hidden.
  for (HostSeatHolder holder : {HostSeatHolder::kSelf, HostSeatHolder::kNobody}) {
    SeatMenuInput in;
    in.host_seat = true;
    // The viewer gets owner rights in both runs, so the items can be absent only because of who
    // holds the seat.
    in.owner = true;
    in.host = holder == HostSeatHolder::kSelf;
    in.room_template = 1;
    in.host_holder = holder;
    const SeatMenuPlan plan = PlanSeatMenu(in);
    EXPECT_EQ(plan.Find(kDashang), nullptr);
    EXPECT_EQ(plan.Find(kKickOut), nullptr);
    EXPECT_EQ(plan.Find(kSetBlack), nullptr);
  }
}

TEST(SeatMenuPlanTest, AdminsAreOfferedForTheHostSeatButNotTheHostNorOneself) {
  SeatMenuInput in;
  in.host_seat = true;
  in.room_template = 1;
  in.owner = true;
  in.my_token = "me";
  // Besides two ordinary admins the list holds the viewer, the host and an entry without a token.
  // The viewer and the empty token must be dropped in every case, the host only while he sits on
  // the host seat.
  in.admins = {{"a1", L"阿一"}, {"me", L"我"}, {"host", L"主持"}, {"", L"无名"}, {"a2", L"abcdefgh..."}};
  struct Case {
    const char* name;
    HostSeatHolder holder;
    bool owner, admin, host;
    std::wstring admin_items;
  };
  const std::wstring all =
      L"|admin_item_0:1=阿一 上主持位@a1|admin_item_1:1=主持 上主持位@host|admin_item_2:1=abcdefgh... 上主持位@a2";
  // The number in the item name counts the items made, not the position in the admin list: a2 is
  // fifth in the list, admin_item_2 when the host is offered and admin_item_1 when he is left out.
  const std::wstring but_host = L"|admin_item_0:1=阿一 上主持位@a1|admin_item_1:1=abcdefgh... 上主持位@a2";
  const Case cases[] = {
      {"free seat, owner", HostSeatHolder::kNobody, true, false, false, all},
      {"free seat, admin", HostSeatHolder::kNobody, false, true, false, all},
      {"another host, owner, dispatch room", HostSeatHolder::kOther, true, false, false, but_host},
      {"own seat, owner", HostSeatHolder::kSelf, true, false, true, L""},
      {"own seat, plain host", HostSeatHolder::kSelf, false, false, true, L""},
  };
  // Each case works on a copy of the shared input, so no holder or right carries over to the next
  // one.
  for (const Case& c : cases) {
    SeatMenuInput at = in;
    at.host_holder = c.holder;
    at.owner = c.owner;
    at.admin = c.admin;
    at.host = c.host;
    // The holder's token has to agree with the holder, since it is what the entry "host" in the
    // admin list is matched against.
    at.holder_token = c.holder == HostSeatHolder::kOther ? "host" : c.holder == HostSeatHolder::kSelf ? "me" : "";
    std::wstring items;
    for (const SeatMenuItem& item : PlanSeatMenu(at).items) {
      if (!item.made) continue;
      // The visibility is read without a test, so the plan must set one on every made item; only
      // the skin's own items may leave it empty.
      items += L"|" + item.name + L":" + (*item.visible ? L"1" : L"0") + L"=" + item.text + L"@" + item.data_id;
    }
    EXPECT_EQ(items, c.admin_items) << c.name;
  }
}

}  // namespace
