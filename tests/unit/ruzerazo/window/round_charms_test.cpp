// The blind-date round's charm: the load with its crowns (ties crown both), gifts that move a
// crown only by more, saturation, junk charms and what the male and female seats show.
#include "ruzerazo/window/round_charms.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "common/json/json_read.h"
#include "ruzerazo/window/seat_board.h"

namespace round_charms_test {

// Seats 0, 1, 4, 5 are male, 2, 3, 6, 7 female.
class RoundCharmsTest : public ::testing::Test {
 protected:
  // GoogleTest builds a new fixture for each test, so charms_ starts empty and the board fresh.
  // Template 2 is what gives the seats their genders.
  void SetUp() override {
    board_.SetRoomTemplate(2);
    board_.ApplyTemplate(2);
  }
  RoomMember Guest(const std::string& token, bool male) {
    RoomMember m;
    m.token = token;
    m.nickname = "nick-" + token;
    m.gender = male ? "1" : "2";
    return m;
  }
  void Seat(int index, const std::string& token, bool male) {
    SeatBoard::SetUser(*board_.Guest(index), Guest(token, male));
  }
  // The text is wrapped as the member "result" of an object, so that arrays and objects reach Load
  // through the same parser call. A failed assert leaves only this helper, not the calling test.
  void Load(const std::string& json) {
    Json::Value reply;
    ASSERT_TRUE(ParseJsonObject(R"({"result":)" + json + "}", reply));
    charms_.Load(reply["result"], board_);
  }
  const SeatView& At(int index) { return *board_.Guest(index); }

  SeatBoard board_;
  RoundCharms charms_;
};

// The men have 30, 30 and 7 and the women 12 and 5, so the maxima are 30 and 12. m3 is in the load
// without having a seat.
TEST_F(RoundCharmsTest, TheLoadCrownsEveryUserWithTheHighestCharmOfHisGender) {
  Seat(0, "m1", true);
  Seat(1, "m2", true);
  Seat(2, "f1", false);
  Seat(3, "f2", false);
  Load(R"([{"token":"m1","gender":"1","charm":"30"},{"token":"m2","gender":"1","charm":"30"},
           {"token":"f1","gender":"2","charm":"12"},{"token":"f2","gender":"2","charm":"5"},
           {"token":"m3","gender":"1","charm":"7"}])");
  EXPECT_EQ(charms_.max_male(), 30);
  EXPECT_EQ(charms_.max_female(), 12);
  EXPECT_TRUE(At(0).crown_shown) << "a tie at load crowns both";
  EXPECT_TRUE(At(1).crown_shown);
  EXPECT_TRUE(At(2).crown_shown);
  EXPECT_FALSE(At(3).crown_shown);
  EXPECT_EQ(At(3).shown_charm, 5);
  EXPECT_EQ(At(0).charm_text, L"30");
  EXPECT_EQ(At(4).shown_charm, 0) << "an empty seat shows nothing";
}

// The entries come as an object instead of an array, and its values are read the same way. "abc"
// and "-40" count as 0, 99999999999999 is clamped to the largest int, and the 50 and 60 without a
// token must not raise the male maximum.
TEST_F(RoundCharmsTest, JunkOrHugeCharmsAndEntriesWithoutATokenAreReadSafely) {
  Seat(0, "m1", true);
  Seat(2, "f1", false);
  Seat(3, "f2", false);
  Load(R"({"a":{"token":"m1","gender":"1","charm":"abc"},"b":{"token":"f1","gender":"2","charm":"99999999999999"},
           "c":{"token":"f2","gender":"2","charm":"-40"},"d":{"token":"","gender":"1","charm":"50"},
           "e":"text","f":{"gender":"1","charm":"60"}})");
  EXPECT_EQ(charms_.max_male(), 0) << "no number and no token count for nothing";
  EXPECT_EQ(charms_.max_female(), std::numeric_limits<int>::max());
  EXPECT_FALSE(At(0).charm_visible);
  EXPECT_EQ(At(2).shown_charm, std::numeric_limits<int>::max());
  EXPECT_FALSE(At(3).charm_visible) << "a negative charm is none";
  EXPECT_EQ(charms_.Find(""), nullptr);
  for (const char* junk : {"[]", R"("text")", "17", "null"}) {
    // A new object for each value, so empty() speaks for this load alone and not for the entries
    // loaded above.
    RoundCharms fresh;
    Json::Value reply;
    ASSERT_TRUE(ParseJsonObject(std::string(R"({"result":)") + junk + "}", reply));
    fresh.Load(reply["result"], board_);
    EXPECT_TRUE(fresh.empty()) << junk;
  }
}

