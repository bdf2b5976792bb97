// The seat rules on one seat's state and look: kinds, reset, seating with the host prefixes,
// clearing and locking with the mute mask, the room state's seat record, charm texts, tags and
// frames.
#include <gtest/gtest.h>

#include <string>

#include "ruzerazo/session/records/room_state.h"
#include "ruzerazo/window/seat_board.h"

namespace seat_view_rules_test {

// The number is the same for every member, and a charm of 0 keeps the charm hidden unless a test
// passes one. The token is the only part that tells members apart.
RoomMember Member(const std::string& token, int charm = 0) {
  RoomMember m;
  m.token = token;
  m.nickname = "昵称" + token;
  m.avatar = "http://pic/" + token;
  m.wek_no = "1001";
  m.charm = charm;
  return m;
}

// The defaults describe a male viewer who is not the host, in a plain room with section 0. The
// viewer's token "me" is never seated in these tests, so no seated user is the viewer himself.
// Mind the order of the two flags: Ctx(2, true) is a host, Ctx(2, false, true) a male guest.
SeatContext Ctx(int room_template = 3, bool host = false, bool male = true, int section = 0) {
  SeatContext ctx;
  ctx.my_token = "me";
  ctx.room_template = room_template;
  ctx.self_host = host;
  ctx.self_male = male;
  ctx.section = section;
  return ctx;
}

// The record carries its flags as text. The defaults stand for an open, unmuted seat without a
// selection, so each test passes only what it changes.
SeatInfo Info(const std::string& token, const std::string& open = "1", const std::string& mute = "0",
              const std::string& select = "") {
  SeatInfo info;
  info.token = token;
  info.isOpen = open;
  info.isMute = mute;
  info.selectIndex = select;
  return info;
}

TEST(SeatViewRulesTest, CharmShowsThousandsRoundedWithOneDecimal) {
  struct Case {
    int charm;
    const wchar_t* text;
  };
  // 1000 itself already switches to the K form. The value is rounded, not cut: 1999 / 1000 = 1.999
  // shows as 2.0K and 1234 as 1.2K. Values below 1000, negative ones included, stay plain numbers.
  for (const Case c : {Case{0, L"0"}, Case{999, L"999"}, Case{1000, L"1.0K"}, Case{1234, L"1.2K"},
                       Case{1999, L"2.0K"}, Case{15500, L"15.5K"}, Case{-5, L"-5"}}) {
    EXPECT_EQ(CharmText(c.charm), c.text) << c.charm;
  }
}

TEST(SeatViewRulesTest, SetSeatKindGivesEachKindItsLook) {
  struct Case {
    int kind;
    std::wstring name;
    std::wstring name_bk;
    bool number;
    std::wstring number_color;
    std::wstring picture;
    bool boss_bg;
    int margin;
  };
  // Only male and female seats carry a label, a number and the margin of 10. The boss seat differs
  // by its background and its own empty picture, and the remaining kinds share one bare look.
  const Case cases[] = {
      {seat_kind::kMale, L"男神位", L"bk_male_seat.png", true, L"blue", L"audio_chat_room_seat.png", false, 10},
      {seat_kind::kFemale, L"女神位", L"bk_female_seat.png", true, L"pink_gender", L"audio_chat_room_seat.png",
       false, 10},
      {seat_kind::kBoss, L"", L"", false, L"", L"icon_chating_boss_null.png", true, 0},
      {seat_kind::kPlain, L"", L"", false, L"", L"audio_chat_room_seat.png", false, 0},
      {seat_kind::kGoldGuard, L"", L"", false, L"", L"audio_chat_room_seat.png", false, 0},
      {seat_kind::kOrderGuest, L"", L"", false, L"", L"audio_chat_room_seat.png", false, 0},
  };
  for (const Case& c : cases) {
    SeatView seat;
    // Seat indexes count from 0 but the number shown counts from 1, so index 4 must read "5"
    // below.
    seat.SetSeatKind(4, c.kind, Ctx());
    EXPECT_EQ(seat.index, 4);
    EXPECT_EQ(seat.kind, c.kind);
    EXPECT_EQ(seat.name_text, c.name) << c.kind;
    EXPECT_EQ(seat.name_bk, c.name_bk) << c.kind;
    EXPECT_EQ(seat.seat_num_visible, c.number) << c.kind;
    // Text and colour of the number are checked only where it is visible; for the other kinds the
    // test leaves their content open.
    if (c.number) {
      EXPECT_EQ(seat.seat_num_text, L"5");
      EXPECT_EQ(seat.seat_num_color, c.number_color);
    }
    EXPECT_EQ(seat.picture, c.picture) << c.kind;
    EXPECT_FALSE(seat.shows_avatar);
    EXPECT_EQ(seat.boss_bg_visible, c.boss_bg) << c.kind;
    if (c.boss_bg) {
      EXPECT_EQ(seat.boss_bg, L"icon_gold_chating_boss.png");
    }
    EXPECT_EQ(seat.name_margin_left, c.margin) << c.kind;
  }
}

TEST(SeatViewRulesTest, SetUserNamesTheHostSeatsHolderByTemplateAndShowsHisAvatarAndCharm) {
  struct Case {
    int kind;
    int room_template;
    std::wstring name;
    int width;
  };
  // The prefix needs both the host kind and the template: template 4 gives 主播：, templates 2 and 3
  // give 主持：. A plain seat in template 4 shows the bare nickname and leaves the width at 0, so the
  // template alone changes nothing.
  for (const Case& c : {Case{seat_kind::kHost, 4, L"主播：昵称a", 200}, Case{seat_kind::kHost, 3, L"主持：昵称a", 200},
                        Case{seat_kind::kHost, 2, L"主持：昵称a", 200}, Case{seat_kind::kPlain, 4, L"昵称a", 0}}) {
    SeatView seat;
    // The host seat gets its own index and the guest seat index 0, so that kind and index agree as
    // they do on a real board.
    seat.SetSeatKind(c.kind == seat_kind::kHost ? kHostSeatIndex : 0, c.kind, Ctx(c.room_template));
    ASSERT_TRUE(seat.SetUser(Member("a"), Ctx(c.room_template)));
    EXPECT_EQ(seat.name_text, c.name);
    EXPECT_EQ(seat.name_width, c.width);
    EXPECT_TRUE(seat.shows_avatar);
    EXPECT_TRUE(seat.IsOccupied());
    // The member stores the number as the text "1001" while the seat is asked with an integer;
    // 1002 shows that the value is really compared.
    EXPECT_TRUE(seat.HasUserNumber(1001));
    EXPECT_FALSE(seat.HasUserNumber(1002));
  }
  // The charm and the crown show only on male and female seats with a charm above 0.
  struct CharmCase {
    int kind;
    int charm;
    std::string crown;
    bool shown;
    bool crowned;
  };
  // The crown depends on the charm as well as on the mark: a male seat with mark "1" and charm 0
  // shows neither, a female seat with charm 5 and no mark shows the charm alone. On a plain seat
  // even 800 with a mark shows nothing.
  for (const CharmCase& c : {CharmCase{seat_kind::kMale, 1234, "1", true, true},
                             CharmCase{seat_kind::kFemale, 5, "", true, false},
                             CharmCase{seat_kind::kMale, 0, "1", false, false},
                             CharmCase{seat_kind::kFemale, -3, "", false, false},
                             CharmCase{seat_kind::kPlain, 800, "1", false, false}}) {
    SeatView seat;
    seat.SetSeatKind(1, c.kind, Ctx(2));
    RoomMember member = Member("a", c.charm);
    // The mark has to be on the member before he is seated, because seating is the only step here
    // that works out the crown.
    member.match_mark = c.crown;
    seat.SetUser(member, Ctx(2));
    EXPECT_EQ(seat.charm_visible, c.shown) << c.kind << "/" << c.charm;
    if (c.shown) {
      EXPECT_EQ(seat.charm_text, CharmText(c.charm));
    }
    EXPECT_EQ(seat.crown_shown, c.crowned) << c.kind << "/" << c.charm;
    if (c.crowned) {
      // The picture follows the seat's kind, not the member: no gender is set on him here.
      EXPECT_EQ(seat.king_bk, c.kind == seat_kind::kMale ? L"icon_king_tag.png" : L"icon_queen_tag.png");
    }
  }
  // No seat takes an empty token.
  SeatView seat;
  EXPECT_FALSE(seat.SetUser(Member(""), Ctx()));
  EXPECT_FALSE(seat.occupied());
}

TEST(SeatViewRulesTest, ClearUserKeepsTheMaskOfASeatTheHostMutedOnly) {
  // One run has the host as the one who muted, the other the user himself. The mask starts out
  // shown in both, so what remains after the clear depends only on who muted.
  for (const bool host_muted : {true, false}) {
    SeatView seat;
    seat.SetSeatKind(6, seat_kind::kFemale, Ctx());
    seat.SetUser(Member("a"), Ctx());
    seat.host_muted = host_muted;
    seat.self_muted = !host_muted;
    seat.SetMuted(true);
    seat.speaking = true;
    // The member was seated with charm 0, so the charm is shown by hand; otherwise the check that
    // the clear hides it would prove nothing.
    seat.ShowCharm(50);
    EXPECT_EQ(seat.ClearUser(Ctx()), "a");
    EXPECT_EQ(seat.mask, host_muted);
    EXPECT_FALSE(seat.self_muted);
    EXPECT_FALSE(seat.speaking);
    EXPECT_EQ(seat.state, seat_state::kOpen);
    // Without a user the name falls back to the label of the seat's kind.
    EXPECT_EQ(seat.name_text, L"女神位");
    EXPECT_FALSE(seat.charm_visible);
    EXPECT_TRUE(seat.member.token.empty());
    EXPECT_EQ(seat.picture, L"audio_chat_room_seat.png");
  }
  SeatView boss;
  boss.SetSeatKind(7, seat_kind::kBoss, Ctx());
  boss.SetUser(Member("b"), Ctx());
  boss.ClearUser(Ctx());
  // An emptied boss seat returns to its own picture, not to the common empty seat.
  EXPECT_EQ(boss.picture, L"icon_chating_boss_null.png");
}

TEST(SeatViewRulesTest, ABlindDateSeatKeepsItsMemberAcrossALockElsewhereTheRecordGoes) {
  // Template 2 is the blind date and 3 a plain room; all steps are the same, so the kept member is
  // the only difference between the runs.
  for (const int room_template : {2, 3}) {
    SeatView seat;
    seat.SetSeatKind(0, seat_kind::kMale, Ctx(room_template));
    seat.SetUser(Member("a", 10), Ctx(room_template));
    seat.SetMuted(true);
    seat.SetLocked(Ctx(room_template));
    EXPECT_EQ(seat.state, seat_state::kLocked);
    EXPECT_EQ(seat.picture, L"audio_chat_room_shut_seat.png");
    EXPECT_EQ(seat.name_text, L"男神位");
    EXPECT_TRUE(seat.mask) << "a lock leaves the mask";
    EXPECT_EQ(seat.member.token, room_template == 2 ? "a" : "") << room_template;
    // In template 2 the token is still in the member record at this point, yet the seat counts as
    // free. A token in the record alone therefore doesn't prove that somebody sits there.
    EXPECT_FALSE(seat.IsOccupied());
    seat.SetUnlocked(Ctx(room_template));
    EXPECT_EQ(seat.state, seat_state::kOpen);
    // Unlocking brings back the empty seat's picture even in template 2, where the member record
    // was kept through the lock.
    EXPECT_EQ(seat.picture, L"audio_chat_room_seat.png");
  }
}

TEST(SeatViewRulesTest, ApplySeatInfoLocksOpensClosesOtherSexSeatsAndMutes) {
  struct Case {
    const char* name;
    int kind;
    SeatContext ctx;
    SeatInfo info;
    int state;
    std::wstring picture;
  };
  // Two rules give the same shut picture. A seat for the other sex only looks shut and its state
  // stays open, and the host is exempt. In sections 1 and 2 male and female seats are really
  // locked, for the host as well, though the record says open. Plain seats follow neither rule.
  const Case cases[] = {
      {"closed", seat_kind::kPlain, Ctx(), Info("", "0"), seat_state::kLocked, L"audio_chat_room_shut_seat.png"},
      {"open, empty", seat_kind::kPlain, Ctx(), Info(""), seat_state::kOpen, L"audio_chat_room_seat.png"},
      {"male seat, male viewer", seat_kind::kMale, Ctx(2, false, true), Info(""), seat_state::kOpen,
       L"audio_chat_room_seat.png"},
      {"male seat, female viewer", seat_kind::kMale, Ctx(2, false, false), Info(""), seat_state::kOpen,
       L"audio_chat_room_shut_seat.png"},
      {"female seat, male viewer", seat_kind::kFemale, Ctx(2, false, true), Info(""), seat_state::kOpen,
       L"audio_chat_room_shut_seat.png"},
      {"female seat, host", seat_kind::kFemale, Ctx(2, true, true), Info(""), seat_state::kOpen,
       L"audio_chat_room_seat.png"},
      {"male seat, select section", seat_kind::kMale, Ctx(2, false, true, 1), Info(""), seat_state::kLocked,
       L"audio_chat_room_shut_seat.png"},
      // The host's too: a refresh must not reopen what the round locked.
      {"male seat, select section, host", seat_kind::kMale, Ctx(2, true, true, 1), Info(""), seat_state::kLocked,
       L"audio_chat_room_shut_seat.png"},
      {"female seat, publish section, host", seat_kind::kFemale, Ctx(2, true, true, 2), Info(""),
       seat_state::kLocked, L"audio_chat_room_shut_seat.png"},
      {"plain seat, select section, host", seat_kind::kPlain, Ctx(2, true, true, 1), Info(""), seat_state::kOpen,
       L"audio_chat_room_seat.png"},
  };
  for (const Case& c : cases) {
    SeatView seat;
    // The kind has to be set before the record is applied, since both the sex rule and the section
    // rule depend on it.
    seat.SetSeatKind(0, c.kind, c.ctx);
    seat.ApplySeatInfo(c.info, c.ctx);
    EXPECT_EQ(seat.state, c.state) << c.name;
    EXPECT_EQ(seat.picture, c.picture) << c.name;
  }
  // A locked seat opens; a record with a token does not seat the user here.
  SeatView seat;
  seat.SetSeatKind(0, seat_kind::kPlain, Ctx());
  seat.SetLocked(Ctx());
  // The record's open flag is "1" by default, which is what lifts the lock; the token in it is
  // ignored for seating.
  seat.ApplySeatInfo(Info("someone"), Ctx());
  EXPECT_EQ(seat.state, seat_state::kOpen);
  EXPECT_FALSE(seat.occupied());
  // Muted by the host: the mask; unmuted: the mask goes unless the user muted himself.
  seat.ApplySeatInfo(Info("t", "1", "1"), Ctx());
  EXPECT_TRUE(seat.host_muted);
  EXPECT_TRUE(seat.mask);
  seat.self_muted = true;
  // The record clears the host's mute, but the mask is worked out from both flags and the user's
  // own mute still holds it.
  seat.ApplySeatInfo(Info("t", "1", "0"), Ctx());
  EXPECT_FALSE(seat.host_muted);
  EXPECT_TRUE(seat.mask);
  seat.self_muted = false;
  // The same record again now drops the mask, because neither flag is left. Changing the self mute
  // by hand didn't touch the mask; applying the record did.
  seat.ApplySeatInfo(Info("t", "1", "0"), Ctx());
  EXPECT_FALSE(seat.mask);
}

TEST(SeatViewRulesTest, TheHostReadsTheSelectionOnlyFromAnIndexZeroToSeven) {
  struct Case {
    const char* select;
    bool host;
    int expected;
  };
  // Text that names no seat from 0 to 7 leaves the old value, the empty text included, so a record
  // without a selection doesn't wipe one already known. The last case has a valid "3" that is
  // ignored because the viewer is not the host.
  for (const Case c : {Case{"3", true, 3}, Case{"0", true, 0}, Case{"7", true, 7}, Case{"8", true, 5},
                       Case{"x", true, 5}, Case{"", true, 5}, Case{"-1", true, 5}, Case{"3", false, 5}}) {
    SeatView seat;
    // The start value 5 differs from the valid inputs and from no selection, so an untouched value
    // can be told from one read or reset.
    seat.selected_index = 5;
    seat.ApplySeatInfo(Info("t", "1", "0", c.select), Ctx(2, c.host));
    EXPECT_EQ(seat.selected_index, c.expected) << c.select << "/" << c.host;
  }
}

TEST(SeatViewRulesTest, FramesPublishButtonAndResetClearTheBlindDateMarks) {
  SeatView female;
  female.SetSeatKind(2, seat_kind::kFemale, Ctx(2));
  female.SetSelected(true);
  EXPECT_EQ(female.select_frame, L"audio_chat_room_seat_select_female.png");
  female.SetSelected(false);
  EXPECT_EQ(female.select_frame, L"");
  female.ShowUnselectedFrame(true);
  EXPECT_EQ(female.select_frame, L"audio_chat_room_seat_unselect.png");
  SeatView male;
  male.SetSeatKind(0, seat_kind::kMale, Ctx(2));
  male.SetSelected(true);
  EXPECT_EQ(male.select_frame, L"audio_chat_room_seat_select_male.png");

  // The publish button: for the host on an occupied seat, disabled once published.
  male.ShowPublishButton(Ctx(2, true));
  // The viewer is the host, but nobody sits on the seat yet, so the button stays hidden.
  EXPECT_FALSE(male.publish_visible);
  male.SetUser(Member("a"), Ctx(2));
  male.ShowPublishButton(Ctx(2, false));
  // Now the seat is taken but the viewer is not the host; the button needs both conditions.
  EXPECT_FALSE(male.publish_visible);
  male.publish_done = true;
  male.ShowPublishButton(Ctx(2, true));
  EXPECT_TRUE(male.publish_visible);
  // A result already published disables the button but doesn't hide it.
  EXPECT_FALSE(male.publish_enabled);

  // These marks join the selection frame and the publish state set above, so that the reset has
  // something to clear in every check that follows.
  male.selected_index = 4;
  male.ShowCharm(30);
  male.ShowCrownTag(true);
  male.Reset(Ctx(2));
  EXPECT_EQ(male.selected_index, kNoSelection);
  EXPECT_FALSE(male.publish_done);
  EXPECT_FALSE(male.publish_visible);
  EXPECT_TRUE(male.publish_enabled);
  EXPECT_EQ(male.publish_text, L"公布");
  EXPECT_FALSE(male.charm_visible);
  EXPECT_FALSE(male.king_visible);
  EXPECT_EQ(male.select_frame, L"");
  // An occupied blind-date seat keeps its member through a reset.
  EXPECT_EQ(male.member.token, "a");
}

TEST(SeatViewRulesTest, ATemplateChangeKeepsSeatedUsersShownOnTheirNewKinds) {
  SeatBoard board;
  // The board is told the room's template first and given the seat kinds second, and the change to
  // template 1 below keeps that order.
  board.SetRoomTemplate(3);
  board.ApplyTemplate(3);
  ASSERT_TRUE(board.SetUser(board.guests()[7], Member("boss")));
  ASSERT_TRUE(board.SetUser(board.guests()[0], Member("a")));
  board.SetRoomTemplate(1);
  // The boss seat moves from seat 7 in template 3 to seat 0 in template 1, so the two seated users
  // swap looks: seat 7 loses the boss background and seat 0 gains it.
  board.ApplyTemplate(1);
  EXPECT_TRUE(board.guests()[7].HasUser("boss"));
  // Setting a kind on an empty seat leaves the avatar hidden, so an occupied seat must get its
  // user's look back after the kind changes.
  EXPECT_TRUE(board.guests()[7].shows_avatar);
  EXPECT_FALSE(board.guests()[7].boss_bg_visible);
  EXPECT_TRUE(board.guests()[0].HasUser("a"));
  EXPECT_TRUE(board.guests()[0].boss_bg_visible);
  EXPECT_EQ(board.guests()[0].name_text, L"昵称a");
}

}  // namespace
