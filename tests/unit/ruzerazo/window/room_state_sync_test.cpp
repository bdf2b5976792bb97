// The room state applied to plain seats and wait lists: nothing touched for an equal state,
// each part only when it differs, the load state and its log lines, failures and the closed
// room, stale replies, members not cached yet, the host's check for users who left, and bad
// input that must never move a wrong seat.
#include "ruzerazo/window/room_state_sync.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include <json/reader.h>
#include <json/writer.h>

#include "api/server_error.h"
#include "log_capture.h"
#include "ruzerazo/session/seat_index_manager.h"
#include "ruzerazo/window/room_message_queue.h"
#include "ruzerazo/window/wait_lists.h"
#include "scoped_temp_dir.h"

namespace room_state_sync_test {

constexpr char kMe[] = "me";

class FakeStateWindow : public RoomStateWindow {
 public:
  // RoomCommandWindow
  std::string MyToken() const override { return kMe; }
  bool IsSelfMale() const override { return male; }
  bool IsSelfHost() const override { return seats->host().HasUser(kMe); }
  bool Leaving() const override { return false; }
  int RoomTemplate() const override { return room_template; }
  bool GetMemberInfo(const std::string& token, RoomMember& member) override {
    const auto it = cache.find(token);
    if (it == cache.end()) {
      fetched.push_back(token);
      return false;
    }
    member = it->second;
    return true;
  }
  void FetchRoomInfo(bool) override {}
  void ShowToast(const std::wstring&) override {}
  void PostTip(const std::wstring&) override {}
  void SetSelfMicState(int state) override { mic_states.push_back(state); }
  void ShowSelfOffSeat() override {}
  void MuteMic(bool) override {}
  void SetMuteButtonText(const std::wstring&) override {}
  void UpdateSpeakRequestButton(const std::string&, int, const std::string&) override {}
  void SeatsChanged() override { ++seat_changes; }
  void WaitListsChanged() override { ++wait_list_changes; }
  void MemberSeated(const std::string&) override {}
  // The seats' part of the section looks, as the room window does it.
  void EnterSection(int section) override {
    sections.push_back(section);
    switch (section) {
      case blind_date_section::kSelect: seats->EnterSelectSection(); break;
      case blind_date_section::kPublish: seats->EnterPublishSection(); break;
      case blind_date_section::kPrepare: seats->EnterPrepareSection(); break;
      default: seats->SetSection(section); break;
    }
  }
  void UpdateStartButton() override { ++start_button_updates; }
  void RefreshOrderNo(bool, bool) override {}
  void ChangeRoomInfo(const std::string&, const std::string&, const std::string&) override {}
  void ChangeTemplate(int) override {}
  void StartHeartAnimation(int, int) override {}
  void ShowMatch(const SeatView&, const SeatView&) override {}
  void PostShowScoreOrderForm() override { ++score_forms; }
  // RoomStateWindow
  void HideLoadingCover() override { ++cover_hides; }
  void ShowRoomTitle(const std::string& name, const std::string&) override { titles.push_back(name); }
  void ApplyRoleControls() override { ++role_controls; }
  void StartRoundCharmRequest() override { ++round_charms; }
  void RefreshOnlineCount() override { ++online_counts; }
  void FetchGuardRank() override { ++guard_ranks; }
  void ReportOpenError(const std::wstring& text) override { reports.push_back(text); }
  void SendSpeakFinishedByHost(const std::string& index, const std::string& token) override {
    take_downs.push_back(index + "/" + token);
  }
  void QueryOffline(const std::vector<std::string>& tokens,
                    std::function<void(const std::vector<std::string>&)> done) override {
    queried = tokens;
    offline_done = std::move(done);
  }
  bool IsGod() const override { return god; }
  bool IsMemberCached(const std::string& token) const override { return cache.count(token) != 0; }

