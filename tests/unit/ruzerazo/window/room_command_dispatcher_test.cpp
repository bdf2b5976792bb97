// The room-command dispatcher over plain seats and wait lists: each command's effect on the
// seats, lists, reservations, queue and the window's own controls; bad input selects nothing,
// and a notice naming no user makes no row.
#include "ruzerazo/window/room_command_dispatcher.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "log_capture.h"
#include "ruzerazo/session/seat_index_manager.h"
#include "ruzerazo/window/room_message_queue.h"
#include "ruzerazo/window/wait_lists.h"
#include "scoped_temp_dir.h"

namespace room_command_dispatcher_test {

// Drives RoomCommandDispatcher with single commands and checks what they leave behind. FakeWindow
// stands for the room window: it answers the dispatcher's questions from plain fields and records
// its calls in lists and counters. The fixture shares one set of seats, wait lists, reservations
// and queue between the test and the dispatcher, so a test prepares them, calls Handle and reads
// them back. The recorders keep growing through a test, so expected lists hold all calls so far
// unless the test clears them. kMe is the token of the local user, whose commands also touch the
// microphone state.
constexpr char kMe[] = "me";

class FakeWindow : public RoomCommandWindow {
 public:
  std::string MyToken() const override { return kMe; }
  bool IsSelfMale() const override { return male; }
  bool IsSelfHost() const override { return host; }
  bool Leaving() const override { return leaving; }
  int RoomTemplate() const override { return room_template; }
  // A miss leaves member untouched and notes the token, so fetched shows both who was unknown and
  // how often the dispatcher asked.
  bool GetMemberInfo(const std::string& token, RoomMember& member) override {
    const auto it = cache.find(token);
    if (it == cache.end()) {
      fetched.push_back(token);
      return false;
    }
    member = it->second;
    return true;
  }
  void FetchRoomInfo(bool fetch_missing) override { fetches.push_back(fetch_missing); }
  void ShowToast(const std::wstring& text) override { toasts.push_back(text); }
  void PostTip(const std::wstring& text) override { tips.push_back(text); }
  void SetSelfMicState(int state) override { mic_states.push_back(state); }
  void ShowSelfOffSeat() override { ++off_seat_shown; }
  void MuteMic(bool mute) override { mic_mutes.push_back(mute); }
  void SetMuteButtonText(const std::wstring& text) override { mute_text = text; }
  void UpdateSpeakRequestButton(const std::string& token, int state,
                                const std::string& command) override {
    // One call becomes one string: "b", 2 and "13" give "b/2/13". An empty command leaves the
    // trailing slash, as in "b/0/".
    buttons.push_back(token + "/" + std::to_string(state) + "/" + command);
  }
  void SeatsChanged() override {}
  void WaitListsChanged() override { ++wait_list_changes; }
  void MemberSeated(const std::string& token) override { seated.push_back(token); }
  void EnterSection(int section) override { sections.push_back(section); }
  void UpdateStartButton() override { ++start_button_updates; }
  void RefreshOrderNo(bool fetch, bool show) override {
    order_refreshes.push_back({fetch, show});
  }
  void ChangeRoomInfo(const std::string& title, const std::string& tag,
                      const std::string& room_template_text) override {
    room_info = title + "|" + tag + "|" + room_template_text;
  }
  void ChangeTemplate(int value) override {
    // Stored as well as counted, so RoomTemplate() answers with the new value for the commands
    // that follow.
    room_template = value;
    ++template_changes;
  }
  void StartHeartAnimation(int from, int to) override { hearts.push_back({from, to}); }
  void ShowMatch(const SeatView& a, const SeatView& b) override {
    matches.push_back(a.nickname + "+" + b.nickname + "/" + a.avatar + "+" + b.avatar);
  }

