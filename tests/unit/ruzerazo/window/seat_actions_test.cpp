// The seat actions' decisions: the seat an accepted member gets in each template (and none a
// second time), the refusal to mute a seated guest, the seat a kick names, and what a click on
// a seat does.
#include "ruzerazo/window/seat_actions.h"

#include <gtest/gtest.h>

#include <string>

#include "ruzerazo/session/records/room_member.h"
#include "ruzerazo/session/seat_index_manager.h"

namespace seat_actions_test {

using seat_actions::SeatClick;

RoomMember Member(const std::string& token, const std::string& gender = "2", int seat_type = -2) {
  RoomMember m;
  m.token = token;
  m.nickname = "nick-" + token;
  m.gender = gender;
  m.seat_type = seat_type;
  return m;
}

TEST(SeatActionsTest, AnAcceptedMemberGetsAFreeSeatOfHisKindOnceAndTheUserHearsWhenNoneIsFree) {
  struct Case {
    int room_template;
    RoomMember member;
    int seat;           // the seat chosen
    bool no_free_seat;  // the box is shown
  };
  const Case cases[] = {
      // Dispatch order: the boss seat 0 for seat type 4, guest seats for 5.
      {1, Member("a", "2", 4), 0, false},
      {1, Member("b", "2", 5), 1, false},
      {1, Member("c", "2", -2), -1, true},
      // Blind date: a man on the first male seat, anybody else on the first female seat.
      {2, Member("m", "1"), 0, false},
      {2, Member("f", "2"), 2, false},
      {2, Member("x", ""), 2, false},
      // Plain room: the first open seat, whatever its kind; nothing is shown without one.
      {3, Member("p"), 0, false},
      // Radio room: the guard seat of his type.
      {4, Member("g", "1", 2), 1, false},
      {4, Member("h", "1", 7), -1, true},
      // No template: nothing.
      {0, Member("z"), -1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("template " + std::to_string(c.room_template) + " " + c.member.token);
    SeatBoard board;
    board.ApplyTemplate(c.room_template);
    SeatIndexManager reservations(nullptr);
    const auto chosen = seat_actions::ChooseAcceptSeat(c.room_template, c.member, board, reservations);
    EXPECT_EQ(chosen.seat, c.seat);
    EXPECT_EQ(chosen.no_free_seat, c.no_free_seat);
    EXPECT_EQ(reservations.HasToken(c.member.token), c.seat >= 0);
    // Asked again before the broadcast: no second seat, and nothing shown.
    const auto again = seat_actions::ChooseAcceptSeat(c.room_template, c.member, board, reservations);
    if (c.seat >= 0) {
      EXPECT_EQ(again.seat, -1);
      EXPECT_FALSE(again.no_free_seat);
    }
  }
}

TEST(SeatActionsTest, TwoQuickAcceptsTakeTwoSeatsAndAFullRoomHasNone) {
  for (int room_template : {2, 3}) {
    SCOPED_TRACE(room_template);
    SeatBoard board;
    board.ApplyTemplate(room_template);
    SeatIndexManager reservations(nullptr);
    const int first = seat_actions::ChooseAcceptSeat(room_template, Member("a", "1"), board, reservations).seat;
    const int second = seat_actions::ChooseAcceptSeat(room_template, Member("b", "1"), board, reservations).seat;
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
    for (auto& seat : board.guests()) SeatBoard::SetLocked(seat);
    const auto none = seat_actions::ChooseAcceptSeat(room_template, Member("c", "1"), board, reservations);
    EXPECT_EQ(none.seat, -1);
    // Only a template of seat kinds tells the user.
    EXPECT_EQ(none.no_free_seat, room_template == 2);
  }
}

TEST(SeatActionsTest, MutingAndKickingReadTheSeatsAsTheyAreWhenAsked) {
  SeatBoard board;
  board.ApplyTemplate(3);
  ASSERT_TRUE(SeatBoard::SetUser(board.guests()[5], Member("guest")));
  ASSERT_TRUE(SeatBoard::SetUser(board.host(), Member("host")));

  EXPECT_TRUE(seat_actions::MuteWordsRefused(3, board, "guest"));
  EXPECT_FALSE(seat_actions::MuteWordsRefused(1, board, "guest"));  // the dispatch-order room allows it
  EXPECT_FALSE(seat_actions::MuteWordsRefused(3, board, "host"));   // the host seat is no guest seat
  EXPECT_FALSE(seat_actions::MuteWordsRefused(3, board, "nobody"));

  EXPECT_EQ(seat_actions::KickSeatText(board, "guest"), "5");
  EXPECT_EQ(seat_actions::KickSeatText(board, "host"), "-1");
  EXPECT_EQ(seat_actions::KickSeatText(board, "nobody"), "-1");
  EXPECT_EQ(seat_actions::KickSeatText(board, ""), "-1");
  // Read at the ask: a seat cleared afterwards does not change what was read.
  const std::string asked = seat_actions::KickSeatText(board, "guest");
  SeatBoard::ClearUser(board.guests()[5]);
  EXPECT_EQ(asked, "5");
  EXPECT_EQ(seat_actions::KickSeatText(board, "guest"), "-1");
}

TEST(SeatActionsTest, ASeatClickActsBySeatRoomSectionAndTheUsersOwnSeat) {
  SeatBoard plain;
  plain.ApplyTemplate(3);
  ASSERT_TRUE(SeatBoard::SetUser(plain.guests()[1], Member("u")));
  SeatBoard blind;
  blind.ApplyTemplate(2);
  ASSERT_TRUE(SeatBoard::SetUser(blind.guests()[0], Member("man", "1")));    // male seat
  ASSERT_TRUE(SeatBoard::SetUser(blind.guests()[2], Member("woman", "2")));  // female seat
  ASSERT_TRUE(SeatBoard::SetUser(blind.guests()[3], Member("woman2", "2")));  // female seat
  ASSERT_TRUE(SeatBoard::SetUser(blind.guests()[4], Member("me-m", "1")));   // own male seat
  ASSERT_TRUE(SeatBoard::SetUser(blind.guests()[6], Member("me-f", "2")));   // own female seat
  blind.guests()[4].selected_index = 2;
  SeatBoard radio;
  radio.ApplyTemplate(4);

  struct Case {
    const char* what;
    const wchar_t* sender;
    const SeatView* seat;
    const SeatView* own;
    int room_template;
    int section;
    bool male;
    bool owner;
    SeatClick action;
  };
  const Case cases[] = {
      {"publish button", L"publish", &blind.guests()[0], nullptr, 2, 2, false, false, SeatClick::kPublish},
      {"other control", L"name", &plain.guests()[1], nullptr, 3, 0, false, false, SeatClick::kNothing},
      {"occupied seat: card", L"seat", &plain.guests()[1], nullptr, 3, 0, false, false, SeatClick::kShowCard},
      {"empty seat: request", L"seat", &plain.guests()[2], nullptr, 3, 0, false, false, SeatClick::kSpeakRequest},
      {"empty seat, owner", L"seat", &plain.guests()[2], nullptr, 3, 0, false, true, SeatClick::kNothing},
      {"empty seat, seated", L"seat", &plain.guests()[2], &plain.guests()[1], 3, 0, false, false,
       SeatClick::kNothing},
      {"empty host seat", L"seat", &plain.host(), nullptr, 3, 0, false, true, SeatClick::kUpHostSeat},
      {"radio empty seat", L"seat", &radio.guests()[0], nullptr, 4, 0, false, false, SeatClick::kRadioGuardInfo},
      // The select section: a man chooses a woman and takes his choice back; not a man.
      {"select female", L"seat", &blind.guests()[2], &blind.guests()[4], 2, 1, true, false,
       SeatClick::kCancelSelectLove},
      {"select other female", L"seat", &blind.guests()[3], &blind.guests()[4], 2, 1, true, false,
       SeatClick::kSelectLove},
      {"man on male seat", L"seat", &blind.guests()[0], &blind.guests()[4], 2, 1, true, false, SeatClick::kNothing},
      {"woman chooses man", L"seat", &blind.guests()[0], &blind.guests()[6], 2, 1, false, false,
       SeatClick::kSelectLove},
      {"select, not seated: card", L"seat", &blind.guests()[0], nullptr, 2, 1, false, false, SeatClick::kShowCard},
      // An empty blind-date seat: only in the prepare section, only of the user's own gender.
      {"prepare, fitting", L"seat", &blind.guests()[1], nullptr, 2, 0, true, false, SeatClick::kSpeakRequest},
      {"prepare, other gender", L"seat", &blind.guests()[1], nullptr, 2, 0, false, false, SeatClick::kNothing},
      {"select, empty seat", L"seat", &blind.guests()[1], nullptr, 2, 1, true, false, SeatClick::kNothing},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    seat_actions::SeatClickInput in;
    in.sender = c.sender;
    in.seat = c.seat;
    in.own_seat = c.own;
    in.room_template = c.room_template;
    in.section = c.section;
    in.self_male = c.male;
    in.owner = c.owner;
    EXPECT_EQ(seat_actions::PlanSeatClick(in), c.action);
  }
  EXPECT_EQ(seat_actions::PlanSeatClick({}), SeatClick::kNothing);
}

}  // namespace seat_actions_test