  SeatBoard* seats = nullptr;
  bool male = true;
  bool god = false;
  int room_template = 3;
  std::map<std::string, RoomMember> cache;
  std::vector<std::string> fetched;
  std::vector<int> mic_states;
  std::vector<int> sections;
  std::vector<std::string> titles;
  std::vector<std::wstring> reports;
  std::vector<std::string> take_downs;
  std::vector<std::string> queried;
  std::function<void(const std::vector<std::string>&)> offline_done;
  int seat_changes = 0;
  int wait_list_changes = 0;
  int start_button_updates = 0;
  int score_forms = 0;
  int cover_hides = 0;
  int role_controls = 0;
  int round_charms = 0;
  int online_counts = 0;
  int guard_ranks = 0;
};

RoomMember Member(const std::string& token, const std::string& gender = "1") {
  RoomMember m;
  m.token = token;
  m.nickname = "nick-" + token;
  m.avatar = "http://pic/" + token;
  m.gender = gender;
  return m;
}

Json::Value Seat(const std::string& token, const std::string& open = "1", const std::string& mute = "0") {
  Json::Value seat(Json::objectValue);
  seat["token"] = token;
  seat["isOpen"] = open;
  seat["isMute"] = mute;
  return seat;
}

// A room state: the host seat's token and the eight guest seats' tokens ("" free).
Json::Value State(const std::string& host, std::vector<std::string> guests,
                  std::vector<std::string> waiting = {}, const std::string& section = "0") {
  Json::Value data(Json::objectValue);
  data["roomName"] = "房间";
  data["section"] = section;
  data["masterSeat"] = Seat(host);
  data["seatList"] = Json::Value(Json::arrayValue);
  guests.resize(kGuestSeatCount);
  for (size_t i = 0; i < guests.size(); ++i) {
    Json::Value seat = Seat(guests[i]);
    seat["seatIndex"] = std::to_string(i);
    data["seatList"].append(seat);
  }
  data["waitingList"] = Json::Value(Json::arrayValue);
  for (const auto& token : waiting) data["waitingList"].append(token);
  return data;
}

std::string Reply(const Json::Value& data, const std::string& mcode = "200", const std::string& msg = "") {
  Json::Value reply(Json::objectValue);
  reply["mcode"] = mcode;
  reply["msg"] = msg;
  reply["data"] = data;
  return Json::FastWriter().write(reply);
}

// A room window's seats, wait lists, command dispatcher and room-state sync over the fake.
struct SyncedRoom {
  SyncedRoom() { window.seats = &seats; }
  void SetTemplate(int room_template) {
    window.room_template = room_template;
    seats.SetRoomTemplate(room_template);
    seats.ApplyTemplate(room_template);
    wait_lists.ApplyTemplate(room_template);
  }
  // A fetch and its successful reply.
  void Receive(const Json::Value& data, bool check_seats = false) {
    sync.HandleReply(sync.OnFetchStarted(), true, Reply(data), check_seats);
  }

