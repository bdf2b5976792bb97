// nim_comp::MuteBlackService over a stand-in for the SDK's list calls.
#include <gtest/gtest.h>

#include <list>
#include <vector>

#include "im/mute_black_service.h"

namespace {

using nim_comp::MuteBlackService;

// Stands in for the SDK by keeping each callback it is given, so a test can answer whenever and in
// whatever order it likes by calling change, black_done or mute_done. The functions from Bind
// capture `this`, so the struct must stay in place while the service may call them; the tests
// declare it before the service, which is therefore destroyed first.
struct FakeListSdk {
  nim::User::SpecialRelationshipChangedCallback change;
  nim::User::GetBlackListCallback black_done;
  nim::User::GetMuteListCallback mute_done;
  std::vector<std::string> calls;

  nim_comp::MuteBlackSdk Bind() {
    // The order in the braces is registration, black list, mute list. Each comma expression logs
    // the call and then stores the callback; the two queries end in `true`, which is their return
    // value.
    return {[this](const auto& cb) { calls.push_back("reg"), change = cb; },
            [this](const auto& cb) { return calls.push_back("black"), black_done = cb, true; },
            [this](const auto& cb) { return calls.push_back("mute"), mute_done = cb, true; }};
  }
};

// Black comes before mute: Record("m", false, true) is an account that is muted and not
// blacklisted.
nim::BlackMuteListInfo Record(const std::string& accid, bool black, bool mute) {
  return {accid, black, mute};
}

// Sets just the flag that `type` names; the other is false whatever the account's real state. A
// black change for a muted account thus carries mute == false, which the service must not take
// over.
nim::SpecialRelationshipChangeEvent One(nim::NIMUserSpecialRelationshipChangeType type,
                                        const std::string& accid, bool on) {
  nim::SpecialRelationshipChangeEvent event;
  event.type_ = type;
  event.one_ = Record(accid, type == nim::kNIMUserSpecialRelationshipChangeTypeMarkBlack && on,
                      type == nim::kNIMUserSpecialRelationshipChangeTypeMarkMute && on);
  return event;
}

TEST(MuteBlackServiceTest, RegistersThenAsksForBothLists) {
  FakeListSdk sdk;
  MuteBlackService service(sdk.Bind());
  EXPECT_EQ(sdk.calls, (std::vector<std::string>{"reg", "black", "mute"}));
  // The answers come in the reverse order of the questions, so each callback has to fill its own
  // list.
  sdk.mute_done(200, {Record("m", false, true)});
  sdk.black_done(200, {Record("b", true, false)});
  EXPECT_TRUE(service.IsInMuteList("m"));
  EXPECT_FALSE(service.IsInMuteList("b"));
  EXPECT_TRUE(service.IsInBlackList("b"));
}

TEST(MuteBlackServiceTest, AFailedQueryKeepsWhatTheLoginsSyncBrought) {
  FakeListSdk sdk;
  MuteBlackService service(sdk.Bind());
  nim::SpecialRelationshipChangeEvent sync;
  sync.type_ = nim::kNIMUserSpecialRelationshipChangeTypeSyncMuteAndBlackList;
  sync.all_ = {Record("m", false, true), Record("b", true, false)};
  sdk.change(sync);
  // An error code with an empty list must not be read as "nobody is muted", or a failed query
  // would wipe what the sync brought.
  sdk.mute_done(415, {});
  sdk.black_done(415, {});
  EXPECT_TRUE(service.IsInMuteList("m"));
  EXPECT_TRUE(service.IsInBlackList("b"));
  // A good answer replaces the set.
  sdk.mute_done(200, {Record("n", false, true)});
  EXPECT_FALSE(service.IsInMuteList("m"));
  EXPECT_TRUE(service.IsInMuteList("n"));
}

// Starts with switching off a flag that was never set, which must leave x unmuted. Single changes
// touch one flag of one account, while the sync replaces everything: x comes with both flags off,
// and z, blacklisted just before, is dropped because the sync does not mention it.
TEST(MuteBlackServiceTest, ChangesSetAndClearOneFlagAndTheSyncAppliesBoth) {
  FakeListSdk sdk;
  MuteBlackService service(sdk.Bind());
  sdk.change(One(nim::kNIMUserSpecialRelationshipChangeTypeMarkMute, "x", false));
  EXPECT_FALSE(service.IsInMuteList("x"));
  sdk.change(One(nim::kNIMUserSpecialRelationshipChangeTypeMarkMute, "x", true));
  sdk.change(One(nim::kNIMUserSpecialRelationshipChangeTypeMarkBlack, "x", true));
  EXPECT_TRUE(service.IsInMuteList("x"));
  EXPECT_TRUE(service.IsInBlackList("x"));
  sdk.change(One(nim::kNIMUserSpecialRelationshipChangeTypeMarkBlack, "x", false));
  EXPECT_TRUE(service.IsInMuteList("x")) << "a black change leaves the mute flag";
  EXPECT_FALSE(service.IsInBlackList("x"));

  nim::SpecialRelationshipChangeEvent sync;
  sync.type_ = nim::kNIMUserSpecialRelationshipChangeTypeSyncMuteAndBlackList;
  sdk.change(One(nim::kNIMUserSpecialRelationshipChangeTypeMarkBlack, "z", true));
  sync.all_ = {Record("x", false, false), Record("y", false, true)};
  sdk.change(sync);
  EXPECT_FALSE(service.IsInMuteList("x"));
  EXPECT_TRUE(service.IsInMuteList("y"));
  EXPECT_FALSE(service.IsInBlackList("y"));
  EXPECT_FALSE(service.IsInBlackList("z")) << "the sync is the whole list";
}

}  // namespace