  bool male = true;
  bool host = false;
  bool leaving = false;
  int room_template = 3;
  std::map<std::string, RoomMember> cache;
  std::vector<std::string> fetched;
  std::vector<bool> fetches;
  std::vector<std::wstring> toasts;
  std::vector<std::wstring> tips;
  std::vector<int> mic_states;
  int off_seat_shown = 0;
  std::vector<bool> mic_mutes;
  std::wstring mute_text;
  std::vector<std::string> buttons;
  int wait_list_changes = 0;
  std::vector<std::string> seated;
  std::vector<int> sections;
  int start_button_updates = 0;
  std::vector<std::pair<bool, bool>> order_refreshes;
  std::string room_info;
  int template_changes = 0;
  std::vector<std::pair<int, int>> hearts;
  std::vector<std::string> matches;
};

// Nickname and avatar are derived from the token, so a test can tell a cached member ("nick-b")
// from one built out of the command's own fields ("Uu").
RoomMember Member(const std::string& token, const std::string& gender = "1") {
  RoomMember m;
  m.token = token;
  m.nickname = "nick-" + token;
  m.avatar = "http://pic/" + token;
  m.gender = gender;
  return m;
}

// The indexes and types of a command are all text, which is why tests can send "x" or "" as a
// seat. Fields beyond these three are set by the test that needs them.
RoomCommandInfo Command(const std::string& cmd, const std::string& token,
                        const std::string& seat_index = "") {
  RoomCommandInfo c;
  c.cmd = cmd;
  c.token = token;
  c.seatIndex = seat_index;
  return c;
}

// Empties the queue while reading it, so each call reports just what was queued since the previous
// one, and a later check for an empty queue starts afresh.
std::vector<RuzeRazoMsgKind> QueuedKinds(RoomMessageQueue& queue) {
  std::vector<RuzeRazoMsgKind> kinds;
  while (auto item = queue.Take()) kinds.push_back(KindOf(*item));
  return kinds;
}

class RoomCommandDispatcherTest : public ::testing::Test {
 protected:
  // Four members are known to the cache, "f" with the other gender code; a token such as "u" or
  // "x" is a miss. Seats and wait lists get the window's first template, 3. Changing
  // window.room_template later does not reach them, so a test that depends on another layout
  // applies it to them itself.
  RoomCommandDispatcherTest() {
    for (const char* token : {kMe, "b", "c", "f"}) window.cache[token] = Member(token);
    window.cache["f"].gender = "0";
    seats.ApplyTemplate(window.room_template);
    wait_lists.ApplyTemplate(window.room_template);
  }

  // Puts a user on a seat directly, without a command, so nothing is recorded or queued. The index
  // must be one the template has, since the pointer is dereferenced at once. A failed ASSERT
  // leaves this helper only; the calling test goes on.
  void Seat(int index, const std::string& token) {
    ASSERT_TRUE(seats.SetUser(*seats.Guest(index), Member(token)));
  }
  std::string TokenAt(int index) { return seats.Guest(index)->token; }

