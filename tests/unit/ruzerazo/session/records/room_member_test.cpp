/*
 * Covers the room member record: its defaults, how it is filled from a gift event, the gender test
 * and the order of the member list. The order depends on the record's own level and entry time and
 * on role answers passed in from outside, so the tests supply small role functions that judge by
 * token.
 */
#include "ruzerazo/session/records/room_member.h"

#include <gtest/gtest.h>

#include "ruzerazo/session/records/da_shang_info.h"
#include "json_test_util.h"

namespace {

RoomMember Member(const std::string& token, const std::string& vip_level, int64_t enter_time) {
  RoomMember member;
  member.token = token;
  member.vip_level = vip_level;
  member.enter_time = enter_time;
  return member;
}

// The first function answers for the owner, the second for admins. rfind with position 0 is a
// prefix test, so "admin1" and "admin2" both count as admins.
const RoomRoles kRoles{
    [](const std::string& token) { return token == "owner"; },
    [](const std::string& token) { return token.rfind("admin", 0) == 0; },
};

TEST(RoomMember, DefaultRecord) {
  const RoomMember member;
  EXPECT_EQ(member.token, "");
  EXPECT_EQ(member.charm, 0);
  EXPECT_EQ(member.age, 0);
  EXPECT_FALSE(member.temp_muted);
  EXPECT_FALSE(member.is_admin);
  // An unset seat type is -2, not 0, and a member made from a gift keeps it as well.
  EXPECT_EQ(member.seat_type, -2);
  EXPECT_TRUE(member.god_icons.empty());
  EXPECT_EQ(member.enter_time, 0);
}

// The member is the receiver, so the user_ fields count. The fixture's plain "gender" is "0" and
// the giver has a token of their own; picking up either one would show.
TEST(RoomMember, FromTheReceiverOfAGift) {
  const DaShangInfo gift(ParseFixture(R"({
    "boss_token": "giver", "boss_nickname": "g", "user_token": "receiver", "user_nickname": "r",
    "user_avatar": "ra", "user_gender": "1", "diamond_vip_level_v2": "5",
    "user_vip_status": "2", "charm": "1200.5", "gender": "0"})"));
  const RoomMember member(gift);
  EXPECT_EQ(member.token, "receiver");
  EXPECT_EQ(member.nickname, "r");
  EXPECT_EQ(member.avatar, "ra");
  EXPECT_EQ(member.gender, "1");
  EXPECT_EQ(member.vip_level, "5");
  EXPECT_EQ(member.vip_status, "2");
  // The text "1200.5" is cut to its integer part. An empty charm, as in a default gift, gives 0.
  EXPECT_EQ(member.charm, 1200);
  EXPECT_EQ(member.seat_type, -2);
  EXPECT_EQ(member.birthday, "");
  EXPECT_EQ(RoomMember(DaShangInfo()).charm, 0);
}

// The comparison is on the exact text, without trimming or number parsing, so "01" and "1 " are
// not male.
TEST(RoomMember, IsMaleOnlyForExactlyOne) {
  RoomMember member;
  for (const char* gender : {"", "0", "01", " 1", "1 ", "2"}) {
    member.gender = gender;
    EXPECT_FALSE(member.IsMale()) << '"' << gender << '"';
  }
  member.gender = "1";
  EXPECT_TRUE(member.IsMale());
}

// Both directions are stored because false for a before b does not mean that b comes first: the
// two may be equal.
struct OrderCase {
  const char* what;
  RoomMember a;
  RoomMember b;
  bool a_first;
  bool b_first;
};

TEST(RoomMember, SortsOwnerThenAdminsThenVipThenLaterEntry) {
  // Levels compare as numbers, so "10" beats "2", which text order would reverse; "x", "" and "0"
  // all count as no level. Two equal real levels stay unordered even with entry times 5 and 6, and
  // entry time decides only between members without a level or between admins. A record never
  // sorts before its equal, as std::sort requires.
  const OrderCase cases[] = {
      {"owner before admin", Member("owner", "", 1), Member("admin1", "9", 9), true, false},
      {"admin before vip 9", Member("admin1", "", 1), Member("u", "9", 9), true, false},
      {"vip 3 before no level", Member("u1", "3", 1), Member("u2", "", 9), true, false},
      {"higher vip first", Member("u1", "2", 9), Member("u2", "10", 1), false, true},
      {"no digits: later entry", Member("u1", "x", 5), Member("u2", "", 6), false, true},
      {"equal levels: by vip only", Member("u1", "4", 5), Member("u2", "4", 6), false, false},
      {"admins: by entry", Member("admin1", "9", 1), Member("admin2", "", 2), false, true},
      {"equal rank and time", Member("u1", "", 3), Member("u2", "0", 3), false, false},
      {"two owner records", Member("owner", "1", 3), Member("owner", "9", 3), false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.a.SortsBefore(c.b, kRoles), c.a_first);
    EXPECT_EQ(c.b.SortsBefore(c.a, kRoles), c.b_first);
  }
}

// With empty roles the token "owner" is an ordinary member: it wins by its later entry, 2 against
// 1, and loses to any member with a level.
TEST(RoomMember, WithoutRoleAnswersNobodyIsOwnerOrAdmin) {
  EXPECT_TRUE(Member("owner", "", 2).SortsBefore(Member("x", "", 1), RoomRoles{}));
  EXPECT_FALSE(Member("owner", "", 1).SortsBefore(Member("x", "1", 2), RoomRoles{}));
}

}  // namespace
