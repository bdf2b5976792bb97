// The room-command engine's rules without a network: who may post what, seats, sections and
// templates, refusals that change nothing, the records it broadcasts and the state it reports.
#include "service/room/room_command_engine.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace talvo::service {
namespace {

// What these users may do comes from where Room puts their tokens, not from the names. kB, kC and
// kD appear in no role there, so they are plain members until one of them takes the host seat.
constexpr const char* kOwner = "owner";
constexpr const char* kAdmin = "admin";
constexpr const char* kListedHost = "listedhost";
constexpr const char* kB = "bob";
constexpr const char* kC = "carol";
constexpr const char* kD = "dave";
constexpr const char* kStranger = "stranger";  // not in the chat room

// The templet selects the rules: 1 is a dispatch room, 2 a blind-date room, 4 a radio room, and 3
// has neither sections nor guard seats. The room id is the same on every call, so a test that
// needs separate state in one engine must change it.
CommandRoom Room(int templet) {
  return CommandRoom{"100001", "title", "tag", templet, kOwner, kListedHost, {kAdmin}};
}

// Each test gets a fresh engine with its own user lookup and member set. Commands go in through
// Post or Accept, and their effect is read back from the outcome's record or from StateJson.
class EngineTest : public ::testing::Test {
 protected:
  // Nickname and avatar are built from the token, so a record shows by its text whom it is about:
  // "nick-bob" can only come from kB.
  RoomCommandEngine engine_{[](const std::string& token) -> std::optional<CommandUser> {
    if (token == kStranger || token.empty()) return std::nullopt;
    return CommandUser{token, "nick-" + token, "https://img/" + token, token == kB ? "1" : "2",
                       "2000-01-01", "3"};
  }};
  // kStranger is left out here as well as refused by the lookup. A test erases a token to play a
  // member who has left the chat room.
  std::set<std::string> members_{kOwner, kAdmin, kListedHost, kB, kC, kD};
  // Looks into members_ at the time of the call, so an erase counts from the next command on.
  RoomCommandEngine::MemberCheck is_member_ = [this](const std::string& token) {
    return members_.contains(token);
  };