  FakeWindow window;
  SeatBoard seats;
  WaitLists wait_lists;
  SeatIndexManager reservations{nullptr};
  RoomMessageQueue queue;
  // Must stay the last member: members are initialised in the order of declaration, and this one
  // is built from the five above it.
  RoomCommandDispatcher dispatcher{window, seats, wait_lists, reservations, queue};
};

TEST_F(RoomCommandDispatcherTest, OnlyTheTwoRefreshCodesBypassTheDispatcher) {
  EXPECT_TRUE(RoomCommandDispatcher::IsRefreshCommand("0X"));
  EXPECT_TRUE(RoomCommandDispatcher::IsRefreshCommand("0Z"));
  // "00" is a command the dispatcher handles itself, and "0x" shows that the letter's case counts.
  for (const char* cmd : {"0Y", "", "00", "0x"}) {
    EXPECT_FALSE(RoomCommandDispatcher::IsRefreshCommand(cmd)) << cmd;
  }
}

TEST_F(RoomCommandDispatcherTest, CodesWithoutAnEffectAndAMissingCmdChangeNothing) {
  Seat(2, "b");
  wait_lists.Add(Member("c"));
  // "3" and "030" resemble "03" but must not seat anyone: a code is matched as the whole text, not
  // as a number. User b is already seated and c already waits, so an effect on either would show.
  for (const char* cmd : {"", "12", "15", "17", "0Y", "99", "3", "030"}) {
    dispatcher.Handle(Command(cmd, "b", "2"));
  }
  EXPECT_EQ(TokenAt(2), "b");
  EXPECT_TRUE(wait_lists.Contains("c"));
  EXPECT_TRUE(window.buttons.empty());
  EXPECT_TRUE(window.fetches.empty());
  EXPECT_TRUE(queue.empty());
}

TEST_F(RoomCommandDispatcherTest, RequestListsTheMemberAndQueuesTheLocalUser) {
  dispatcher.Handle(Command("01", "b"));
  EXPECT_TRUE(wait_lists.Contains("b"));
  EXPECT_TRUE(window.mic_states.empty());
  dispatcher.Handle(Command("01", kMe));
  EXPECT_TRUE(wait_lists.Contains(kMe));
  // Exactly one entry, so the request of b before it did not touch the local user's state.
  EXPECT_EQ(window.mic_states, (std::vector<int>{self_mic::kQueued}));

  // A member the cache lacks is listed from the command's own fields and fetched.
  auto unknown = Command("01", "u");
  unknown.nickname = "Uu";
  unknown.avatar = "http://pic/u";
  dispatcher.Handle(unknown);
  ASSERT_TRUE(wait_lists.Contains("u"));
  EXPECT_EQ(wait_lists.list(0).members.back().nickname, "Uu");
  EXPECT_EQ(window.fetched, (std::vector<std::string>{"u"}));
  // Never a row under an empty token.
  dispatcher.Handle(Command("01", ""));
  // The three rows are b, the local user and u.
  EXPECT_EQ(wait_lists.list(0).members.size(), 3u);
}

TEST_F(RoomCommandDispatcherTest, RequestTakesTheSeatTypeInARadioRoom) {
  // The window reports the template and the wait lists hold the layout; both have to say 4 before
  // a seat type can choose among several lists.
  window.room_template = 4;
  wait_lists.ApplyTemplate(4);
  auto request = Command("01", "b");
  request.seatType = "3";
  dispatcher.Handle(request);
  // Seat types count from 1 and lists from 0, so type "3" lands in list 2.
  EXPECT_EQ(wait_lists.list(2).members.size(), 1u);
  request.seatType = "x";
  dispatcher.Handle(request);
  // b was waiting in list 2 when the unreadable type arrived and is in no list afterwards: a
  // repeated request gives up the old row even if it cannot make a new one.
  EXPECT_FALSE(wait_lists.Contains("b"));
}

TEST_F(RoomCommandDispatcherTest, CancelAndRejectLeaveTheListRejectTellsOnlyTheUserConcerned) {
  wait_lists.Add(Member("b"));
  wait_lists.Add(Member(kMe));
  dispatcher.Handle(Command("02", "b"));
  EXPECT_FALSE(wait_lists.Contains("b"));
  // c never asked for a seat. The rejection shows no toast here because c is not the local user,
  // but the button is still reset, as the "c/0/" below shows.
  dispatcher.Handle(Command("04", "c"));
  EXPECT_TRUE(window.toasts.empty());
  dispatcher.Handle(Command("04", kMe));
  EXPECT_FALSE(wait_lists.Contains(kMe));
  EXPECT_EQ(window.toasts, (std::vector<std::wstring>{L"您未通过申请"}));
  EXPECT_EQ(window.mic_states, (std::vector<int>{self_mic::kOffSeat}));
  // State 0 with an empty command is the reset button; all three commands send it, whether or not
  // the user was on the list.
  EXPECT_EQ(window.buttons, (std::vector<std::string>{"b/0/", "c/0/", "me/0/"}));
}

TEST_F(RoomCommandDispatcherTest, TakeOnSeatSeatsTheMemberAndQueuesTheNotice) {
  wait_lists.Add(Member("b"));
  for (const char* cmd : {"03", "07"}) {
    // Without this the second pass would find b still seated from "03", and "07" would pass
    // without doing anything.
    seats.ClearUser(*seats.Guest(2));
    dispatcher.Handle(Command(cmd, "b", "2"));
    EXPECT_EQ(TokenAt(2), "b") << cmd;
    EXPECT_EQ(seats.Guest(2)->nickname, "nick-b");
  }
  EXPECT_FALSE(wait_lists.Contains("b"));
  // State 2 goes with a seated user, against 0 after a cancel or a rejection.
  EXPECT_EQ(window.buttons, (std::vector<std::string>{"b/2/", "b/2/"}));
  EXPECT_EQ(window.seated, (std::vector<std::string>{"b", "b"}));
  EXPECT_EQ(QueuedKinds(queue), (std::vector<RuzeRazoMsgKind>{RuzeRazoMsgKind::kCommandNotice,
                                                              RuzeRazoMsgKind::kCommandNotice}));
  EXPECT_TRUE(window.mic_states.empty());

  // The local user seated starts muted.
  dispatcher.Handle(Command("03", kMe, "5"));
  // The mute is the user's own and not the host's, so self_muted is the flag to look at.
  EXPECT_TRUE(seats.Guest(5)->self_muted);
  EXPECT_EQ(window.mic_states, (std::vector<int>{self_mic::kMuted}));
}

TEST_F(RoomCommandDispatcherTest, TakeOnSeatOfAnUncachedMemberUsesTheCommandsFields) {
  auto command = Command("03", "u", "1");
  command.nickname = "Uu";
  command.avatar = "http://pic/u";
  command.charm = "120";
  const RoomMember member = dispatcher.MemberOf(command);
  // The command carries charm as text; MemberOf turns "120" into the number 120.
  EXPECT_EQ(member.charm, 120);
  dispatcher.Handle(command);
  EXPECT_EQ(TokenAt(1), "u");
  EXPECT_EQ(seats.Guest(1)->nickname, "Uu");
  EXPECT_EQ(seats.Guest(1)->avatar, "http://pic/u");
  // One lookup comes from the direct MemberOf call above and one from Handle, so Handle asks for
  // an unknown member once.
  EXPECT_EQ(window.fetched, (std::vector<std::string>{"u", "u"}));
}

TEST_F(RoomCommandDispatcherTest, BadSeatIndexesSelectNoSeatTheOtherStepsStillRun) {
  // Covers empty, not a number, too large, negative, and "8", the first index past the last guest
  // seat, 7.
  for (const char* index : {"", "x", "9", "8", "-1"}) {
    // Each pass lists b again because the "03" of the pass before took him off, and the removal is
    // checked for every bad index.
    wait_lists.Add(Member("b"));
    dispatcher.Handle(Command("03", "b", index));
    for (const auto& seat : seats.guests()) EXPECT_FALSE(seat.occupied()) << '"' << index << '"';
    EXPECT_FALSE(wait_lists.Contains("b"));
    dispatcher.Handle(Command("05", "b", index));
    dispatcher.Handle(Command("10", "b", index));
    for (const auto& seat : seats.guests()) {
      EXPECT_FALSE(seat.host_muted);
      EXPECT_EQ(seat.state, seat_state::kOpen);
    }
  }
  // MemberSeated is reported once per "03" even though no seat was filled: five indexes, five
  // calls. The mute and lock commands add none.
  EXPECT_EQ(window.seated.size(), 5u);
  // A command without a token seats nobody, whatever the seat.
  dispatcher.Handle(Command("07", "", "0"));
  EXPECT_FALSE(seats.Guest(0)->occupied());
}

TEST_F(RoomCommandDispatcherTest, MuteAndUnmuteASeatDriveTheLocalMicrophone) {
  Seat(1, "b");
  Seat(3, kMe);
  // Mute commands here carry no token; the index alone picks the seat. Seat 1 belongs to b, so its
  // flag changes but the local microphone is left alone.
  dispatcher.Handle(Command("05", "", "1"));
  EXPECT_TRUE(seats.Guest(1)->host_muted);
  EXPECT_TRUE(window.mic_mutes.empty());

  dispatcher.Handle(Command("05", "", "3"));
  EXPECT_EQ(window.mic_mutes, (std::vector<bool>{true}));
  // The button names what a click would do next: it offers to unmute while the user is muted, and
  // to mute once he is not.
  EXPECT_EQ(window.mute_text, L"取消静音");
  dispatcher.Handle(Command("06", "", "3"));
  EXPECT_FALSE(seats.Guest(3)->host_muted);
  EXPECT_EQ(window.mic_mutes, (std::vector<bool>{true, false}));
  EXPECT_EQ(window.mute_text, L"静音");

  // Lifting the host's mute while the user muted himself keeps the microphone muted.
  seats.Guest(3)->self_muted = true;
  dispatcher.Handle(Command("05", "", "3"));
  dispatcher.Handle(Command("06", "", "3"));
  EXPECT_EQ(window.mic_mutes.back(), true);
  EXPECT_EQ(window.mute_text, L"取消静音");
  EXPECT_TRUE(seats.Guest(3)->ShowsMuted());
}

TEST_F(RoomCommandDispatcherTest, TakenOffAndLeavingASeatClearItAndReleaseTheReservation) {
  Seat(2, "b");
  Seat(4, "c");
  reservations.Reserve(2, "b");
  reservations.Reserve(4, "c");
  dispatcher.Handle(Command("08", "b", "2"));
  EXPECT_FALSE(seats.Guest(2)->occupied());
  EXPECT_FALSE(reservations.HasIndex(2));
  dispatcher.Handle(Command("09", "c", "4"));
  EXPECT_FALSE(seats.Guest(4)->occupied());
  EXPECT_FALSE(reservations.HasIndex(4));
  // This also drains the two notices, which the check for an empty queue after the next "09"
  // relies on.
  EXPECT_EQ(QueuedKinds(queue), (std::vector<RuzeRazoMsgKind>{RuzeRazoMsgKind::kCommandNotice,
                                                              RuzeRazoMsgKind::kCommandNotice}));
  // A token no seat holds: "08" still queues its notice, "09" does not; both release.
  reservations.Reserve(6, "x");
  dispatcher.Handle(Command("09", "x", "6"));
  EXPECT_TRUE(queue.empty());
  EXPECT_FALSE(reservations.HasIndex(6));
  dispatcher.Handle(Command("08", "x", "6"));
  EXPECT_EQ(queue.size(), 1u);
  // The button is reset for x both times although x sat nowhere; that step does not depend on
  // finding a seat.
  EXPECT_EQ(window.buttons, (std::vector<std::string>{"b/0/", "c/0/", "x/0/", "x/0/"}));

  // The local user taken off goes off seat.
  Seat(0, kMe);
  dispatcher.Handle(Command("08", kMe, "0"));
  // A single entry: taking b and c off their seats left the local user's state alone.
  EXPECT_EQ(window.mic_states, (std::vector<int>{self_mic::kOffSeat}));
}

TEST_F(RoomCommandDispatcherTest, ANoticeNamingNoUserMakesNoRowAndIsLogged) {
  ScopedTempDir dir;
  // Opened before the first command so that no line is missed, and declared after dir, so it is
  // destroyed while dir still exists.
  talvo_test::LogCapture log(dir.path() + "log.txt");
  for (const char* cmd : {"03", "07", "08", "16"}) {
    // Seat 3 is a valid index, so the missing token is the only thing wrong. The logged line
    // contains the code, which lets each of the four be counted on its own.
    dispatcher.Handle(Command(cmd, "", "3"));
    EXPECT_TRUE(queue.empty()) << cmd;
    EXPECT_EQ(log.Count(std::string("room command ") + cmd + " seat 3 names no user"), 1) << cmd;
  }
  // The same command about a user still has its row.
  Seat(3, "b");
  dispatcher.Handle(Command("08", "b", "3"));
  EXPECT_EQ(queue.size(), 1u);
}

TEST_F(RoomCommandDispatcherTest, LockTakesTheUserOffAndReleasesWithHisToken) {
  Seat(3, kMe);
  seats.Guest(3)->self_muted = true;
  reservations.Reserve(3, kMe);
  // The command has no token, so the dispatcher must learn from the seat who sits there before
  // clearing it. Otherwise it could not tell that the local user went off seat.
  dispatcher.Handle(Command("10", "", "3"));
  EXPECT_EQ(seats.Guest(3)->state, seat_state::kLocked);
  // The mute goes with the user; left set, it would pass to whoever sits here next.
  EXPECT_FALSE(seats.Guest(3)->self_muted);
  EXPECT_EQ(window.mic_states, (std::vector<int>{self_mic::kOffSeat}));
  EXPECT_FALSE(reservations.HasIndex(3));
  EXPECT_EQ(seats.FindByToken(kMe), nullptr);

  dispatcher.Handle(Command("11", "", "3"));
  EXPECT_EQ(seats.Guest(3)->state, seat_state::kOpen);
  // Taking a user onto a locked seat later works once it is open.
  dispatcher.Handle(Command("07", "b", "3"));
  EXPECT_EQ(TokenAt(3), "b");
}

TEST_F(RoomCommandDispatcherTest, LeavingTheRoomClearsTheHostOrGuestSeat) {
  ASSERT_TRUE(seats.SetUser(seats.host(), Member("h")));
  // The same user on two seats: both must be cleared, so the search may not stop at the first
  // match.
  Seat(1, "b");
  Seat(6, "b");
  dispatcher.Handle(Command("00", "b"));
  EXPECT_FALSE(seats.Guest(1)->occupied());
  EXPECT_FALSE(seats.Guest(6)->occupied());
  EXPECT_TRUE(window.fetches.empty());
  window.room_template = 4;
  dispatcher.Handle(Command("00", "h"));
  EXPECT_FALSE(seats.host().occupied());
  // Now a fetch is expected, where b leaving under template 3 caused none. The false means that
  // missing members are not asked for.
  EXPECT_EQ(window.fetches, (std::vector<bool>{false}));

  // Nothing changes while the window is leaving.
  Seat(2, "c");
  window.leaving = true;
  dispatcher.Handle(Command("00", "c"));
  EXPECT_EQ(TokenAt(2), "c");
}

TEST_F(RoomCommandDispatcherTest, HostSeatCommandsRefreshAndFetchMissingMembersOnlyForTheOwnTake) {
  struct Case {
    const char* cmd;
    const char* token;
    const char* button;
    bool fetch_missing;
  };
  for (const Case c : {Case{"13", kMe, "me/2/13", true}, Case{"13", "b", "b/2/13", false},
                       Case{"14", kMe, "me/0/", false}}) {
    // The recorders add up, so they are cleared for each row to compare with that row's calls
    // alone.
    window.buttons.clear();
    window.fetches.clear();
    window.order_refreshes.clear();
    dispatcher.Handle(Command(c.cmd, c.token));
    EXPECT_EQ(window.buttons, (std::vector<std::string>{c.button})) << c.cmd << c.token;
    EXPECT_EQ(window.fetches, (std::vector<bool>{c.fetch_missing}));
    ASSERT_EQ(window.order_refreshes.size(), 1u);
    EXPECT_FALSE(window.order_refreshes[0].first);
    // One flag serves two checks: the local user's own "13" gives true both to the fetch of
    // missing members and to the showing of the order number. For another user's "13" and for "14"
    // both are false.
    EXPECT_EQ(window.order_refreshes[0].second, c.fetch_missing);
  }
  dispatcher.Handle(Command("16", "b"));
  EXPECT_EQ(window.fetches.back(), false);
  // One notice in all, so none of the "13" and "14" commands above queued a row.
  EXPECT_EQ(QueuedKinds(queue), (std::vector<RuzeRazoMsgKind>{RuzeRazoMsgKind::kCommandNotice}));
}

TEST_F(RoomCommandDispatcherTest, SectionsAndTheSelectTipBySex) {
  dispatcher.Handle(Command("18", "h"));
  dispatcher.Handle(Command("19", "h"));
  EXPECT_TRUE(window.tips.empty());  // not seated
  // The tip needs the local user on a guest seat. From here on the same command "19" is repeated
  // with only the sex changed, so the differing text can come from nothing else.
  Seat(0, kMe);
  dispatcher.Handle(Command("19", "h"));
  window.male = false;
  dispatcher.Handle(Command("19", "h"));
  dispatcher.Handle(Command("22", "h"));
  // The section changes with each command, seated or not: "18" gives 0, "19" gives 1 three times,
  // "22" gives 2.
  EXPECT_EQ(window.sections, (std::vector<int>{0, 1, 1, 1, 2}));
  EXPECT_EQ(window.tips, (std::vector<std::wstring>{L"请点击头像选择心动的女神",
                                                    L"请点击头像选择心动的男神"}));
  // On the host seat there is no tip.
  seats.ClearUser(*seats.Guest(0));
  ASSERT_TRUE(seats.SetUser(seats.host(), Member(kMe)));
  dispatcher.Handle(Command("19", "h"));
  EXPECT_EQ(window.tips.size(), 2u);
}

TEST_F(RoomCommandDispatcherTest, SelectMarksTheChosenSeatForTheSelectorAndTheSelectorForTheHost) {
  window.room_template = 2;
  seats.ApplyTemplate(2);  // male 0, 1, 4, 5; female 2, 3, 6, 7
  Seat(0, kMe);
  Seat(2, "f");
  // All frames are lit beforehand, so that both clearing the rivals and sparing the selector's own
  // side become visible.
  for (auto& seat : seats.guests()) seat.selected = true;
  auto select = Command("20", kMe, "0");
  select.selectIndex = "2";
  dispatcher.Handle(select);
  // The choice is stored on the selector's seat, 0, while the frame is drawn on the chosen seat,
  // 2.
  EXPECT_EQ(seats.Guest(0)->selected_index, 2);
  EXPECT_TRUE(seats.Guest(2)->selected);
  // The other female seats lose their frame, the male ones keep theirs.
  for (int i : {3, 6, 7}) EXPECT_FALSE(seats.Guest(i)->selected) << i;
  for (int i : {0, 1, 4, 5}) EXPECT_TRUE(seats.Guest(i)->selected) << i;

  // The cancel names only seat 0. Which frame to remove comes from the selected_index of 2 that
  // the select stored there, so it has to be read before it is reset to kNoSelection.
  auto cancel = Command("21", kMe, "0");
  dispatcher.Handle(cancel);
  EXPECT_EQ(seats.Guest(0)->selected_index, kNoSelection);
  EXPECT_FALSE(seats.Guest(2)->selected);
  // A second cancel has no selection left and clears nothing.
  seats.Guest(2)->selected = true;
  dispatcher.Handle(cancel);
  EXPECT_TRUE(seats.Guest(2)->selected);
}

TEST_F(RoomCommandDispatcherTest, SelectSeenByTheHostMarksTheSelectingSeat) {
  window.room_template = 2;
  window.host = true;
  seats.ApplyTemplate(2);
  Seat(1, "b");
  auto select = Command("20", "b", "1");
  select.selectIndex = "6";
  dispatcher.Handle(select);
  // The host sees that b on seat 1 has chosen, not whom: the frame is on 1 and seat 6 stays plain.
  // The selector's own window does the reverse.
  EXPECT_TRUE(seats.Guest(1)->selected);
  EXPECT_FALSE(seats.Guest(6)->selected);
  dispatcher.Handle(Command("21", "b", "1"));
  EXPECT_FALSE(seats.Guest(1)->selected);

  // Bad indexes select nothing: no selection stored, no frame.
  for (const char* index : {"", "x", "9"}) {
    select.seatIndex = index;
    select.selectIndex = "6";
    dispatcher.Handle(select);
    select.seatIndex = "1";
    select.selectIndex = index;
    dispatcher.Handle(select);
    dispatcher.Handle(Command("21", "b", index));
  }
  for (const auto& seat : seats.guests()) {
    EXPECT_EQ(seat.selected_index, kNoSelection);
  }
}

TEST_F(RoomCommandDispatcherTest, PublishQueuesTheResultAndAnimatesOnlyForTwoValidSeats) {
  Seat(1, "b");
  Seat(6, "f");
  struct Case {
    const char* seat;
    const char* select;
    const char* in_love;
    size_t hearts;
    size_t matches;
  };
  // The heart needs two indexes that name seats; the match also needs inLove "1". So seats 1 and 6
  // with "0" give a heart but no match, and 1 with "9" gives neither.
  for (const Case c : {Case{"1", "6", "1", 1, 1}, Case{"1", "6", "0", 1, 0},
                       Case{"1", "", "1", 0, 0}, Case{"x", "6", "1", 0, 0},
                       Case{"1", "9", "1", 0, 0}, Case{"1", "x", "1", 0, 0}}) {
    window.hearts.clear();
    window.matches.clear();
    auto publish = Command("24", "b", c.seat);
    publish.selectIndex = c.select;
    publish.inLove = c.in_love;
    dispatcher.Handle(publish);
    // The result row is queued in all six cases, bad indexes included; only the animation depends
    // on the seats.
    EXPECT_EQ(QueuedKinds(queue),
              (std::vector<RuzeRazoMsgKind>{RuzeRazoMsgKind::kBlindDateResult}));
    EXPECT_EQ(window.hearts.size(), c.hearts) << c.seat << "/" << c.select;
    EXPECT_EQ(window.matches.size(), c.matches);
  }
  // Sent once more because the last row of the loop left both recorders empty, and back() needs an
  // element.
  auto publish = Command("24", "b", "1");
  publish.selectIndex = "6";
  publish.inLove = "1";
  dispatcher.Handle(publish);
  EXPECT_EQ(window.hearts.back(), (std::pair<int, int>{1, 6}));
  EXPECT_EQ(window.matches.back(), "nick-b+nick-f/http://pic/b+http://pic/f");
}

TEST_F(RoomCommandDispatcherTest, RoomInfoChangeKeepsTheTemplateUnlessItIsANewValidOne) {
  struct Case {
    const char* room_template;
    int after;
    bool refreshed;
  };
  // The order matters: "2" comes last because it changes the window's template, and the rows
  // before it are compared with 3. "3" is the current template, "0" and "7" are out of range, the
  // other two are no numbers.
  for (const Case c : {Case{"3", 3, false}, Case{"0", 3, false}, Case{"7", 3, false},
                       Case{"x", 3, false}, Case{"", 3, false}, Case{"2", 2, true}}) {
    window.fetches.clear();
    window.buttons.clear();
    auto change = Command("23", "h");
    change.roomName = "Title";
    change.tag = "Tag";
    change.template_ = c.room_template;
    dispatcher.Handle(change);
    // The window gets the template text as it came, even when the value is refused as a template.
    EXPECT_EQ(window.room_info, std::string("Title|Tag|") + c.room_template);
    EXPECT_EQ(window.room_template, c.after) << c.room_template;
    EXPECT_EQ(window.fetches.size(), c.refreshed ? 1u : 0u);
    EXPECT_EQ(window.buttons.size(), c.refreshed ? 1u : 0u);
  }
  EXPECT_EQ(window.template_changes, 1);
  EXPECT_EQ(window.buttons.back(), "h/2/23");
}

TEST_F(RoomCommandDispatcherTest, ClearingAWaitListShowsTheUnseatedUserOffSeat) {
  window.room_template = 4;
  wait_lists.ApplyTemplate(4);
  auto request = Command("01", "b");
  request.seatType = "1";
  dispatcher.Handle(request);
  auto clear = Command("25", "h");
  clear.seatType = "1";
  dispatcher.Handle(clear);
  EXPECT_FALSE(wait_lists.Contains("b"));
  // The local user was in no list; what counts is that he had no seat. Once he is on seat 0, the
  // same command leaves the counter at 1.
  EXPECT_EQ(window.off_seat_shown, 1);
  Seat(0, kMe);
  dispatcher.Handle(clear);
  EXPECT_EQ(window.off_seat_shown, 1);
}

}  // namespace