  FakeStateWindow window;
  SeatBoard seats;
  WaitLists wait_lists;
  SeatIndexManager reservations{nullptr};
  RoomMessageQueue queue;
  RoomCommandDispatcher dispatcher{window, seats, wait_lists, reservations, queue};
  RoomStateSync sync{window, seats, wait_lists, reservations, dispatcher};
};

class RoomStateSyncTest : public ::testing::Test, protected SyncedRoom {
 protected:
  RoomStateSyncTest() {
    for (const char* token : {kMe, "h", "b", "c", "f"}) window.cache[token] = Member(token);
    window.cache["f"].gender = "0";
    SetTemplate(3);
  }
  std::vector<std::string> Tokens() {
    std::vector<std::string> tokens{seats.host().IsOccupied() ? seats.host().token : "-"};
    for (const auto& seat : seats.guests()) tokens.push_back(seat.IsOccupied() ? seat.token : "-");
    return tokens;
  }
};

TEST_F(RoomStateSyncTest, AStateEqualToTheLastTouchesNothingAPartOnlyWhenItDiffers) {
  Receive(State("h", {"b", "", "c"}, {"f"}));
  EXPECT_EQ(Tokens(), (std::vector<std::string>{"h", "b", "-", "c", "-", "-", "-", "-", "-"}));
  EXPECT_TRUE(wait_lists.Contains("f"));
  const int seat_changes = window.seat_changes;
  const int waits = window.wait_list_changes;
  EXPECT_EQ(window.role_controls, 1);
  EXPECT_EQ(window.online_counts, 1);

  // The same state again: no seat, list, control or count is touched.
  Receive(State("h", {"b", "", "c"}, {"f"}));
  EXPECT_EQ(window.seat_changes, seat_changes);
  EXPECT_EQ(window.wait_list_changes, waits);
  EXPECT_EQ(window.role_controls, 1);
  EXPECT_EQ(window.online_counts, 1);
  EXPECT_EQ(window.cover_hides, 1);

  // Only the wait list differs: the seats are not applied again.
  Receive(State("h", {"b", "", "c"}, {}));
  EXPECT_EQ(window.seat_changes, seat_changes);
  EXPECT_EQ(window.wait_list_changes, waits + 1);
  EXPECT_FALSE(wait_lists.Contains("f"));
  EXPECT_EQ(window.role_controls, 2);

  // A guest seat differs: guests applied, the unchanged host seat not.
  seats.host().name_text = L"untouched";
  Receive(State("h", {"", "b", "c"}, {}));
  EXPECT_EQ(Tokens(), (std::vector<std::string>{"h", "-", "b", "c", "-", "-", "-", "-", "-"}));
  EXPECT_EQ(seats.host().name_text, L"untouched");
}

TEST_F(RoomStateSyncTest, TheLoadStateStepsAndLogsAPlainRoomLoadsABlindDateRoomAsksTheRoundCharm) {
  ScopedTempDir dir;
  talvo_test::LogCapture log(dir.path() + "/app.log");
  EXPECT_EQ(sync.start_status(), start_status::kConstructed);
  // A fetch before the members were queried does not move the state.
  Receive(State("", {}));
  EXPECT_EQ(sync.start_status(), start_status::kConstructed);
  EXPECT_EQ(window.round_charms, 0);

  sync.OnOnlineMembersQueried();
  sync.OnOnlineMembersQueried();
  EXPECT_EQ(sync.start_status(), start_status::kMembersQueried);
  Receive(State("h", {}));
  EXPECT_EQ(sync.start_status(), start_status::kLoaded);
  EXPECT_EQ(window.round_charms, 0);
  EXPECT_EQ(log.Count("start_status_ Changed from 0 to 1 "), 1);
  EXPECT_EQ(log.Count("start_status_ Changed from 1 to 2 "), 1);
  // 2 -> 4 is not logged.
  EXPECT_EQ(log.Count("start_status_ Changed from 2 to 4"), 0);
  EXPECT_EQ(log.Count("start_status_ Changed"), 2);

  RoomStateSync blind(window, seats, wait_lists, reservations, dispatcher);
  SetTemplate(2);
  blind.OnOnlineMembersQueried();
  const uint64_t serial = blind.OnFetchStarted();
  EXPECT_EQ(blind.start_status(), start_status::kRoomStateRequested);
  blind.HandleReply(serial, true, Reply(State("h", {})), false);
  EXPECT_EQ(blind.start_status(), start_status::kRoundCharmRequested);
  EXPECT_EQ(window.round_charms, 1);
  // The round charm is asked only while the state is 2.
  blind.HandleReply(blind.OnFetchStarted(), true, Reply(State("b", {})), false);
  EXPECT_EQ(window.round_charms, 1);
}

TEST_F(RoomStateSyncTest, AStateOlderThanAnAppliedCommandIsDroppedANewerOneApplies) {
  Json::Value before = State("h", {"b"});
  before["version"] = 4;
  const uint64_t fetch = sync.OnFetchStarted();
  // Command 5 went out after the service answered the fetch: the state must not undo it.
  sync.OnCommandApplied("", 5);
  sync.HandleReply(fetch, true, Reply(before), false);
  EXPECT_FALSE(seats.IsOnSeat("b"));
  Json::Value after = State("h", {"b"});
  after["version"] = 5;
  Receive(after);
  EXPECT_TRUE(seats.IsOnSeat("b"));
  // A state without a version is applied as before.
  Receive(State("h", {}));
  EXPECT_FALSE(seats.IsOnSeat("b"));
}

TEST_F(RoomStateSyncTest, ARestartedServicesEpochForgetsTheCommandVersionsOfTheOldOne) {
  auto state = [](const std::vector<std::string>& guests, const char* epoch, int version) {
    Json::Value data = State("h", guests);
    data["epoch"] = epoch;
    data["version"] = version;
    return data;
  };
  Receive(state({}, "e1", 40));
  // A command seats b after that state: the window shows him, the last state it applied does not.
  RoomCommandInfo take;
  take.cmd = "07";
  take.token = "b";
  take.seatIndex = "2";
  sync.OnCommandApplied("e1", 41);
  dispatcher.Handle(take);
  ASSERT_TRUE(seats.IsOnSeat("b"));
  // The service started again with every room empty and counts from 0 (a member's request came
  // first here): its state applies at once, however low its version, and in full, though it
  // equals the last state of the old epoch.
  Receive(state({}, "e2", 1));
  EXPECT_FALSE(seats.IsOnSeat("b"));
  Receive(state({"c"}, "e2", 2));
  EXPECT_TRUE(seats.IsOnSeat("c"));
  // Within the new epoch the versions hold again: a state older than a command is dropped.
  const uint64_t fetch = sync.OnFetchStarted();
  sync.OnCommandApplied("e2", 4);
  sync.HandleReply(fetch, true, Reply(state({}, "e2", 3)), false);
  EXPECT_TRUE(seats.IsOnSeat("c"));
  // A command is the first to bring the new epoch: the old versions go with it as well.
  sync.OnCommandApplied("e3", 1);
  Receive(state({"f"}, "e3", 1));
  EXPECT_TRUE(seats.IsOnSeat("f"));
}

TEST_F(RoomStateSyncTest, FailuresReportTheFirstTextOnceAndAClosedRoomAlways) {
  struct Case {
    const char* name;
    bool ok;
    std::string reply;
    std::vector<std::wstring> first;  // reports of a first reply
    std::vector<std::wstring> later;  // reports of the same reply after a success
  };
  const std::wstring closed = L"房间已关闭";
  const Case cases[] = {
      {"closed with a text", true, Reply(Json::Value(), "R00014", "房间不存在"), {L"房间不存在", closed}, {closed}},
      // "msg" falls back to "mcode": the code itself is shown.
      {"closed without a text", true, Reply(Json::Value(), "R00014"), {L"R00014", closed}, {closed}},
      {"a server code", true, Reply(Json::Value(), "500", "US0001"), {ServerErrorMessage("US0001")}, {}},
      // Nothing parsed: empty texts, and an empty text reports nothing.
      {"transport failure", false, "", {}, {}},
      {"not JSON", true, "<html>", {}, {}},
      {"an array", true, "[1,2]", {}, {}},
  };
  for (const Case& c : cases) {
    FakeStateWindow w;
    w.seats = &seats;
    RoomStateSync first(w, seats, wait_lists, reservations, dispatcher);
    first.HandleReply(first.OnFetchStarted(), c.ok, c.reply, false);
    EXPECT_EQ(w.reports, c.first) << c.name;
    EXPECT_FALSE(first.first_room_info()) << c.name;
    w.reports.clear();
    first.HandleReply(first.OnFetchStarted(), c.ok, c.reply, false);
    EXPECT_EQ(w.reports, c.later) << c.name;
    // A failure changes no seat.
    EXPECT_EQ(w.seat_changes, 0) << c.name;
  }
}

TEST_F(RoomStateSyncTest, ANewTemplateShowsTheLastStateAgainAtOnceUnlessANewerOneCame) {
  Json::Value state = State("h", {"b", "", "c"});
  state["seatList"][1]["isOpen"] = "0";
  Receive(state);
  ASSERT_EQ(seats.Guest(1)->state, seat_state::kLocked);
  // The window's template change to the dispatch-order room: the board keeps users and locks on
  // the new kinds, but the state's rules for them wait for the state.
  SetTemplate(1);
  sync.ForgetLastState();
  EXPECT_EQ(seats.Guest(1)->picture, seat_look::kShutSeatImage) << "a locked seat shows it";
  ASSERT_EQ(seats.Guest(4)->kind, seat_kind::kOrderGuest);
  EXPECT_EQ(seats.Guest(4)->state, seat_state::kOpen);
  sync.ReapplyLastState();
  EXPECT_EQ(Tokens(), (std::vector<std::string>{"h", "b", "-", "c", "-", "-", "-", "-", "-"}));
  EXPECT_EQ(seats.Guest(1)->picture, seat_look::kShutSeatImage);
  // A companions' seat is closed to a user who is none.
  EXPECT_EQ(seats.Guest(4)->state, seat_state::kLocked);
  // Once only: nothing is left to apply again.
  const int changes = window.seat_changes;
  sync.ReapplyLastState();
  EXPECT_EQ(window.seat_changes, changes);
  // A state that came after the forgetting wins over the forgotten one.
  sync.ForgetLastState();
  Receive(State("h", {"c"}));
  sync.ReapplyLastState();
  EXPECT_EQ(Tokens(), (std::vector<std::string>{"h", "c", "-", "-", "-", "-", "-", "-", "-"}));
}

TEST_F(RoomStateSyncTest, AReplyToAFetchOlderThanTheStateAppliedIsDropped) {
  const uint64_t older = sync.OnFetchStarted();
  const uint64_t newer = sync.OnFetchStarted();
  sync.HandleReply(newer, true, Reply(State("h", {"b"})), false);
  sync.HandleReply(older, true, Reply(State("", {"c"})), false);
  EXPECT_EQ(Tokens(), (std::vector<std::string>{"h", "b", "-", "-", "-", "-", "-", "-", "-"}));
  // Replies in order apply in order.
  const uint64_t next = sync.OnFetchStarted();
  sync.HandleReply(next, true, Reply(State("", {"c"})), false);
  EXPECT_EQ(Tokens(), (std::vector<std::string>{"-", "c", "-", "-", "-", "-", "-", "-", "-"}));
}

TEST_F(RoomStateSyncTest, AMemberACommandListedStaysListedWhileTheCacheStillFetchesHim) {
  // "01" listed u9 from the command's own fields; the cache does not know him yet.
  RoomMember from_command = Member("u9");
  wait_lists.Add(from_command);
  Receive(State("h", {}, {"u9"}));
  EXPECT_TRUE(wait_lists.Contains("u9"));
  EXPECT_EQ(sync.pending(), (std::set<std::string>{"u9"}));
  // A state that no longer lists him removes him.
  Receive(State("h", {}, {}));
  EXPECT_FALSE(wait_lists.Contains("u9"));
}

TEST_F(RoomStateSyncTest, AMemberNotCachedEmptiesHisSeatAtOnceAndFillsItWhenHeArrives) {
  Receive(State("h", {"b", "c"}, {"f"}));
  // Seat 0 and the host seat change hands to users the cache does not know yet.
  Receive(State("u1", {"u2", "c"}, {"u3", "f"}));
  EXPECT_EQ(Tokens(), (std::vector<std::string>{"-", "-", "c", "-", "-", "-", "-", "-", "-"}));
  EXPECT_FALSE(wait_lists.Contains("u3"));
  EXPECT_EQ(sync.pending(), (std::set<std::string>{"u1", "u2", "u3"}));

  // The same state again, before the members arrived: the waiting parts are applied again.
  const int seat_changes = window.seat_changes;
  Receive(State("u1", {"u2", "c"}, {"u3", "f"}));
  EXPECT_GT(window.seat_changes, seat_changes);
  EXPECT_EQ(Tokens()[1], "-");

  window.cache["u2"] = Member("u2");
  sync.OnMemberCached("u2");
  EXPECT_EQ(Tokens(), (std::vector<std::string>{"-", "u2", "c", "-", "-", "-", "-", "-", "-"}));
  window.cache["u1"] = Member("u1");
  sync.OnMemberCached("u1");
  EXPECT_EQ(Tokens()[0], "u1");
  window.cache["u3"] = Member("u3");
  sync.OnMemberCached("u3");
  EXPECT_TRUE(wait_lists.Contains("u3"));
  EXPECT_TRUE(sync.pending().empty());
  // A member nobody waits for fills nothing.
  window.cache["x"] = Member("x");
  const int changes = window.seat_changes;
  sync.OnMemberCached("x");
  EXPECT_EQ(window.seat_changes, changes);
  // Now complete: the same state is equal to the last and touches nothing.
  Receive(State("u1", {"u2", "c"}, {"u3", "f"}));
  EXPECT_EQ(window.seat_changes, changes);
}

TEST_F(RoomStateSyncTest, TheOwnUserOffHisSeatOrOutOfTheListGoesOffSeatOntoTheHostSeatSpeaks) {
  Receive(State("h", {"", kMe}));
  EXPECT_EQ(window.mic_states, (std::vector<int>{self_mic::kMuted}));
  window.mic_states.clear();
  Receive(State("h", {"", ""}));
  EXPECT_EQ(window.mic_states, (std::vector<int>{self_mic::kOffSeat}));

  window.mic_states.clear();
  Receive(State("h", {}, {kMe}));
  EXPECT_EQ(window.mic_states, (std::vector<int>{self_mic::kQueued}));
  window.mic_states.clear();
  Receive(State("h", {}, {}));
  EXPECT_EQ(window.mic_states, (std::vector<int>{self_mic::kOffSeat}));

  // From the list onto a seat in one state: seated and muted, not sent off again.
  Receive(State("h", {}, {kMe}));
  window.mic_states.clear();
  Receive(State("h", {"", "", kMe}, {}));
  EXPECT_EQ(window.mic_states, (std::vector<int>{self_mic::kMuted}));
  EXPECT_EQ(seats.FindByToken(kMe)->index, 2);

  // From his guest seat onto the host seat: speaking; a later state keeping him there does not
  // seat him again.
  window.mic_states.clear();
  Receive(State(kMe, {}));
  EXPECT_EQ(window.mic_states, (std::vector<int>{self_mic::kSpeaking}));
  EXPECT_FALSE(seats.IsOnSeat(kMe));
  EXPECT_TRUE(seats.host().HasUser(kMe));
  window.mic_states.clear();
  seats.host().name_text = L"kept";
  Json::Value again = State(kMe, {});
  again["masterSeat"]["isMute"] = "1";
  Receive(again);
  EXPECT_TRUE(window.mic_states.empty());
  EXPECT_EQ(seats.host().name_text, L"kept");
  EXPECT_TRUE(seats.host().mask);
  // The host seat changes hands: the former host goes off seat.
  Receive(State("h", {}));
  EXPECT_EQ(window.mic_states, (std::vector<int>{self_mic::kOffSeat}));
  EXPECT_TRUE(seats.host().HasUser("h"));
}

TEST_F(RoomStateSyncTest, SectionsEnterByNumberJunkEntersNothing) {
  SetTemplate(2);
  struct Case {
    const char* section;
    std::vector<int> entered;
    int stored;
  };
  // From prepare (0): 0 again enters nothing.
  for (const Case& c : {Case{"0", {}, 0}, Case{"1", {1}, 1}, Case{"x", {}, 1}, Case{"", {}, 1}, Case{"7", {}, 1},
                        Case{"2", {2}, 2}, Case{"2x", {}, 2}, Case{"0", {0}, 0}, Case{"-1", {}, 0}}) {
    window.sections.clear();
    Receive(State("h", {}, {}, c.section));
    EXPECT_EQ(window.sections, c.entered) << c.section;
    EXPECT_EQ(seats.section(), c.stored) << c.section;
  }
}

TEST_F(RoomStateSyncTest, BadInputIsIgnoredOrReadByTheRulesAndNeverMovesAWrongSeat) {
  Receive(State("h", {"b"}));
  const auto before = Tokens();
  const int changes = window.seat_changes;
  // "data" that is no object, and a reply whose "data" is missing: nothing applied.
  for (const std::string& reply : {std::string(R"({"mcode":"200","data":5})"), std::string(R"({"mcode":"200","data":"x"})"),
                                  std::string(R"({"mcode":"200"})"), std::string(R"({"mcode":"200","data":[1]})")}) {
    sync.HandleReply(sync.OnFetchStarted(), true, reply, false);
    EXPECT_EQ(Tokens(), before) << reply;
  }
  EXPECT_EQ(window.seat_changes, changes);

  // "seatList" not a list, or entries not objects: read as no seats or empty seats.
  Json::Value not_list = State("h", {"b"});
  not_list["seatList"] = "b";
  Receive(not_list);
  EXPECT_EQ(Tokens()[1], "b");  // nothing to apply: the seat stays
  Json::Value bad_entries = State("h", {});
  bad_entries["seatList"] = Json::Value(Json::arrayValue);
  bad_entries["seatList"].append(7);
  bad_entries["seatList"].append("c");
  Receive(bad_entries);
  EXPECT_EQ(Tokens()[1], "-");
  // Junk "isOpen" locks; junk "seatIndex" is not read: the n-th entry is the n-th seat.
  Json::Value junk = State("h", {"", "c"});
  junk["seatList"][0]["isOpen"] = "yes";
  junk["seatList"][1]["seatIndex"] = "x";
  Receive(junk);
  EXPECT_EQ(seats.Guest(0)->state, seat_state::kLocked);
  EXPECT_TRUE(seats.Guest(1)->HasUser("c"));
}

TEST_F(RoomStateSyncTest, EntriesBeyondTheEighthAreIgnoredAndLogged) {
  ScopedTempDir dir;
  talvo_test::LogCapture log(dir.path() + "/app.log");
  Json::Value data = State("h", {"b"});
  for (const char* token : {"c", "f"}) {
    Json::Value seat = Seat(token);
    seat["seatIndex"] = "0";
    data["seatList"].append(seat);
  }
  Receive(data);
  EXPECT_EQ(Tokens(), (std::vector<std::string>{"h", "b", "-", "-", "-", "-", "-", "-", "-"}));
  EXPECT_EQ(log.Count("seat list entry 8 ignored"), 1);
  EXPECT_EQ(log.Count("seat list entry 9 ignored"), 1);
  EXPECT_EQ(log.Count("holds 10 entries, not 8"), 1);
}

TEST_F(RoomStateSyncTest, NoSeatEverHoldsAnEmptyTokenAnEmptyEntryReleasesItsReservation) {
  window.cache[""] = Member("");
  reservations.Reserve(3, "b");
  reservations.Reserve(1, "c");
  Json::Value data = State("", {"", "c", "", ""});
  Receive(data);
  EXPECT_FALSE(reservations.HasIndex(3));
  EXPECT_TRUE(reservations.HasIndex(1));
  for (const auto& seat : seats.guests()) EXPECT_FALSE(seat.occupied() && seat.token.empty()) << seat.index;
  EXPECT_FALSE(seats.host().occupied());
}

TEST_F(RoomStateSyncTest, TheNewHostTakesDownOnlyUsersTheImSdkReportsOffline) {
  window.cache.erase("c");
  Receive(State(kMe, {"b", "c", "gone", ""}), true);
  // Asked about those the cache lacks.
  EXPECT_EQ(window.queried, (std::vector<std::string>{"c", "gone"}));
  ASSERT_TRUE(window.offline_done);
  window.offline_done({"gone"});
  EXPECT_EQ(window.take_downs, (std::vector<std::string>{"2/gone"}));
  // Without the check nothing is asked.
  window.queried.clear();
  Receive(State(kMe, {"b", "c", "x", ""}), false);
  EXPECT_TRUE(window.queried.empty());
}

TEST_F(RoomStateSyncTest, DispatchRoomGuestSeatsCloseToNonCompanionsPublishedSeatsDisableTheirButton) {
  SetTemplate(1);
  Receive(State("h", {}));
  for (int i = 1; i < kGuestSeatCount; ++i) EXPECT_EQ(seats.Guest(i)->state, seat_state::kLocked) << i;
  EXPECT_EQ(seats.Guest(0)->state, seat_state::kOpen);  // the boss seat
  window.god = true;
  Receive(State("h", {"", "b"}));
  EXPECT_EQ(seats.Guest(2)->state, seat_state::kOpen);

  SetTemplate(2);
  Json::Value data = State("h", {"b"}, {}, "2");
  data["seatList"][0]["published"] = "1";
  Receive(data);
  EXPECT_TRUE(seats.Guest(0)->publish_done);
  EXPECT_FALSE(seats.Guest(0)->publish_enabled);
}

// A blind-date round seen by one viewer while seat changes, a guest's leave and return (her IM
// link renewed) and room-state refreshes come in any order. Whatever the order, the seats look
// as the section says: in select and publish every empty seat locked with the shut picture, a
// seated user's avatar over the plain picture; in prepare the host sees every empty seat open.
struct BlindDateRound : SyncedRoom {
  // The viewer hosts, or is the man on seat 1 of host h's room. B sits on seat 0, the woman g
  // on seat 2; the round starts in prepare.
  explicit BlindDateRound(bool viewer_hosts) : host(viewer_hosts ? kMe : "h"), me_seated(!viewer_hosts) {
    for (const char* token : {kMe, "h", "b"}) window.cache[token] = Member(token);
    window.cache["g"] = Member("g", "0");
    seats.SetMyToken(kMe);
    seats.SetSelfMale(true);
    SetTemplate(2);
    Refresh(true);
  }
  void Refresh(bool g_seated) {
    Json::Value data =
        State(host, {"b", me_seated ? kMe : "", g_seated ? "g" : ""}, {}, std::to_string(seats.section()));
    // Each refresh differs from the last in the seat list, as picks and publishes make it.
    data["seatList"][0]["selectIndex"] = std::to_string(++refreshes % 8);
    Receive(data);
  }
  // One event: "19", "22", "18" (the section commands), "leave" (g leaves the room: off her
  // seat, out of the member cache), "enter" (g back in the cache), "state" (a refresh where
  // the service still seats g on seat 2; while the cache lacks her, her seat waits for her),
  // "state-" (a refresh where the service took her off).
  void Do(const std::string& event) {
    if (event == "19" || event == "22" || event == "18") {
      RoomCommandInfo command;
      command.cmd = event;
      dispatcher.Handle(command);
    } else if (event == "leave") {
      dispatcher.RemoveMemberFromSeat("g");
      window.cache.erase("g");
    } else if (event == "enter") {
      window.cache["g"] = Member("g", "0");
      sync.OnMemberCached("g");
    } else {
      Refresh(event != "state-");
    }
  }
  // Each guest seat: the token of its user shown over the plain picture ("g?" over another
  // one), "x" empty and locked with the shut picture, "o" empty and open with the plain
  // picture, "c" empty and open with the shut picture (closed to a guest).
  std::string Looks() const {
    std::string looks;
    for (const SeatView& seat : seats.guests()) {
      if (!looks.empty()) looks += ' ';
      const bool plain = seat.picture == seat_look::kSeatImage;
      const bool shut = seat.picture == seat_look::kShutSeatImage;
      if (seat.IsOccupied()) {
        looks += seat.token + (seat.shows_avatar && plain ? "" : "?");
      } else if (seat.shows_avatar || !(plain || shut)) {
        looks += "?";
      } else if (seat.state == seat_state::kLocked) {
        looks += shut ? "x" : "locked-plain";
      } else {
        looks += plain ? "o" : "c";
      }
    }
    return looks;
  }