  // The relation fields name the seat and user acted upon, the seat fields the sender's own seat
  // or the kind of seat asked for. They come in another order here than in the command, so that
  // the common calls can leave out the last ones.
  CommandOutcome Post(const CommandRoom& room, const std::string& sender, const std::string& cmd,
                      const std::string& relation_index = "", const std::string& relation_token = "",
                      const std::string& seat_index = "", const std::string& seat_type = "") {
    return engine_.Apply(room, {sender, cmd, seat_index, seat_type, relation_index, relation_token},
                         is_member_);
  }
  // For steps a test builds on. Use Post where a refusal is expected or the outcome itself is
  // checked.
  void Accept(const CommandRoom& room, const std::string& sender, const std::string& cmd,
              const std::string& relation_index = "", const std::string& relation_token = "",
              const std::string& seat_index = "", const std::string& seat_type = "") {
    const CommandOutcome outcome =
        Post(room, sender, cmd, relation_index, relation_token, seat_index, seat_type);
    // A failed ASSERT returns from this helper only, so the calling test goes on with its next
    // line; the text says which step was refused.
    ASSERT_TRUE(outcome.accepted) << cmd << " by " << sender << ": " << outcome.refusal;
  }
  // Asks for the whole state anew, so the seat is as the last command left it. A Json::Value kept
  // from an earlier call does not follow later changes.
  Json::Value Seat(const CommandRoom& room, int index) {
    return engine_.StateJson(room)["seatList"][index];
  }
};

// One seat is taken and one locked beforehand, so that the rows about occupied and locked seats,
// and about a user already seated, have something to run into.
TEST_F(EngineTest, RefusalsCarryAReadableTextAndChangeNothing) {
  const CommandRoom room = Room(3);
  Accept(room, kOwner, "07", "2", kC);  // seat 2 taken by C
  Accept(room, kOwner, "10", "5");      // seat 5 locked
  // The state includes the version, so the comparison at the end also shows that a refused command
  // does not raise it.
  const Json::Value before = engine_.StateJson(room);
  struct Case {
    const char* what;
    std::string sender, cmd, relation_index, relation_token, seat_index, seat_type;
  };
  // The texts after the sender are the command, relation index, relation token, seat index and
  // seat type. Keep each row wrong in one way only: with two faults in it, the row would still
  // pass if one of the two checks were lost.
  const std::vector<Case> cases = {
      {"no cmd", kB, "", "", "", "", ""},
      {"12 is never accepted", kOwner, "12", "1", "", "", ""},
      {"there is no 15", kOwner, "15", "1", "", "", ""},
      {"unknown code", kOwner, "99", "1", "", "", ""},
      {"23 comes from the service only", kOwner, "23", "", "", "", ""},
      {"a member may not mute a seat", kB, "05", "2", "", "", ""},
      {"a member may not take another onto a seat", kB, "07", "1", kD, "", ""},
      {"a listed host may not accept from the wait list", kListedHost, "03", "1", kB, "", ""},
      {"not a member", kStranger, "01", "", "", "", "0"},
      {"the user to seat is not a member", kOwner, "07", "1", kStranger, "", ""},
      {"occupied seat", kOwner, "07", "2", kB, "", ""},
      {"locked seat", kOwner, "03", "5", kB, "", ""},
      {"empty index", kOwner, "07", "", kB, "", ""},
      {"index as junk", kOwner, "07", "x", kB, "", ""},
      {"index 9", kOwner, "07", "9", kB, "", ""},
      {"index -1", kOwner, "05", "-1", "", "", ""},
      {"index 1x", kOwner, "05", "1x", "", "", ""},
      {"someone else's seat", kB, "09", "", "", "2", ""},
      {"leaving the seat about another", kB, "09", "", kC, "2", ""},
      {"09 with a junk index", kC, "09", "", "", "x", ""},
      {"request without a seat type", kB, "01", "", "", "", ""},
      {"request with a seat type of text", kB, "01", "", "", "", "boss"},
      {"request while seated", kC, "01", "", "", "", "0"},
      {"cancel without a request", kB, "02", "", "", "", ""},
      {"reject without a request", kOwner, "04", "", kB, "", ""},
      {"leave a host seat one does not hold", kB, "14", "", "", "", ""},
      {"section commands outside a blind-date room", kOwner, "19", "", "", "", ""},
      {"mute chat of a non-member", kOwner, "16", "", kStranger, "", ""},
  };
  for (const Case& c : cases) {
    const CommandOutcome outcome =
        Post(room, c.sender, c.cmd, c.relation_index, c.relation_token, c.seat_index, c.seat_type);
    EXPECT_FALSE(outcome.accepted) << c.what;
    EXPECT_FALSE(outcome.refusal.empty()) << c.what;
    EXPECT_TRUE(outcome.info.isNull()) << c.what;
    // A refused "16" must not leave a chat mute behind for the caller to carry out, which the last
    // row tries.
    EXPECT_EQ(outcome.chat_mute, CommandOutcome::ChatMute::kNone) << c.what;
  }
  EXPECT_EQ(engine_.StateJson(room), before) << "refused commands change nothing";
}

// The client's speak request names the host in "relationToken": the request is still the sender's.
TEST_F(EngineTest, ASpeakRequestQueuesItsSenderWhateverRelationTokenNames) {
  const CommandRoom room = Room(3);
  // The owner takes the host seat first, so the token named in the request below is that of the
  // real host.
  Accept(room, kOwner, "13", "", kOwner);
  const CommandOutcome request = Post(room, kB, "01", "", kOwner, "", "0");
  ASSERT_TRUE(request.accepted) << request.refusal;
  EXPECT_EQ(request.info["token"].asString(), kB);
  const Json::Value waiting = engine_.StateJson(room)["waitingList"];
  ASSERT_EQ(waiting.size(), 1u);
  // An entry may be an object or a bare token. The kind is checked first because JsonCpp does not
  // allow a lookup by name in a string value.
  EXPECT_EQ(waiting[0].isObject() ? waiting[0]["token"].asString() : waiting[0].asString(), kB);
}

// Muting a seat is for the owner and admins, while putting someone on the host seat is open to the
// listed host too. A plain member may do neither.
TEST_F(EngineTest, WhoMayPostTheManagersCommands) {
  struct Case {
    const char* sender;
    bool may_mute;   // "05"
    bool may_up;     // "13" for kD
  };
  for (const Case& c : std::vector<Case>{{kOwner, true, true},
                                         {kAdmin, true, true},
                                         {kListedHost, false, true},
                                         {kB, false, false}}) {
    CommandRoom room = Room(3);
    // A room of its own for each sender: the first accepted "13" fills the host seat, and in a
    // shared room the next sender would be refused for that and not for his rank.
    room.room_id = std::string("room-") + c.sender;
    EXPECT_EQ(Post(room, c.sender, "05", "1").accepted, c.may_mute) << c.sender;
    EXPECT_EQ(Post(room, c.sender, "13", "", kD).accepted, c.may_up) << c.sender;
  }
  // Whoever sits on the host seat manages the room.
  const CommandRoom room = Room(3);
  // This is room "100001", which the loop above did not touch, so its host seat is still free.
  Accept(room, kOwner, "13", "", kB);
  EXPECT_EQ(engine_.StateJson(room)["masterSeat"]["token"].asString(), kB);
  // kB is in no list of the room; the host seat alone lets him seat others, and "14" takes that
  // away again.
  EXPECT_TRUE(Post(room, kB, "07", "3", kC).accepted);
  EXPECT_FALSE(Post(room, kOwner, "13", "", kD).accepted) << "the host seat is taken";
  Accept(room, kB, "14");
  EXPECT_FALSE(Post(room, kB, "06", "3").accepted) << "off the host seat, B is a member again";
}

// Follows one user from the request through the queue onto seat 2, then through a mute and off the
// seat again.
TEST_F(EngineTest, SpeakRequestAcceptMuteAndLeaveTheSeat) {
  const CommandRoom room = Room(1);
  const CommandOutcome request = Post(room, kB, "01", "", "", "", "5");
  ASSERT_TRUE(request.accepted) << request.refusal;
  EXPECT_EQ(request.info["cmd"].asString(), "01");
  EXPECT_EQ(request.info["token"].asString(), kB);
  EXPECT_EQ(request.info["nickname"].asString(), "nick-bob");
  EXPECT_EQ(request.info["seatType"].asString(), "5");
  // A dispatch room queues by the seat type asked for.
  EXPECT_EQ(engine_.StateJson(room)["waitingList"].size(), 0u);
  EXPECT_EQ(engine_.StateJson(room)["radioWaitInfoList"][0]["token"].asString(), kB);
  EXPECT_EQ(engine_.StateJson(room)["radioWaitInfoList"][0]["seatType"].asString(), "5");
  EXPECT_FALSE(Post(room, kB, "01", "", "", "", "5").accepted) << "one place per user";

  // For "03" the relation index is the seat to fill and the relation token the waiting user. The
  // owner sends it, yet the record describes kB.
  const CommandOutcome accept = Post(room, kOwner, "03", "2", kB, "", "5");
  ASSERT_TRUE(accept.accepted) << accept.refusal;
  EXPECT_EQ(accept.info["token"].asString(), kB) << "the user concerned, not the sender";
  EXPECT_EQ(accept.info["avatar"].asString(), "https://img/bob");
  EXPECT_EQ(accept.info["gender"].asString(), "1");
  EXPECT_EQ(accept.info["seatIndex"].asString(), "2");
  // The version rises with the accepted change, and the state read afterwards carries the number
  // of the last record, so the two can be put in order.
  EXPECT_GT(accept.info["version"].asInt(), request.info["version"].asInt());
  const Json::Value state = engine_.StateJson(room);
  EXPECT_EQ(state["seatList"][2]["token"].asString(), kB);
  EXPECT_EQ(state["waitingList"].size(), 0u);
  EXPECT_EQ(state["version"].asInt(), accept.info["version"].asInt());

  Accept(room, kOwner, "05", "2");
  EXPECT_EQ(Seat(room, 2)["isMute"].asString(), "1");
  const CommandOutcome finished = Post(room, kB, "09", "", "", "2");
  ASSERT_TRUE(finished.accepted) << finished.refusal;
  EXPECT_EQ(finished.info["seatIndex"].asString(), "2");
  EXPECT_EQ(Seat(room, 2)["token"].asString(), "");
  EXPECT_EQ(Seat(room, 2)["isMute"].asString(), "1") << "the seat's mute stays with the seat";
}

TEST_F(EngineTest, EveryRecordAndStateStatesTheEpochOfThisStartAndTheNextStartHasAnother) {
  const CommandRoom room = Room(3);
  const std::string epoch = engine_.epoch();
  EXPECT_EQ(epoch.size(), 16u);
  EXPECT_EQ(engine_.StateJson(room)["epoch"].asString(), epoch) << "a room no command touched yet";
  const CommandOutcome request = Post(room, kB, "01", "", "", "", "0");
  ASSERT_TRUE(request.accepted) << request.refusal;
  EXPECT_EQ(request.info["epoch"].asString(), epoch);
  // MemberGone has a record only for someone who held something. The waiting request above gives
  // kB one; without it value() would throw.
  EXPECT_EQ(engine_.MemberGone(room, kB).value()["epoch"].asString(), epoch);
  EXPECT_EQ(engine_.InfoChanged(room, kOwner)["epoch"].asString(), epoch);
  EXPECT_EQ(engine_.StateJson(room)["epoch"].asString(), epoch);
  // A restart: versions count again from the start, under another epoch.
  RoomCommandEngine restarted{[](const std::string&) { return std::nullopt; }};
  EXPECT_NE(restarted.epoch(), epoch);
  // The new engine begins at 0 again, below numbers already handed out. Versions can therefore be
  // compared only within one epoch.
  EXPECT_EQ(restarted.StateJson(room)["version"].asInt(), 0);
}

TEST_F(EngineTest, LockTakesTheUserOffAndUnlockOpensTheSeat) {
  const CommandRoom room = Room(3);
  Accept(room, kOwner, "07", "4", kC);
  // Locking an occupied seat does two things at once: it closes the seat and takes kC off it.
  Accept(room, kAdmin, "10", "4");
  EXPECT_EQ(Seat(room, 4)["isOpen"].asString(), "0");
  EXPECT_EQ(Seat(room, 4)["token"].asString(), "");
  // kC is free to be seated again, so it is the lock that refuses this, until "11" opens the seat.
  EXPECT_FALSE(Post(room, kOwner, "07", "4", kC).accepted);
  Accept(room, kAdmin, "11", "4");
  Accept(room, kOwner, "07", "4", kC);
  const CommandOutcome off = Post(room, kOwner, "08", "4", kC);
  ASSERT_TRUE(off.accepted);
  EXPECT_EQ(off.info["token"].asString(), kC);
}

TEST_F(EngineTest, LeavingIsAcceptedAfterTheChatRoomWasLeft) {
  const CommandRoom room = Room(3);
  Accept(room, kOwner, "07", "0", kB);
  // The chat room is left before the command arrives, so "00" has to be let through without the
  // member check.
  members_.erase(kB);
  const CommandOutcome leave = Post(room, kB, "00", "", "", "0");
  ASSERT_TRUE(leave.accepted) << leave.refusal;
  EXPECT_EQ(leave.info["seatIndex"].asString(), "0");
  EXPECT_EQ(Seat(room, 0)["token"].asString(), "");
  EXPECT_FALSE(Post(room, kB, "01", "", "", "", "0").accepted) << "anything else needs the room";
}

TEST_F(EngineTest, ChatMuteIsAskedOfTheGlue) {
  const CommandRoom room = Room(3);
  const CommandOutcome mute = Post(room, kOwner, "16", "", kC);
  ASSERT_TRUE(mute.accepted);
  // The mute comes back as a request in the outcome, kSet for "16" and kLift for "17", with the
  // token it concerns, for the caller to carry out.
  EXPECT_EQ(mute.chat_mute, CommandOutcome::ChatMute::kSet);
  EXPECT_EQ(mute.chat_mute_token, kC);
  EXPECT_EQ(mute.info["token"].asString(), kC);
  const CommandOutcome lift = Post(room, kAdmin, "17", "", kC);
  ASSERT_TRUE(lift.accepted);
  EXPECT_EQ(lift.chat_mute, CommandOutcome::ChatMute::kLift);
}

TEST_F(EngineTest, RadioRequestsGoToTheRadioWaitListAndClearByKind) {
  const CommandRoom room = Room(4);
  // Stands in for the lookup of guards: with kD as host, kB holds level 1 and kC level 2, and
  // every other question is answered no.
  engine_.SetGuardCheck([](const std::string& host, const std::string& token, int level) {
    return host == kD && ((token == kB && level == 1) || (token == kC && level == 2));
  });
  Accept(room, kOwner, "13", "", kD);  // kD hosts: B holds his gold seat, C his silver one
  Accept(room, kB, "01", "", "", "", "1");
  Accept(room, kC, "01", "", "", "", "2");
  Json::Value state = engine_.StateJson(room);
  ASSERT_EQ(state["radioWaitInfoList"].size(), 2u);
  // The list keeps the order of asking: kB came first, so kC is at index 1.
  EXPECT_EQ(state["radioWaitInfoList"][1]["token"].asString(), kC);
  EXPECT_EQ(state["radioWaitInfoList"][1]["seatType"].asString(), "2");
  EXPECT_EQ(state["waitingList"].size(), 0u);
  // The seat type says which kind to clear: "1" removes kB's request and leaves kC's of kind "2".
  Accept(room, kOwner, "25", "", "", "", "1");
  state = engine_.StateJson(room);
  ASSERT_EQ(state["radioWaitInfoList"].size(), 1u);
  EXPECT_EQ(state["radioWaitInfoList"][0]["token"].asString(), kC);
}

TEST_F(EngineTest, ARadioGuardSeatIsAskedForOnlyByAHolderOfThatLevelForTheHostThere) {
  const CommandRoom room = Room(4);
  // Keeps every question the engine asks, so the test can tell a refusal by the check from one
  // made without asking.
  std::vector<std::tuple<std::string, std::string, int>> asked;
  engine_.SetGuardCheck([&asked](const std::string& host, const std::string& token, int level) {
    asked.emplace_back(host, token, level);
    return host == kD && token == kC && level == 2;
  });
  // With the host seat empty there is nobody to be guard of, and the check is not called at all.
  EXPECT_FALSE(Post(room, kC, "01", "", "", "", "2").accepted) << "no host: nobody's guard seat";
  EXPECT_TRUE(asked.empty());
  Accept(room, kOwner, "13", "", kD);
  struct Case {
    const char* seat_type;
    bool accepted;
  };
  // kC holds level 2 only, so "1" and "3" are refused; "0" needs no guard level and passes.
  for (const Case& c : {Case{"1", false}, Case{"3", false}, Case{"0", true}}) {
    const CommandOutcome out = Post(room, kC, "01", "", "", "", c.seat_type);
    EXPECT_EQ(out.accepted, c.accepted) << c.seat_type;
    // A user has one place in the queue. Without this cancel the next request would be refused for
    // the place still held.
    if (out.accepted) Accept(room, kC, "02");
  }
  Accept(room, kC, "01", "", "", "", "2");
  EXPECT_EQ(std::get<0>(asked.back()), kD);
  // Another host on the seat: the silver seat was C's with the earlier host only.
  Accept(room, kD, "14");
  Accept(room, kOwner, "13", "", kB);
  // The request made under the earlier host is still waiting. It is withdrawn so that the refusal
  // below comes from the guard check and not from the place already held.
  Accept(room, kC, "02");
  EXPECT_FALSE(Post(room, kC, "01", "", "", "", "2").accepted);
  EXPECT_EQ(std::get<0>(asked.back()), kB);
  EXPECT_TRUE(Post(Room(3), kC, "01", "", "", "", "2").accepted) << "only the radio room has guard seats";
}

// A round runs through its sections in order: "19" opens the selecting, "22" the publishing, and
// "18" goes back to the start. Choices and publishing are each accepted only in their own section.
TEST_F(EngineTest, BlindDateSectionsSelectionsAndAMutualPublish) {
  const CommandRoom room = Room(2);
  Accept(room, kOwner, "07", "0", kB);  // male seat
  Accept(room, kOwner, "07", "2", kC);  // female seat
  Accept(room, kOwner, "07", "1", kD);  // male seat
  EXPECT_FALSE(Post(room, kB, "20", "2", kC, "0").accepted) << "select only in the select section";
  EXPECT_FALSE(Post(room, kOwner, "22").accepted) << "publish section only after select";
  Accept(room, kOwner, "19");
  EXPECT_EQ(engine_.StateJson(room)["section"].asString(), "1");
  // The seats decide, not the profiles: kD's gender is "2" and kB's "1", but seats 0 and 1 are
  // both male seats.
  EXPECT_FALSE(Post(room, kB, "20", "1", kD, "0").accepted) << "same sex";
  // kC sits on seat 2, while the command gives seat 1 as her own.
  EXPECT_FALSE(Post(room, kC, "20", "0", kB, "1").accepted) << "not from another's seat";
  EXPECT_FALSE(Post(room, kB, "21", "", "", "0").accepted) << "nothing to cancel";
  // The relation fields hold the chosen seat and user, the seat index the chooser's own seat.
  const CommandOutcome select = Post(room, kB, "20", "2", kC, "0");
  ASSERT_TRUE(select.accepted) << select.refusal;
  EXPECT_EQ(select.info["token"].asString(), kB) << "the selecting user";
  EXPECT_EQ(select.info["seatIndex"].asString(), "0");
  EXPECT_EQ(select.info["selectIndex"].asString(), "2");
  EXPECT_EQ(select.info["selectToken"].asString(), kC);
  EXPECT_EQ(select.info["selectNickname"].asString(), "nick-carol");
  EXPECT_EQ(select.info["selectAvatar"].asString(), "https://img/carol");
  // kD chooses and takes it back, so he reaches the publish section without a choice.
  Accept(room, kD, "20", "2", kC, "1");
  Accept(room, kD, "21", "2", kC, "1");
  EXPECT_EQ(Seat(room, 1)["selectIndex"].asString(), "");
  // This closes the pair: seat 0 has chosen 2 and seat 2 now chooses 0, which makes inLove "1"
  // when seat 0 is published.
  Accept(room, kC, "20", "0", kB, "2");
  EXPECT_FALSE(Post(room, kOwner, "24", "0", kB).accepted) << "publish only in its section";
  Accept(room, kOwner, "22");
  const CommandOutcome mutual = Post(room, kOwner, "24", "0", kB);
  ASSERT_TRUE(mutual.accepted) << mutual.refusal;
  EXPECT_EQ(mutual.info["inLove"].asString(), "1");
  EXPECT_EQ(mutual.info["seatIndex"].asString(), "0");
  EXPECT_EQ(mutual.info["selectIndex"].asString(), "2");
  EXPECT_EQ(Seat(room, 0)["published"].asString(), "1");
  // Publishing a seat without a choice is accepted too, with inLove "0".
  const CommandOutcome alone = Post(room, kOwner, "24", "1", kD);
  ASSERT_TRUE(alone.accepted);
  EXPECT_EQ(alone.info["inLove"].asString(), "0");
  EXPECT_EQ(alone.info["selectIndex"].asString(), "") << "no choice, no chosen seat";
  Accept(room, kOwner, "18");
  EXPECT_EQ(Seat(room, 2)["selectIndex"].asString(), "") << "a new round clears the choices";
}

TEST_F(EngineTest, AMemberWhoGoesGivesUpSeatHostSeatAndPlaces) {
  const CommandRoom room = Room(3);
  Accept(room, kOwner, "07", "6", kC);
  Accept(room, kB, "01", "", "", "", "0");
  // Going away is told like a leave command: the record has cmd "00" and the seat that became
  // free.
  const auto seat = engine_.MemberGone(room, kC);
  ASSERT_TRUE(seat.has_value());
  EXPECT_EQ((*seat)["cmd"].asString(), "00");
  EXPECT_EQ((*seat)["token"].asString(), kC);
  EXPECT_EQ((*seat)["seatIndex"].asString(), "6");
  const auto place = engine_.MemberGone(room, kB);
  ASSERT_TRUE(place.has_value());
  // kB had only a place in the queue, so there is a record but no seat index in it.
  EXPECT_EQ((*place)["seatIndex"].asString(), "");
  EXPECT_FALSE(engine_.MemberGone(room, kD).has_value()) << "held nothing: nothing to say";
  const Json::Value state = engine_.StateJson(room);
  EXPECT_EQ(state["seatList"][6]["token"].asString(), "");
  EXPECT_EQ(state["waitingList"].size(), 0u);
}

TEST_F(EngineTest, StateHasEverySeatAndInfoChangeCarriesTheRoom) {
  const CommandRoom room = Room(2);
  // No command has touched this room, yet the state is complete: eight open seats, a host seat
  // object and section "0".
  const Json::Value state = engine_.StateJson(room);
  EXPECT_EQ(state["roomId"].asString(), "100001");
  EXPECT_EQ(state["template"].asString(), "2");
  EXPECT_EQ(state["section"].asString(), "0");
  ASSERT_EQ(state["seatList"].size(), 8u);
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(state["seatList"][i]["seatIndex"].asString(), std::to_string(i));
    EXPECT_EQ(state["seatList"][i]["isOpen"].asString(), "1");
  }
  EXPECT_TRUE(state["masterSeat"].isObject());
  // Apply refuses "23" even from the owner; this call is how such a record is made.
  const Json::Value info = engine_.InfoChanged(room, kOwner);
  EXPECT_EQ(info["cmd"].asString(), "23");
  EXPECT_EQ(info["roomName"].asString(), "title");
  EXPECT_EQ(info["tag"].asString(), "tag");
  EXPECT_EQ(info["template"].asString(), "2");
}

