// The blind-date round's charm and the select section's remaining time in the room-command
// engine, on a clock the test moves.
#include <gtest/gtest.h>

#include <chrono>
#include <limits>
#include <string>

#include "service/room/room_command_engine.h"

namespace talvo::service {
namespace {

// A blind-date room on a clock that stands still until a test moves now_, so the remaining time
// can be checked to the second.
class RoundCharmTest : public ::testing::Test {
 protected:
  // Declared before engine_, so it is initialised before the engine's clock function can read it.
  RoomCommandEngine::Clock::time_point now_{std::chrono::hours(1)};
  RoomCommandEngine engine_{[](const std::string& token) -> std::optional<CommandUser> {
                              if (token == "ghost") return std::nullopt;
                              return CommandUser{token, "nick-" + token, "", token == "him" ? "1" : "2",
                                                 "", "0"};
                            },
                            [this] { return now_; }};
  const CommandRoom room_{"200001", "t", "", 2, "owner", "", {"admin"}};

  // Everyone counts as a member here, so a refusal can only come from the engine's other rules.
  void Post(const std::string& sender, const std::string& cmd, const std::string& relation_index = "",
            const std::string& relation_token = "") {
    const CommandOutcome outcome = engine_.Apply(
        room_, {sender, cmd, "", "", relation_index, relation_token}, [](const std::string&) { return true; });
    ASSERT_TRUE(outcome.accepted) << cmd << ": " << outcome.refusal;
  }
  std::string Surplus() { return engine_.StateJson(room_)["surplusTime"].asString(); }
};

TEST_F(RoundCharmTest, SurplusTimeCountsDownFromThreeHundredInTheSelectSectionOnly) {
  EXPECT_EQ(Surplus(), "0") << "prepare";
  Post("owner", "19");
  EXPECT_EQ(Surplus(), "300");
  now_ += std::chrono::milliseconds(180'500);
  // 300 - 180.5 leaves 119.5 seconds, which is reported as 120: a part of a second counts as a
  // whole one.
  EXPECT_EQ(Surplus(), "120");
  now_ += std::chrono::seconds(500);
  EXPECT_EQ(Surplus(), "0") << "never below zero";
  Post("owner", "22");
  EXPECT_EQ(Surplus(), "0") << "publish";
  Post("owner", "18");
  Post("owner", "19");
  EXPECT_EQ(Surplus(), "300") << "a new select section starts the full time again";
}

TEST_F(RoundCharmTest, GiftsAddUpPerUserAndTheListNamesThem) {
  engine_.AddRoundCharm(room_.room_id, "him", 20);
  engine_.AddRoundCharm(room_.room_id, "her", 5);
  // Added to the 20 from before, which makes the 50 checked below.
  engine_.AddRoundCharm(room_.room_id, "him", 30);
  engine_.AddRoundCharm(room_.room_id, "", 30);
  engine_.AddRoundCharm(room_.room_id, "her", -7);
  const Json::Value list = engine_.RoundCharmJson(room_.room_id);
  ASSERT_EQ(list.size(), 2u) << "no entry under an empty token";
  // "her" comes first although "him" was credited earlier, so the list is not in the order of the
  // gifts.
  EXPECT_EQ(list[0]["token"].asString(), "her");
  EXPECT_EQ(list[0]["charm"].asString(), "5") << "nothing taken away";
  EXPECT_EQ(list[0]["gender"].asString(), "2");
  EXPECT_EQ(list[1]["charm"].asString(), "50");
  EXPECT_EQ(list[1]["nickname"].asString(), "nick-him");
  EXPECT_TRUE(engine_.RoundCharmJson("other").empty());
}

TEST_F(RoundCharmTest, SumsStopAtTheLargestIntAClientReads) {
  constexpr std::int64_t kMost = std::numeric_limits<std::int32_t>::max();
  engine_.AddRoundCharm(room_.room_id, "him", kMost - 1);
  // Added plainly, this would overflow 64 bits, so the limit has to be applied before the sum is
  // made.
  engine_.AddRoundCharm(room_.room_id, "him", std::numeric_limits<std::int64_t>::max());
  EXPECT_EQ(engine_.RoundCharmJson(room_.room_id)[0]["charm"].asString(), std::to_string(kMost));
  engine_.SetRoundCharm(room_.room_id, "her", std::numeric_limits<std::int64_t>::max());
  EXPECT_EQ(engine_.RoundCharmJson(room_.room_id)[0]["charm"].asString(), std::to_string(kMost));
  engine_.SetRoundCharm(room_.room_id, "her", 0);
  EXPECT_EQ(engine_.RoundCharmJson(room_.room_id).size(), 1u) << "0 takes her off";
}

TEST_F(RoundCharmTest, OnlyTheHostTheOwnerOrAnAdminResetsTheRound) {
  Post("owner", "13", "", "host");  // "host" takes the host seat
  struct Case {
    const char* by;
    bool allowed;
  };
  // The listed host of room_ is an empty text, so the case "" shows that an empty token does not
  // pass as the host. "host" has the right by the seat alone.
  for (const Case& c : {Case{"guest", false}, Case{"", false}, Case{"owner", true},
                        Case{"admin", true}, Case{"host", true}}) {
    // New charm for each case, so an empty list afterwards can only come from the reset.
    engine_.AddRoundCharm(room_.room_id, "him", 10);
    EXPECT_EQ(engine_.ResetRoundCharm(room_, c.by), c.allowed) << c.by;
    EXPECT_EQ(engine_.RoundCharmJson(room_.room_id).empty(), c.allowed) << c.by;
    // Removes what a refused reset left, so the next case starts with an empty list.
    engine_.SetRoundCharm(room_.room_id, "him", 0);
  }
}

}  // namespace
}  // namespace talvo::service
