// The room's waiting red packets: countdowns read from what the room announced (bad ones never
// wait for ever nor crash), seconds left on the monotonic clock, a grab's answer removing the
// packet it names, one grab in flight per packet, the count shown up to 999.
#include "ruzerazo/window/red_packet_list.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

using namespace std::chrono_literals;

// Checks RedPacketList against exact numbers without sleeping: every time is handed in as t0 plus
// an offset. Packet fills in just an id and the countdown text, and the rest of the announcement
// stays at its defaults. ReadCountdown is tried on its own first, then through Add and
// SecondsLeft, which look packets up by id. The last tests run the grab cycle of BeginGrab,
// EndGrab and Remove, and the count.
RedPacketInfo Packet(const std::string& id, const std::string& countdown) {
  RedPacketInfo info;
  info.packet_id = id;
  info.countdown = countdown;
  return info;
}

TEST(RedPacketListTest, ACountdownIsWholeSecondsUpToADayAndAnythingElseIsNone) {
  // A sign, a space or a trailing letter spoils the whole text, while a number that is too large
  // is cut to 86400. The last row does not fit in int64_t, so overflow must end in the same cap.
  const std::pair<const char*, std::optional<int64_t>> cases[] = {
      {"75", 75},       {"0", 0},           {"", std::nullopt},         {"-5", std::nullopt},
      {"abc", std::nullopt}, {"7s", std::nullopt}, {" 7", std::nullopt}, {"86401", 86400},
      {"99999999999999999999999", 86400},
  };
  for (const auto& [text, seconds] : cases) EXPECT_EQ(RedPacketList::ReadCountdown(text), seconds) << text;
}

TEST(RedPacketListTest, SecondsLeftRunOnTheClockFromTheAnnouncement) {
  RedPacketList list;
  const auto t0 = RedPacketList::Clock::now();
  ASSERT_TRUE(list.Add(Packet("p1", "75"), t0));
  ASSERT_TRUE(list.Add(Packet("p2", "abc"), t0));
  EXPECT_FALSE(list.Add(Packet("p1", "5"), t0)) << "announced twice, kept once";
  EXPECT_FALSE(list.Add(Packet("", "5"), t0)) << "no id, nothing to grab";
  EXPECT_EQ(list.SecondsLeft("p1", t0), 75);
  EXPECT_EQ(list.SecondsLeft("p1", t0 + 1s), 74);
  // 73.5 s remain here; truncating would give 73 and reach 0 up to a second early.
  EXPECT_EQ(list.SecondsLeft("p1", t0 + 1500ms), 74) << "rounded up";
  EXPECT_EQ(list.SecondsLeft("p1", t0 + 75s), 0);
  EXPECT_EQ(list.SecondsLeft("p2", t0), 0) << "unreadable: open, the service decides";
  EXPECT_EQ(list.SecondsLeft("gone", t0), 0);
}

TEST(RedPacketListTest, AGrabsAnswerRemovesThePacketItNamesAndOneGrabIsInFlightAtATime) {
  RedPacketList list;
  const auto t0 = RedPacketList::Clock::now();
  for (const char* id : {"p1", "p2", "p3"}) list.Add(Packet(id, "0"), t0);
  EXPECT_TRUE(list.BeginGrab("p2"));
  EXPECT_FALSE(list.BeginGrab("p2")) << "its answer is still to come";
  EXPECT_TRUE(list.BeginGrab("p1")) << "another packet goes on its own";
  EXPECT_FALSE(list.BeginGrab("p9"));
  list.EndGrab("p2");
  EXPECT_TRUE(list.BeginGrab("p2")) << "a refused grab may be tried again";
  EXPECT_TRUE(list.Remove("p2"));
  EXPECT_FALSE(list.Remove("p2"));
  // The grab of p1 is still unanswered, yet it stays listed and in front.
  ASSERT_NE(list.First(), nullptr);
  EXPECT_EQ(list.First()->id, "p1") << "not the first removed";
  EXPECT_EQ(list.size(), 2u);
  EXPECT_EQ(list.CountText(), "2");
}

TEST(RedPacketListTest, TheCountShowsAtMost999) {
  RedPacketList list;
  const auto t0 = RedPacketList::Clock::now();
  for (int i = 0; i < 1005; ++i) list.Add(Packet("p" + std::to_string(i), "0"), t0);
  EXPECT_EQ(list.size(), 1005u);
  EXPECT_EQ(list.CountText(), "999");
}

}  // namespace