TEST_F(EngineTest, GiftsAddToTheSeatAndTheTotals) {
  const CommandRoom room = Room(3);
  Accept(room, kOwner, "07", "1", kB);
  // The giver comes first, then the receiver. Swapping them would credit the wrong totals.
  auto totals = engine_.AddGift(room.room_id, kC, kB, 10);
  EXPECT_EQ(totals.seat_charm, 10);
  totals = engine_.AddGift(room.room_id, kC, kB, 5);
  // Both gifts, 10 and 5, came while kB sat on seat 1, so the seat's charm equals his total
  // received, and kC's total given is the same 15.
  EXPECT_EQ(totals.seat_charm, 15);
  EXPECT_EQ(totals.received, 15);
  EXPECT_EQ(totals.given, 15);
  EXPECT_EQ(Seat(room, 1)["charm"].asString(), "15");
  // kD sits nowhere, so no seat gains charm, but his received total still grows by 7.
  totals = engine_.AddGift(room.room_id, kB, kD, 7);
  EXPECT_EQ(totals.seat_charm, 0) << "off seat";
  EXPECT_EQ(totals.received, 7) << "the other receiver's own total";
}

TEST_F(EngineTest, ATakeDownOfAUserNoLongerOnThatSeatIsAnsweredAndToldNobody) {
  const CommandRoom room = Room(3);
  Accept(room, kOwner, "07", "2", kC);
  const Json::Value before = engine_.StateJson(room);
  struct Case {
    const char* what;
    std::string relation_index, relation_token;
  };
  // In all three rows the named user is already off that seat, so nothing is left to do and the
  // manager gets no error for it.
  for (const Case& c : std::vector<Case>{{"a free seat", "1", kB},
                                         {"a free seat, no token", "1", ""},
                                         {"another user sits there", "2", kB}}) {
    const CommandOutcome outcome = Post(room, kOwner, "08", c.relation_index, c.relation_token);
    EXPECT_TRUE(outcome.accepted) << c.what << ": " << outcome.refusal;
    EXPECT_FALSE(outcome.broadcast) << c.what;
  }
  EXPECT_EQ(engine_.StateJson(room), before) << "no seat and no version changed";
  // The leniency covers only who sits there: the sender's rank and the seat index are still
  // checked.
  EXPECT_FALSE(Post(room, kB, "08", "2", kC).accepted) << "still a manager's command";
  EXPECT_FALSE(Post(room, kOwner, "08", "x", kC).accepted) << "still a seat index";
  const CommandOutcome off = Post(room, kOwner, "08", "2", kC);
  EXPECT_TRUE(off.accepted && off.broadcast);
}