  std::string host;
  bool me_seated;
  int refreshes = 0;
};

TEST(BlindDateSeatLooksTest, SeatsLookAsTheSectionSaysWhateverOrderChangesLeavesAndRefreshesCome) {
  struct Case {
    bool host;  // the viewer hosts; else he is the man on seat 1
    std::vector<std::string> events;
    const char* looks;
  };
  const Case cases[] = {
      {true, {}, "b o g o o o o o"},
      {true, {"19"}, "b x g x x x x x"},
      {true, {"19", "state"}, "b x g x x x x x"},
      {true, {"19", "22"}, "b x g x x x x x"},
      {true, {"19", "22", "state"}, "b x g x x x x x"},
      {true, {"19", "state", "22", "state"}, "b x g x x x x x"},
      // Her link renews in select: off, then back by a refresh, before or after "22".
      {true, {"19", "leave", "22", "enter", "state"}, "b x g x x x x x"},
      {true, {"19", "leave", "state", "22", "enter"}, "b x g x x x x x"},
      {true, {"19", "leave", "state", "22", "state", "enter"}, "b x g x x x x x"},
      {true, {"19", "leave", "state", "enter", "22", "state"}, "b x g x x x x x"},
      {true, {"19", "leave", "enter", "22", "state"}, "b x g x x x x x"},
      // ... or in publish.
      {true, {"19", "22", "leave", "state", "enter", "state"}, "b x g x x x x x"},
      {true, {"19", "22", "leave", "enter", "state"}, "b x g x x x x x"},
      {true, {"19", "22", "leave", "state"}, "b x x x x x x x"},
      // Off her seat (the service took her off, or she is gone): shut with the others.
      {true, {"19", "22", "leave"}, "b x x x x x x x"},
      {true, {"19", "22", "state-"}, "b x x x x x x x"},
      {true, {"19", "leave", "22", "state-"}, "b x x x x x x x"},
      // Prepare opens every empty seat to the host, however the round ended.
      {true, {"19", "22", "leave", "18"}, "b o o o o o o o"},
      {true, {"19", "leave", "22", "enter", "state", "18", "state"}, "b o g o o o o o"},
      // A guest (the man on seat 1) sees the same round; in prepare the women's empty seats
      // are closed to him.
      {false, {"19", "leave", "22", "enter", "state"}, "b me g x x x x x"},
      {false, {"19", "22", "leave", "state"}, "b me x x x x x x"},
      {false, {"19", "22", "state-"}, "b me x x x x x x"},
      {false, {"19", "22", "state-", "18", "state-"}, "b me c c o o c c"},
  };
  for (const Case& c : cases) {
    std::string trace = c.host ? "host:" : "guest:";
    for (const auto& e : c.events) trace += " " + e;
    BlindDateRound round(c.host);
    for (const auto& e : c.events) round.Do(e);
    EXPECT_EQ(round.Looks(), c.looks) << trace;
  }
}

}  // namespace
