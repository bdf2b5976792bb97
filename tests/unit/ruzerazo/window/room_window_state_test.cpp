// The room window's plain state: the link-error series, the online members' order and paging,
// and the entry state.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "ruzerazo/window/link_error_series.h"
#include "ruzerazo/window/online_members.h"
#include "ruzerazo/window/room_entry_state.h"
#include "ruzerazo/window/room_state_sync.h"

namespace room_window_state_test {

TEST(LinkErrorSeriesTest, ThreeOrMoreErrorsCloseWithTheFirstTextFewerAreForgotten) {
  struct Case {
    int errors;
    bool closes;
  };
  for (const Case c : {Case{1, false}, Case{2, false}, Case{3, true}, Case{5, true}}) {
    LinkErrorSeries series;
    for (int i = 0; i < c.errors; ++i) {
      // Only the first error of a series arms the minute.
      EXPECT_EQ(series.Count(L"error " + std::to_wstring(i)), i == 0) << c.errors;
    }
    const auto closing = series.End();
    EXPECT_EQ(closing.has_value(), c.closes) << c.errors;
    if (closing) {
      EXPECT_EQ(*closing, L"error 0");
    }
    EXPECT_EQ(series.count(), 0);
    // The next error starts a new series.
    EXPECT_TRUE(series.Count(L"again"));
  }
}

RoomMember RankedMember(const std::string& token, const std::string& vip, int64_t entered,
                        const std::string& super_manager = "") {
  RoomMember m;
  m.token = token;
  m.nickname = "nick-" + token;
  m.vip_level = vip;
  m.enter_time = entered;
  m.superManager = super_manager;
  return m;
}

std::vector<std::string> Tokens(const OnlineMembers& members) {
  std::vector<std::string> tokens;
  for (const auto& m : members.members()) tokens.push_back(m.token);
  return tokens;
}

TEST(OnlineMembersTest, OwnerThenAdminsThenVipThenLaterEntryEachTokenOnce) {
  OnlineMembers members(RoomRoles{[](const std::string& t) { return t == "owner"; },
                                  [](const std::string& t) { return t == "admin"; }});
  // Without a VIP level the later entry comes first.
  EXPECT_EQ(members.Insert(RankedMember("early", "", 100)), 0u);
  EXPECT_EQ(members.Insert(RankedMember("late", "0", 200)), 0u);
  EXPECT_EQ(members.Insert(RankedMember("vip", "5", 50)), 0u);
  EXPECT_EQ(members.Insert(RankedMember("admin", "0", 10)), 0u);
  EXPECT_EQ(members.Insert(RankedMember("owner", "0", 5)), 0u);
  EXPECT_EQ(Tokens(members), (std::vector<std::string>{"owner", "admin", "vip", "late", "early"}));

  // A token already listed, an empty token and a super manager are not listed.
  EXPECT_FALSE(members.Insert(RankedMember("late", "0", 999)));
  EXPECT_FALSE(members.Insert(RankedMember("", "1", 300)));
  EXPECT_FALSE(members.Insert(RankedMember("super", "9", 300, "1")));
  EXPECT_EQ(members.size(), 5u);
  // An update replaces the record in place.
  RoomMember renamed = RankedMember("late", "0", 200);
  renamed.nickname = "renamed";
  EXPECT_TRUE(members.Update(renamed));
  EXPECT_EQ(members.members()[3].nickname, "renamed");

  EXPECT_EQ(members.Remove("vip"), 2u);
  EXPECT_FALSE(members.Remove("vip"));
  EXPECT_FALSE(members.Contains("vip"));
  EXPECT_EQ(Tokens(members), (std::vector<std::string>{"owner", "admin", "late", "early"}));
}

TEST(OnlineMembersTest, EqualRanksGoByTokenAndNobodyIsDropped) {
  OnlineMembers members;
  // Same VIP level: equal rank whatever the entry time; same entry without VIP: equal too.
  for (const char* token : {"m", "c", "x", "a"}) EXPECT_TRUE(members.Insert(RankedMember(token, "2", 100)));
  for (const char* token : {"q", "p"}) EXPECT_TRUE(members.Insert(RankedMember(token, "", 50)));
  EXPECT_EQ(Tokens(members), (std::vector<std::string>{"a", "c", "m", "x", "p", "q"}));
  EXPECT_FALSE(members.Rebuild());
}

TEST(OnlineMembersTest, ARoleChangeRebuildsTheOrderFromTheMembers) {
  std::string admin;
  OnlineMembers members(RoomRoles{[](const std::string& t) { return t == "owner"; },
                                  [&admin](const std::string& t) { return t == admin; }});
  for (const auto& m : {RankedMember("owner", "", 1), RankedMember("v9", "9", 2), RankedMember("v1", "1", 3), RankedMember("late", "", 9),
                        RankedMember("early", "", 4)}) {
    ASSERT_TRUE(members.Insert(m));
  }
  EXPECT_EQ(Tokens(members), (std::vector<std::string>{"owner", "v9", "v1", "late", "early"}));
  // "early" becomes an admin: the whole order is built again, every member kept.
  admin = "early";
  EXPECT_TRUE(members.Rebuild());
  EXPECT_EQ(Tokens(members), (std::vector<std::string>{"owner", "early", "v9", "v1", "late"}));
  // Inserting after the change finds its place in the rebuilt order.
  EXPECT_EQ(members.Insert(RankedMember("v5", "5", 5)), 3u);
  admin.clear();
  EXPECT_TRUE(members.Rebuild());
  EXPECT_EQ(Tokens(members), (std::vector<std::string>{"owner", "v9", "v5", "v1", "late", "early"}));
  EXPECT_FALSE(members.Rebuild());
}

TEST(OnlineMembersTest, ARebuildSaysWhereEachMemberWent) {
  std::string owner;
  std::set<std::string> admins;
  OnlineMembers members(RoomRoles{[&owner](const std::string& t) { return t == owner; },
                                  [&admins](const std::string& t) { return admins.count(t) > 0; }});
  for (const auto& m : {RankedMember("a", "3", 1), RankedMember("b", "2", 2), RankedMember("c", "1", 3),
                        RankedMember("d", "", 4)}) {
    ASSERT_TRUE(members.Insert(m));
  }
  ASSERT_EQ(Tokens(members), (std::vector<std::string>{"a", "b", "c", "d"}));
  const struct {
    const char* what;
    std::string owner;
    std::set<std::string> admins;
    std::vector<std::string> order;
    std::vector<std::optional<size_t>> moves;  // from the order of the case before
  } cases[] = {
      {"nothing changes", "", {}, {"a", "b", "c", "d"}, {0, 1, 2, 3}},
      {"the last becomes owner", "d", {}, {"d", "a", "b", "c"}, {1, 2, 3, 0}},
      {"an admin below the owner", "d", {"c"}, {"d", "c", "a", "b"}, {0, 2, 3, 1}},
      {"the owner and admin gone", "", {}, {"a", "b", "c", "d"}, {3, 2, 0, 1}},
  };
  for (const auto& c : cases) {
    owner = c.owner;
    admins = c.admins;
    std::vector<std::optional<size_t>> moves;
    const std::vector<std::optional<size_t>> kept = {0, 1, 2, 3};
    EXPECT_EQ(members.Rebuild(&moves), c.moves != kept) << c.what;
    EXPECT_EQ(Tokens(members), c.order) << c.what;
    EXPECT_EQ(moves, c.moves) << c.what;
  }
}

TEST(OnlineMembersTest, ArrivalsInAnyOrderAreEachPlacedWhereTheSortedListHasThem) {
  OnlineMembers members(RoomRoles{[](const std::string& t) { return t == "m7"; },
                                  [](const std::string& t) { return t == "m3" || t == "m500"; }});
  std::vector<RoomMember> arrivals;
  for (int i = 0; i < 1000; ++i) {
    arrivals.push_back(RankedMember("m" + std::to_string(i), std::to_string(i % 7 == 0 ? 0 : i % 5), (i * 7919) % 613));
  }
  std::mt19937 shuffle(29);
  std::shuffle(arrivals.begin(), arrivals.end(), shuffle);
  for (const RoomMember& m : arrivals) {
    const auto at = members.Insert(m);
    ASSERT_TRUE(at);
    ASSERT_EQ(members.members()[*at].token, m.token) << "the place it answered";
  }
  std::vector<RoomMember> sorted = members.members();
  std::sort(sorted.begin(), sorted.end(),
            [&](const RoomMember& a, const RoomMember& b) { return members.ListedBefore(a, b); });
  std::vector<std::string> expected;
  for (const auto& m : sorted) expected.push_back(m.token);
  EXPECT_EQ(Tokens(members), expected);
  EXPECT_EQ(Tokens(members).front(), "m7");
  EXPECT_FALSE(members.Rebuild()) << "already in order";
  // Leaves and arrivals again: each token once, the listed ones found.
  for (int i = 0; i < 1000; i += 3) ASSERT_TRUE(members.Remove("m" + std::to_string(i)));
  EXPECT_FALSE(members.Contains("m0"));
  EXPECT_TRUE(members.Contains("m1"));
  EXPECT_FALSE(members.Insert(RankedMember("m1", "1", 1)));
  EXPECT_TRUE(members.Insert(RankedMember("m0", "1", 1)));
  EXPECT_EQ(members.size(), 1000u - 334u + 1u);
  members.Clear();
  EXPECT_FALSE(members.Contains("m1"));
  EXPECT_TRUE(members.Insert(RankedMember("m1", "1", 1)));
}

TEST(OnlinePagingTest, APageGoesOnFromItsLastRecordAndEndsWhereItDoesNotMove) {
  // The last record's enter time, whether he is online or not.
  EXPECT_EQ(online_paging::NextOffset(500, 0), 500);
  EXPECT_EQ(online_paging::NextOffset(300, 500), 300);
  // The same offset again would ask for the same page for ever; no record: nothing to go on.
  EXPECT_EQ(online_paging::NextOffset(500, 500), 0);
  EXPECT_EQ(online_paging::NextOffset(0, 500), 0);
}

TEST(OnlineMembersTest, ALeaveIsNewerThanTheRepliesOfQueriesSentBeforeIt) {
  OnlineMembers members;
  const uint64_t before = members.NextQuery();
  members.NoteDeparture("gone");
  const uint64_t after = members.NextQuery();
  EXPECT_TRUE(members.LeftSince("gone", before));
  EXPECT_FALSE(members.LeftSince("gone", after));
  EXPECT_FALSE(members.LeftSince("here", before));
  // Back in the room: no older reply keeps him out either.
  members.NoteArrival("gone");
  EXPECT_FALSE(members.LeftSince("gone", before));
  members.NoteDeparture("");
  EXPECT_FALSE(members.LeftSince("", before));
}

TEST(OnlinePagingTest, AFullPageAsksForTheNextTheLastFetchesTheRoomStateOnlyOnTheEntryPath) {
  using online_paging::AfterTempPage;
  constexpr size_t kPage = 100;
  struct Case {
    bool usable;
    size_t records;
    int64_t last_offset;
    int status;
    AfterTempPage next;
  };
  const Case cases[] = {
      {true, 100, 77, start_status::kMembersQueried, AfterTempPage::kNextPage},
      {true, 100, 77, start_status::kLoaded, AfterTempPage::kNextPage},
      {true, 99, 77, start_status::kMembersQueried, AfterTempPage::kFetchRoomState},
      // A page over the limit asked for is read whole and the paging goes on after it.
      {true, 150, 77, start_status::kMembersQueried, AfterTempPage::kNextPage},
      {true, 150, 0, start_status::kMembersQueried, AfterTempPage::kFetchRoomState},
      {true, 0, 0, start_status::kMembersQueried, AfterTempPage::kFetchRoomState},
      // A full page without an online member ends the paging rather than asking for it again.
      {true, 100, 0, start_status::kMembersQueried, AfterTempPage::kFetchRoomState},
      // Past the entry path (a later query of the online tab) the state is fetched by its clock.
      {true, 99, 77, start_status::kConstructed, AfterTempPage::kNothing},
      {true, 99, 77, start_status::kRoomStateRequested, AfterTempPage::kNothing},
      {true, 99, 77, start_status::kLoaded, AfterTempPage::kNothing},
      // A failed page (or another room's) ends the paging and starts nothing.
      {false, 100, 77, start_status::kMembersQueried, AfterTempPage::kNothing},
      {false, 0, 0, start_status::kMembersQueried, AfterTempPage::kNothing},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(online_paging::NextAfterTempPage(c.usable, c.records, kPage, c.last_offset, c.status), c.next)
        << c.usable << " " << c.records << " " << c.last_offset << " " << c.status;
  }
}

TEST(RoomEntryStateTest, AFailedOrLeavingRoomIsFinalAndEveryStateHasWords) {
  for (RoomEntryState state : {RoomEntryState::kOpening, RoomEntryState::kOpened, RoomEntryState::kEntered,
                               RoomEntryState::kFailed, RoomEntryState::kLeaving}) {
    EXPECT_NE(std::wstring(RoomEntryStateText(state)), L"");
    EXPECT_EQ(RoomEntryStateFinal(state),
              state == RoomEntryState::kFailed || state == RoomEntryState::kLeaving);
  }
}

TEST(RoomEntryStateTest, TheHeaderShowsTheEntryOnlyAfterTheRoomStateArrived) {
  const struct {
    RoomEntryState state;
    bool room_state_arrived;
    RoomEntryState shown;
  } cases[] = {
      {RoomEntryState::kEntered, false, RoomEntryState::kOpened},
      {RoomEntryState::kEntered, true, RoomEntryState::kEntered},
      // Every other state is shown as it is, room state or not.
      {RoomEntryState::kOpening, false, RoomEntryState::kOpening},
      {RoomEntryState::kOpened, false, RoomEntryState::kOpened},
      {RoomEntryState::kOpened, true, RoomEntryState::kOpened},
      {RoomEntryState::kFailed, false, RoomEntryState::kFailed},
      {RoomEntryState::kFailed, true, RoomEntryState::kFailed},
      {RoomEntryState::kLeaving, false, RoomEntryState::kLeaving},
      {RoomEntryState::kLeaving, true, RoomEntryState::kLeaving},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ShownEntryState(c.state, c.room_state_arrived), c.shown)
        << static_cast<int>(c.state) << " " << c.room_state_arrived;
  }
}

}  // namespace