TEST_F(EngineTest, AGiftThatMakesANewFirstOfARankingNamesHim) {
  const std::string room = Room(3).room_id;
  struct Step {
    const char* giver;
    const char* receiver;
    std::int64_t charm;
    std::string charm_top, richer_top;  // who became first, empty for no change
  };
  // Only a larger total takes the first place. After two gifts kB has received 15 and kC given 15;
  // the owner and kD reach 15 and change nothing, then 16 and become first. The fifth gift brings
  // kB and kC to 16 as well, which is again only a tie.
  const std::vector<Step> steps = {
      {kC, kB, 10, kB, kC},   // the first gift makes both
      {kC, kB, 5, "", ""},    // the same two stay first
      {kD, kOwner, 15, "", ""},  // a tie keeps the earlier first
      {kD, kOwner, 1, kOwner, kD},
      {kC, kB, 1, "", ""},    // a tie again (16 each)
      {kB, kC, 100, kC, kB},  // C received 100 (B, the owner 16), B gave 100 (C 16, D 16)
  };
  for (std::size_t i = 0; i < steps.size(); ++i) {
    const auto totals = engine_.AddGift(room, steps[i].giver, steps[i].receiver, steps[i].charm);
    EXPECT_EQ(totals.new_charm_top, steps[i].charm_top) << "gift " << i;
    EXPECT_EQ(totals.new_richer_top, steps[i].richer_top) << "gift " << i;
  }
  EXPECT_TRUE(engine_.AddGift("100002", kC, kB, 1).new_charm_top == kB) << "each room its own";
}

