// Red packets' shares and grabs: every share at least one diamond and all of them the whole,
// whatever the draw; a grab only once the countdown is over, once per member, until empty.
#include "service/room/red_packets.h"

#include <gtest/gtest.h>

#include <numeric>

namespace talvo::service {
namespace {

using namespace std::chrono_literals;

TEST(RedPacketsTest, SharesAreAtLeastOneAndMakeTheWholeWhateverTheDraw) {
  // The two ends a draw can return, 0 and below - 1, and a scattered value between them whose n
  // moves on with each call.
  const RedPackets::Draw draws[] = {
      [](std::uint64_t) { return std::uint64_t{0}; },
      [](std::uint64_t below) { return below - 1; },
      [n = std::uint64_t{7}](std::uint64_t below) mutable { return (n = n * 6364136223846793005ULL + 1) % below; },
  };
  // In {3, 3}, {1, 1} and {999, 999} no diamond is left over, so every share has to be exactly 1;
  // {1000000000, 999} tries a large remainder.
  const std::pair<std::int64_t, int> cases[] = {{30, 3}, {3, 3}, {1, 1}, {1000000000, 999}, {999, 999}};
  for (const auto& draw : draws) {
    for (const auto& [total, count] : cases) {
      const std::vector<std::int64_t> shares = RedPackets::Cut(total, count, draw);
      ASSERT_EQ(shares.size(), static_cast<std::size_t>(count)) << total;
      EXPECT_EQ(std::accumulate(shares.begin(), shares.end(), std::int64_t{0}), total) << total << "/" << count;
      for (std::int64_t share : shares) EXPECT_GE(share, 1) << total << "/" << count;
    }
  }
}

TEST(RedPacketsTest, AGrabWaitsForTheCountdownAndIsOncePerMemberUntilEmpty) {
  RedPackets packets([](std::uint64_t below) { return below / 2; });
  const auto t0 = RedPackets::Clock::now();
  const std::string id = packets.Add("100003", "giver", 10, 2, 5s, t0);
  using G = RedPackets::Grab;
  // The countdown ends at t0 + 5s: a grab at 4s is refused, and one at exactly 5s already counts.
  EXPECT_EQ(packets.Take(id, "a", t0 + 4s).outcome, G::kNotYet);
  const auto a = packets.Take(id, "a", t0 + 5s);
  EXPECT_EQ(a.outcome, G::kGot);
  EXPECT_EQ(packets.Take(id, "a", t0 + 6s).outcome, G::kAgain);
  const auto b = packets.Take(id, "b", t0 + 6s);
  EXPECT_EQ(b.outcome, G::kGot);
  // Only the sum is fixed, as the sizes of the two shares depend on the draw.
  EXPECT_EQ(a.diamonds + b.diamonds, 10);
  EXPECT_EQ(packets.Take(id, "c", t0 + 6s).outcome, G::kEmpty);
  EXPECT_EQ(packets.Take("other", "c", t0 + 6s).outcome, G::kNoPacket);
  // An emptied packet is still listed in its room. Its two entries show that the refused grabs of
  // "a" and "c" were not recorded.
  ASSERT_EQ(packets.InRoom("100003").size(), 1u);
  EXPECT_EQ(packets.InRoom("100003")[0].grabbed.size(), 2u);
  EXPECT_TRUE(packets.InRoom("100004").empty());
}

}  // namespace
}  // namespace talvo::service
