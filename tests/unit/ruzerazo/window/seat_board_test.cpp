// The seat board: seat kinds per template, reading seat indexes, finding users, the seat
// picking with reservations.
#include "ruzerazo/window/seat_board.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "ruzerazo/session/records/room_member.h"
#include "ruzerazo/session/seat_index_manager.h"

namespace seat_board_test {

RoomMember SeatMember(const std::string& token) {
  RoomMember m;
  m.token = token;
  m.nickname = "nick-" + token;
  m.avatar = "http://pic/" + token;
  return m;
}

// Position i of the result is the kind of guest seat i, so one comparison checks a whole template,
// including the seats it should leave alone. The host seat is not in the list and has to be
// checked on its own.
std::vector<int> Kinds(const SeatBoard& board) {
  std::vector<int> kinds;
  for (const auto& seat : board.guests()) kinds.push_back(seat.kind);
  return kinds;
}

// The text is parsed first and range-checked after: a leading space, a plus sign and trailing
// characters pass, so " 3" gives 3 and "2x" gives 2, while "8" parses but lies past the last seat.
// The twenty-digit text must come out as no seat, not as a wrapped or clamped index.
TEST(SeatBoardTest, ReadSeatIndexNamesASeatOnlyForALeadingNumberInRange) {
  struct Case {
    const char* text;
    std::optional<int> index;
  };
  for (const Case c : {Case{"0", 0}, Case{"7", 7}, Case{" 3", 3}, Case{"2x", 2}, Case{"+1", 1},
                       Case{"", std::nullopt}, Case{"x", std::nullopt}, Case{"8", std::nullopt},
                       Case{"9", std::nullopt}, Case{"-1", std::nullopt},
                       Case{"-0", 0}, Case{" ", std::nullopt}, Case{"x1", std::nullopt},
                       Case{"99999999999999999999", std::nullopt}}) {
    EXPECT_EQ(ReadSeatIndex(c.text), c.index) << '"' << c.text << '"';
  }
  SeatBoard board;
  // Comparing addresses proves that the lookup returns the board's own seat and not a copy, so
  // changes made through the pointer reach the board.
  EXPECT_EQ(board.GuestByText("5"), &board.guests()[5]);
  EXPECT_EQ(board.GuestByText(""), nullptr);
  // -1 is the host seat's own index, yet the guest lookup refuses it; the host seat is reached
  // through host() only.
  EXPECT_EQ(board.Guest(-1), nullptr);
  EXPECT_EQ(board.Guest(8), nullptr);
}

TEST(SeatBoardTest, HostSeatAndGuestSeatsStartOpenWithTheirIndexes) {
  SeatBoard board;
  EXPECT_EQ(board.host().index, -1);
  EXPECT_EQ(board.host().kind, seat_kind::kHost);
  for (int i = 0; i < kGuestSeatCount; ++i) {
    EXPECT_EQ(board.guests()[i].index, i);
    EXPECT_EQ(board.guests()[i].kind, seat_kind::kUnset);
    EXPECT_EQ(board.guests()[i].state, seat_state::kOpen);
    EXPECT_EQ(board.guests()[i].selected_index, kNoSelection);
  }
}

TEST(SeatBoardTest, TemplatesSetTheirSeatKindsOthersChangeNothing) {
  SeatBoard board;
  EXPECT_TRUE(board.ApplyTemplate(3));
  EXPECT_EQ(Kinds(board), (std::vector<int>{0, 0, 0, 0, 0, 0, 0, 4}));
  EXPECT_TRUE(board.ApplyTemplate(1));
  EXPECT_EQ(Kinds(board), (std::vector<int>{4, 5, 5, 5, 5, 5, 5, 5}));
  EXPECT_TRUE(board.ApplyTemplate(2));
  EXPECT_EQ(Kinds(board), (std::vector<int>{6, 6, 7, 7, 6, 6, 7, 7}));
  // The radio room sets seats 0..3 only.
  EXPECT_TRUE(board.ApplyTemplate(4));
  // Seats 4 to 7 still read 6, 6, 7, 7 from template 2 applied just before, so the result of
  // template 4 depends on what the board held earlier.
  EXPECT_EQ(Kinds(board), (std::vector<int>{1, 2, 3, 3, 6, 6, 7, 7}));
  // 0 and 5 lie just outside the templates 1 to 4. The kinds are compared after each refusal to
  // show that it leaves no seat half changed.
  for (int other : {0, 5, -1}) {
    EXPECT_FALSE(board.ApplyTemplate(other));
    EXPECT_EQ(Kinds(board), (std::vector<int>{1, 2, 3, 3, 6, 6, 7, 7}));
  }
  EXPECT_EQ(board.host().kind, seat_kind::kHost);
}

TEST(SeatBoardTest, FindByTokenLooksAtTheHostSeatFirstAndNeverMatchesAnEmptyToken) {
  SeatBoard board;
  EXPECT_EQ(board.FindByToken(""), nullptr);
  EXPECT_FALSE(board.IsOnSeat(""));

  // No seat takes an empty token.
  EXPECT_FALSE(board.SetUser(board.guests()[0], SeatMember("")));
  EXPECT_FALSE(board.guests()[0].occupied());
  EXPECT_EQ(board.FindByToken(""), nullptr);

  ASSERT_TRUE(board.SetUser(board.guests()[4], SeatMember("b")));
  // Seating a token that already sits elsewhere succeeds and does not clear the earlier seat. With
  // "b" on seats 4 and 6 the lookup returns the lower index, 4.
  ASSERT_TRUE(board.SetUser(board.guests()[6], SeatMember("b")));
  EXPECT_EQ(board.FindByToken("b"), &board.guests()[4]);
  EXPECT_TRUE(board.IsOnSeat("b"));
  EXPECT_EQ(board.guests()[4].nickname, "nick-b");
  EXPECT_EQ(board.guests()[4].avatar, "http://pic/b");

  ASSERT_TRUE(board.SetUser(board.host(), SeatMember("h")));
  EXPECT_EQ(board.FindByToken("h"), &board.host());
  // The host seat is no guest seat.
  EXPECT_FALSE(board.IsOnSeat("h"));
  EXPECT_EQ(board.FindByToken("nobody"), nullptr);

  // A locked seat holds nobody, whatever it held.
  board.SetLocked(board.guests()[4]);
  // The lock took "b" off seat 4 only, so the lookup now falls through to the second seat with
  // that token.
  EXPECT_EQ(board.FindByToken("b"), &board.guests()[6]);
}

TEST(SeatBoardTest, ClearLockAndUnlockKeepTheKindAndTheHostMute) {
  SeatBoard board;
  // Template 2 makes seat 2 a female seat, so the later kind check compares against something
  // other than the unset start value.
  board.ApplyTemplate(2);
  SeatView& seat = board.guests()[2];
  ASSERT_TRUE(board.SetUser(seat, SeatMember("c")));
  // Everything a seat can carry is set before the clear, to separate what belongs to the seat
  // (kind, host mute) from what goes with the user (token, names, self mute, selection).
  seat.host_muted = true;
  seat.SetMuted(true);
  seat.self_muted = true;
  seat.selected_index = 5;
  seat.selected = true;

  // The return value is the token that was removed. On a seat already empty it is the empty
  // string, as the second call below shows.
  EXPECT_EQ(board.ClearUser(seat), "c");
  EXPECT_EQ(seat.state, seat_state::kOpen);
  EXPECT_TRUE(seat.token.empty());
  EXPECT_TRUE(seat.nickname.empty());
  EXPECT_FALSE(seat.self_muted);
  EXPECT_TRUE(seat.host_muted);
  // The mute still shows because the host's mute outlives the user, although the user's own mute
  // was dropped.
  EXPECT_TRUE(seat.ShowsMuted());
  EXPECT_EQ(seat.selected_index, kNoSelection);
  EXPECT_FALSE(seat.selected);
  EXPECT_EQ(seat.kind, seat_kind::kFemale);
  EXPECT_EQ(board.ClearUser(seat), "");

  ASSERT_TRUE(board.SetUser(seat, SeatMember("d")));
  board.SetLocked(seat);
  EXPECT_EQ(seat.state, seat_state::kLocked);
  EXPECT_TRUE(seat.token.empty());
  // Clearing a locked seat keeps the lock; unlocking opens it.
  board.ClearUser(seat);
  EXPECT_EQ(seat.state, seat_state::kLocked);
  board.SetUnlocked(seat);
  EXPECT_EQ(seat.state, seat_state::kOpen);
  // Unlocking an occupied seat leaves the user on it.
  ASSERT_TRUE(board.SetUser(seat, SeatMember("e")));
  board.SetUnlocked(seat);
  EXPECT_TRUE(seat.HasUser("e"));
}

TEST(SeatBoardTest, PickFreeSeatTakesTheFirstOpenUnreservedSeatAndReservesIt) {
  SeatBoard board;
  board.ApplyTemplate(3);
  SeatIndexManager reservations(nullptr);
  ASSERT_TRUE(board.SetUser(board.guests()[0], SeatMember("a")));
  board.SetLocked(board.guests()[1]);
  // Seats 0, 1 and 2 are now each blocked for a different reason: occupied, locked, reserved. Seat
  // 3 is therefore the first one the pick may return.
  reservations.Reserve(2, "r");

  EXPECT_EQ(board.PickFreeSeat("b", reservations), 3);
  EXPECT_TRUE(reservations.HasIndex(3));
  // The same token again gets no second seat.
  EXPECT_EQ(board.PickFreeSeat("b", reservations), -1);
  // The two entries are "r" on seat 2 and "b" on seat 3; the refused second pick for "b" added
  // nothing.
  EXPECT_EQ(reservations.reservations().size(), 2u);
  EXPECT_EQ(board.PickFreeSeat("d", reservations), 4);

  // Reserve accepts one token for several indexes, unlike the pick. With "b" on 3 and "d" on 4,
  // this blocks the last free seats, 5 to 7.
  for (int i = 5; i < kGuestSeatCount; ++i) reservations.Reserve(i, "x");
  EXPECT_EQ(board.PickFreeSeat("c", reservations), -1);
  // A pick that finds no seat must leave no reservation behind, or "c" would be refused later even
  // when a seat is free.
  EXPECT_FALSE(reservations.HasToken("c"));
}

TEST(SeatBoardTest, PickFreeSeatOfKindLooksOnlyAtThatKindAndRefusesATokenAlreadyReserved) {
  SeatBoard board;
  board.ApplyTemplate(2);  // male 0, 1, 4, 5; female 2, 3, 6, 7
  SeatIndexManager reservations(nullptr);
  ASSERT_TRUE(board.SetUser(board.guests()[2], SeatMember("w")));

  // Seat 2 is the first female seat but is taken, so "f" gets 3; that reservation then pushes "g"
  // on to 6, past the male seats 4 and 5.
  EXPECT_EQ(board.PickFreeSeatOfKind("f", seat_kind::kFemale, reservations), 3);
  EXPECT_EQ(board.PickFreeSeatOfKind("f", seat_kind::kFemale, reservations), -1);
  EXPECT_EQ(board.PickFreeSeatOfKind("g", seat_kind::kFemale, reservations), 6);
  EXPECT_EQ(board.PickFreeSeatOfKind("m", seat_kind::kMale, reservations), 0);
  // Template 2 has no boss seat, so the pick fails although several seats of other kinds are free.
  EXPECT_EQ(board.PickFreeSeatOfKind("n", seat_kind::kBoss, reservations), -1);
  EXPECT_FALSE(reservations.HasToken("n"));
}

TEST(SeatBoardTest, ACoupleNeedsAnOccupiedMaleAndFemaleSeat) {
  SeatBoard board;
  board.ApplyTemplate(2);
  EXPECT_FALSE(board.HasCouple());
  ASSERT_TRUE(board.SetUser(board.guests()[0], SeatMember("m")));
  // Two occupied male seats are no couple: the kinds of the occupied seats decide, not their
  // number.
  ASSERT_TRUE(board.SetUser(board.guests()[1], SeatMember("m2")));
  EXPECT_FALSE(board.HasCouple());
  ASSERT_TRUE(board.SetUser(board.guests()[7], SeatMember("f")));
  EXPECT_TRUE(board.HasCouple());
  board.SetLocked(board.guests()[7]);
  EXPECT_FALSE(board.HasCouple());
}

}  // namespace