// f1 takes the crown with 10, f2 draws level at 10 without gaining it, and one more makes 11 > 10,
// which moves it.
TEST_F(RoundCharmsTest, AGiftMovesTheCrownOnlyByStrictlyMore) {
  Seat(2, "f1", false);
  Seat(3, "f2", false);
  charms_.AddGift(Guest("f1", false), 10, board_);
  EXPECT_TRUE(At(2).crown_shown);
  EXPECT_EQ(At(2).shown_charm, 10);
  charms_.AddGift(Guest("f2", false), 10, board_);
  EXPECT_TRUE(At(2).crown_shown) << "equal is not more";
  EXPECT_FALSE(At(3).crown_shown);
  EXPECT_EQ(At(3).shown_charm, 10);
  charms_.AddGift(Guest("f2", false), 1, board_);
  EXPECT_FALSE(At(2).crown_shown);
  EXPECT_TRUE(At(3).crown_shown);
  EXPECT_EQ(At(3).shown_charm, 11);
  EXPECT_EQ(charms_.max_female(), 11);
  charms_.AddGift(Guest("f2", false), 3, board_);
  EXPECT_TRUE(At(3).crown_shown) << "the first stays first";
  // The stored mark has to go as well as the crown on the seat, since With passes the stored mark
  // on to a member seated later.
  EXPECT_TRUE(charms_.Find("f1")->match_mark.empty());
}

// The crown belongs to the round, not to the seats: 25 beats 20, so m1 loses it although no seat
// shows the new holder. His charm of 20 stays.
TEST_F(RoundCharmsTest, AGiftToAUserOnNoSeatStillTakesTheCrownFromTheSeats) {
  Seat(0, "m1", true);
  charms_.AddGift(Guest("m1", true), 20, board_);
  ASSERT_TRUE(At(0).crown_shown);
  charms_.AddGift(Guest("m9", true), 25, board_);
  EXPECT_FALSE(At(0).crown_shown);
  EXPECT_EQ(At(0).shown_charm, 20);
  EXPECT_EQ(charms_.max_male(), 25);
  EXPECT_EQ(charms_.Find("m9")->charm, 25);
}

TEST_F(RoundCharmsTest, SumsSaturateAndAGiftToNobodyKeepsNoEntry) {
  Seat(0, "m1", true);
  // This leaves room for 5 more, so adding 100 would overflow a plain int sum; the charm has to
  // stop at the maximum instead.
  charms_.AddGift(Guest("m1", true), std::numeric_limits<int>::max() - 5, board_);
  charms_.AddGift(Guest("m1", true), 100, board_);
  EXPECT_EQ(charms_.Find("m1")->charm, std::numeric_limits<int>::max());
  EXPECT_EQ(At(0).shown_charm, std::numeric_limits<int>::max());
  charms_.AddGift(Guest("", true), 100, board_);
  EXPECT_EQ(charms_.Find(""), nullptr);
  charms_.AddGift(Guest("m1", true), -100, board_);
  EXPECT_EQ(charms_.Find("m1")->charm, std::numeric_limits<int>::max()) << "nothing taken away";
}

// The charm is gathered before anybody sits down, so no seat can show it yet. With fills in the
// stored charm and mark, and SetUser then brings both to the seat without another load or gift.
TEST_F(RoundCharmsTest, ALateSeatedMemberShowsHisRoundCharmAndCrown) {
  charms_.AddGift(Guest("m1", true), 20, board_);
  charms_.AddGift(Guest("f1", false), 5, board_);
  Load(R"([{"token":"m1","gender":"1","charm":"20"},{"token":"m2","gender":"1","charm":"20"}])");
  const RoomMember m2 = charms_.With(Guest("m2", true));
  EXPECT_EQ(m2.charm, 20);
  EXPECT_EQ(m2.match_mark, "1") << "his charm is the highest of his gender";
  SeatBoard::SetUser(*board_.Guest(1), m2);
  EXPECT_TRUE(At(1).crown_shown);
  EXPECT_EQ(At(1).shown_charm, 20);
  const RoomMember stranger = charms_.With(Guest("nobody", true));
  EXPECT_EQ(stranger.charm, 0);
  EXPECT_TRUE(stranger.match_mark.empty());
  // The maximum has to go along with the entries: a leftover 20 would keep a gift of 5 in the next
  // round from taking the crown.
  charms_.Clear();
  EXPECT_TRUE(charms_.empty());
  EXPECT_EQ(charms_.max_male(), 0);
}

}  // namespace round_charms_test