TEST_F(EngineTest, RankingsListTheFirstAsNamedThenLargerTotalsAtMostTheLimit) {
  using R = RoomCommandEngine::Ranking;
  const std::string room = Room(3).room_id;
  EXPECT_TRUE(engine_.RankingOf(room, R::kCharm, 20).empty()) << "no gifts, nobody";
  engine_.AddGift(room, kC, kB, 10);
  engine_.AddGift(room, kD, kOwner, 10);  // a tie: B, first before, stays first
  // Received totals are now kD 30, kB 10 and the owner 10; kC has given 10 + 30 = 40.
  engine_.AddGift(room, kC, kD, 30);
  auto charm = engine_.RankingOf(room, R::kCharm, 20);
  ASSERT_EQ(charm.size(), 3u);
  EXPECT_EQ(charm[0].token, kD);
  EXPECT_EQ(charm[0].total, 30);
  EXPECT_EQ(charm[1].token, kB);
  EXPECT_EQ(charm[2].token, kOwner);
  const auto richer = engine_.RankingOf(room, R::kRicher, 20);
  ASSERT_EQ(richer.size(), 2u);
  EXPECT_EQ(richer[0].token, kC);
  EXPECT_EQ(richer[0].total, 40);
  EXPECT_EQ(engine_.RankingOf(room, R::kCharm, 2).size(), 2u);
  EXPECT_TRUE(engine_.RankingOf("100002", R::kCharm, 20).empty()) << "each room its own";

  // The operator's totals: a new first is named, a tie keeps the first, 0 drops out.
  EXPECT_EQ(engine_.SetRankTotal(room, R::kCharm, kB, 31), kB);
  // kD now has 31 as well, but kB was first and stays so; the empty text means no change.
  EXPECT_EQ(engine_.SetRankTotal(room, R::kCharm, kD, 31), "");
  // kB falls out and kD with 31 moves up, so the token returned is not always the one whose total
  // was set.
  EXPECT_EQ(engine_.SetRankTotal(room, R::kCharm, kB, 0), kD) << "lowered, the next is first";
  charm = engine_.RankingOf(room, R::kCharm, 20);
  ASSERT_EQ(charm.size(), 2u);
  EXPECT_EQ(charm[0].token, kD);
  // kB is already at 0 and off the list, so this changes nobody's place.
  EXPECT_EQ(engine_.SetRankTotal(room, R::kCharm, kB, -5), "") << "negative reads as 0";
  EXPECT_EQ(engine_.SetRankTotal(room, R::kCharm, "", 5), "") << "nobody";
  // A gift after the operator's totals still compares with them.
  EXPECT_EQ(engine_.AddGift(room, kC, kB, 40).new_charm_top, kB);
}

// The whole text has to be a number from 0 to 7. A leading zero is allowed, so "07" is seat 7,
// while "1x" and " 1", which std::stoi would read as 1, are rejected.
TEST(SeatIndexTest, OnlyDecimalIndexesZeroToSeven) {
  EXPECT_EQ(ParseSeatIndex("0"), 0);
  EXPECT_EQ(ParseSeatIndex("7"), 7);
  EXPECT_EQ(ParseSeatIndex("07"), 7);
  for (const char* bad : {"", "x", "8", "9", "-1", "1x", " 1", "100", "1.0"}) {
    EXPECT_FALSE(ParseSeatIndex(bad).has_value()) << bad;
  }
}

}  // namespace
}  // namespace talvo::service
