// The room window's face: each template's background, seats, tabs and shown or hidden
// controls, a template changed mid-room, the header's texts, the collect button, and the looks
// of the own microphone and speak-request button.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "api/toast.h"
#include "login/context/app_context.h"
#include "login/context/ellipsize_text.h"
#include "log_capture.h"
#include "platform/base/string_util.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/controls/label.h"
#include "platform/ui/controls/option.h"
#include "platform/ui/controls/list_box.h"
#include "platform/ui/controls/rich_edit.h"
#include "platform/ui/controls/tab_box.h"
#include "ui/image_view/image_view.h"
#include "ruzerazo/session/ruzerazo_manager.h"
#include "ruzerazo/window/blind_date_round.h"
#include "ruzerazo/window/ruzerazo_form.h"
#include "ruzerazo/window/show_ruzerazo_form.h"
#include "scoped_service_env.h"
#include "scoped_temp_dir.h"
#include "test_audio_service.h"
#include "ruzerazo/session/room_window_link.h"
#include "ui/msgbox/msgbox.h"
#include "platform/ui/testing/ui_test_input.h"
#include "ui/quit_box/quit_box.h"
#include "ui/ui/shell_ui_test_support.h"
#include "ui/window/windows_manager.h"

namespace {

using shell_ui_test::FindNewestWindow;
using shell_ui_test::RunUntil;

// The room commands in these tests spell this token out as "my-token" inside their JSON, so the
// constant and those texts have to change together.
constexpr char kMyToken[] = "my-token";

// Class name and window id are the same string, so the lookup knows one room window at a time. It
// gives null once the window has gone, which is the condition the tests wait on after a close.
RuzeRazoForm* RoomWindow() {
  return dynamic_cast<RuzeRazoForm*>(
      nim_comp::WindowsManager::GetInstance()->GetWindow(RuzeRazoForm::kClassName, RuzeRazoForm::kClassName));
}

// Builds a room in which the local user is a plain member, because the owner's token differs from
// kMyToken. Tests alter single fields of the returned copy, such as the owner's token for a room
// of one's own or "mixed" for the other engine.
RoomInfo Room(int room_template) {
  RoomInfo room;
  room.room_id = "100009";
  room.room_no = "8009";
  room.room_title = "周末派对";
  room.room_tag = "娱乐";
  room.templet = room_template;
  room.chat_room_id = 5000000009;
  room.online_user_count = "21";
  room.total_income = "3456";
  room.mixed = "1";
  room.is_collect = "0";
  room.user_model.nickname = "派对主人";
  room.user_model.user_token = "owner-token";
  return room;
}

// The command is picked by "cmd" inside the JSON, and numbers travel there as strings, as in
// "seatIndex":"5" or "template":"3".
nim_ruzerazo::RuzeRazoNotification Command(const std::string& ext) {
  nim_ruzerazo::RuzeRazoNotification n;
  n.id_ = 312;
  n.ext_ = ext;
  return n;
}

struct TemplateLook {
  int room_template;
  const wchar_t* background;
  std::array<int, 8> kinds;  // the radio room's seats 4..7 are not looked at
  std::array<const wchar_t*, 3> tabs;  // nullptr: the option stays hidden
  // One flag may cover several controls: guard_controls stands for the seat name, the guard rank
  // button and the four gold, silver and bronze captions, and sections for both the section switch
  // and the section box.
  bool money, guard_controls, second_row, sections;
};

// The mid-room test picks a row as kLooks[room_template - 1], so template 3 has to stay at index
// 2. Keep the rows in template order without gaps.
const TemplateLook kLooks[] = {
    {1, L"bg_play.jpg", {4, 5, 5, 5, 5, 5, 5, 5}, {L"老板列表", L"大神列表", nullptr}, false, false, true, false},
    {2, L"bg_xiangqin.jpg", {6, 6, 7, 7, 6, 6, 7, 7}, {L"男神列表", L"女神列表", nullptr}, true, false, true, true},
    {3, L"bg_play.jpg", {0, 0, 0, 0, 0, 0, 0, 4}, {L"用户列表", nullptr, nullptr}, true, false, true, false},
    {4, L"bg_radio.jpg", {1, 2, 3, 3, 0, 0, 0, 4}, {L"黄金守护", L"白银守护", L"青铜守护"}, true, true, false, false},
};

// Every test starts with an open window of template 3 and a local user who is not its owner. Tests
// that need another template or owner close that window, wait until it is gone and open their own;
// OpenWith then plays the arrival of the session's room record.
class RoomLayoutTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    AccountInfo account;
    account.token = kMyToken;
    account.nickname = "我";
    account.gender = "1";
    AppContext::GetInstance()->SetAccountInfo(account);
  }
  // The presenter's lambda captures the fixture, so it must not outlive it; TearDown takes it out
  // again.
  void SetUp() override {
    SetToastPresenter([this](const std::wstring& text, int) { toasts_.push_back(text); });
    form_ = ShowRuzeRazoForm(false, Room(3));
    ASSERT_NE(form_, nullptr);
  }
  // The window is looked up anew instead of through form_, because some tests end with the window
  // already closed and form_ then points at nothing usable. Close(10) goes through without the
  // quit question that a plain Close() brings up.
  void TearDown() override {
    if (RoomWindow()) RoomWindow()->Close(10);
    EXPECT_TRUE(RunUntil([] { return RoomWindow() == nullptr; }));
    // The newest box is searched again after each destroy, since the pointer just used is dead.
    // Boxes left open would otherwise be found by the next test's FindNewestWindow.
    for (auto* box = FindNewestWindow<MsgBox>(); box; box = FindNewestWindow<MsgBox>()) box->DestroyWindow();
    SetToastPresenter(nullptr);
  }
  // The session's room record becomes `room` and the window fills its header from it.
  void OpenWith(const RoomInfo& room) {
    RuzeRazoManager::GetInstance()->SetRoomInfo(room);
    form_->OnRuzeRazoOpened();
    // The wait is over when the window's own record has the new number and the header has a text.
    // A record with the number already shown passes at once, so a test that must see a second
    // record arrive gives it another room number.
    ASSERT_TRUE(RunUntil([&] { return form_->room_info().room_no == room.room_no && Text(L"room_id") != L""; }));
    form_->ArrangeNow();
  }
  // Null means either that no control has the name or that it is of another kind. Label is the
  // default because the buttons and options are read through it too, as with btn_collect and
  // opt_wait_1.
  template <typename T = ui::Label>
  T* Find(const wchar_t* name) {
    return dynamic_cast<T*>(form_->FindControl(name));
  }
  std::wstring Text(const wchar_t* name) {
    auto* label = Find(name);
    return label ? label->GetText() : L"<none>";
  }
  // An unknown name counts as hidden, so a check that something is not shown cannot tell the two
  // apart. That the skin has these controls at all is proved by the skin test at the end.
  bool Shown(const wchar_t* name) {
    ui::Control* control = form_->FindControl(name);
    return control && control->IsVisible();
  }
  // The radio room leaves seats 4..7 as they were: `look` holds the kinds for the others.
  void ExpectLook(const TemplateLook& look) {
    SCOPED_TRACE("template " + std::to_string(look.room_template));
    auto* container = Find<ui::Box>(L"box_container");
    ASSERT_NE(container, nullptr);
    EXPECT_EQ(container->GetBkImage(), look.background);
    const int changed = look.room_template == 4 ? 4 : 8;
    for (int seat = 0; seat < changed; ++seat) EXPECT_EQ(form_->seats().Guest(seat)->kind, look.kinds[seat]) << seat;
    const wchar_t* options[] = {L"opt_wait_1", L"opt_wait_2", L"opt_wait_3"};
    for (int list = 0; list < 3; ++list) {
      EXPECT_EQ(Shown(options[list]), look.tabs[list] != nullptr) << list;
      // The text is compared only for a tab that should show. A hidden tab may still carry a
      // title, as the third one does in template 1.
      if (look.tabs[list]) EXPECT_EQ(Text(options[list]), look.tabs[list]) << list;
    }
    EXPECT_EQ(Shown(L"money"), look.money);
    EXPECT_EQ(Shown(L"seat_name"), look.guard_controls);
    EXPECT_EQ(Shown(L"btn_guard_rank"), look.guard_controls);
    for (const wchar_t* caption : {L"gold_seat_name", L"silver_seat_name", L"bronze_seat_name", L"bronze_seat_name2"}) {
      EXPECT_EQ(Shown(caption), look.guard_controls) << caption;
    }
    EXPECT_EQ(Shown(L"hb_second_seat"), look.second_row);
    EXPECT_EQ(Shown(L"box_switch_section"), look.sections);
    EXPECT_EQ(Shown(L"box_section"), look.sections);
  }

  // Nothing answers at this address, so requests take their failure path without a real service.
  // As a member it is built before SetUp opens the window and destroyed after TearDown has closed
  // it.
  talvo_test::ScopedServiceEnv service_env_{"127.0.0.1:1", "/nonexistent.pem"};
  // Supplies the engine the window talks to. Tests read what the window asked of it through
  // calls() and decide with set_hooking whether it reports that it captures a player.
  talvo_test::TestAudioServiceMaker voice_{talvo_test::VoiceAnswer::kSilent};
  // Not owned: the window goes by closing, never by delete. The pointer has to be replaced
  // whenever a test closes the window and opens another.
  RuzeRazoForm* form_ = nullptr;
  std::vector<std::wstring> toasts_;
};

TEST_F(RoomLayoutTest, EachTemplateLaysOutBackgroundSeatsTabsAndControls) {
  for (const TemplateLook& look : kLooks) {
    // Each template gets a fresh window, so no control can look right merely because an earlier
    // template left it so. The wait that follows keeps the old window from being found under the
    // name the new one uses.
    form_->Close(10);
    ASSERT_TRUE(RunUntil([] { return RoomWindow() == nullptr; }));
    form_ = ShowRuzeRazoForm(false, Room(look.room_template));
    ASSERT_NE(form_, nullptr);
    OpenWith(Room(look.room_template));
    EXPECT_EQ(form_->room_template(), look.room_template);
    ExpectLook(look);
    // The dispatch-order room's third list is titled but left as it is.
    if (look.room_template == 1) EXPECT_EQ(Text(L"opt_wait_3"), L"试音记录");
    // The charm rank is not offered in the dispatch-order room (its page is not shown yet).
    EXPECT_EQ(form_->FindControl(L"total_rank")->IsOwnVisible(), look.room_template != 1);
    EXPECT_TRUE(Find<ui::Option>(L"opt_wait_1")->IsSelected());
  }
}

TEST_F(RoomLayoutTest, AnotherTemplateMidRoomReappliesEveryTemplateControl) {
  OpenWith(Room(4));
  // The radio room, then the plain room, the dispatch-order room and the blind-date room.
  for (int room_template : {3, 1, 2, 4, 3}) {
    const std::string ext = R"({"cmd":"23","roomName":"周末派对","tag":"娱乐","template":")" +
                            std::to_string(room_template) + R"("})";
    form_->OnRoomCommand(Command(ext));
    // The command takes effect later, from the message loop, so the look is compared only once the
    // window reports the new template.
    ASSERT_TRUE(RunUntil([&] { return form_->room_template() == room_template; }));
    ExpectLook(kLooks[room_template - 1]);
  }
  // A template the window cannot lay out keeps the one it has.
  form_->OnRoomCommand(Command(R"({"cmd":"23","roomName":"周末派对","tag":"娱乐","template":"9"})"));
  // Nothing is expected to change, so there is no condition to wait for. Running the pending work
  // first gives a wrong change the chance to appear before the checks.
  shell_ui_test::Flush();
  EXPECT_EQ(form_->room_template(), 3);
  EXPECT_EQ(Find<ui::Box>(L"box_container")->GetBkImage(), L"bg_play.jpg");
}

// A blind-date window opens in the prepare section: its bar looks as after a round's reset,
// before any section command or room state redraws it.
TEST_F(RoomLayoutTest, ABlindDateWindowsSectionBarOpensWithThePrepareLook) {
  // SetUp opened a template 3 window, which has no section bar on show, so a blind-date window
  // takes its place.
  form_->Close(10);
  ASSERT_TRUE(RunUntil([] { return RoomWindow() == nullptr; }));
  form_ = ShowRuzeRazoForm(false, Room(2));
  ASSERT_NE(form_, nullptr);
  OpenWith(Room(2));
  const auto prepare = blind_date::SectionBarFor(0);
  ASSERT_TRUE(prepare);
  // The table points into *prepare, so prepare has to live as long as the table and the lambda
  // that walks it.
  const std::pair<const wchar_t*, const blind_date::SectionLabel*> labels[] = {
      {L"lb_section_first", &prepare->first}, {L"lb_section_second", &prepare->second},
      {L"lb_section_third", &prepare->third}};
  // Used twice with the same expectations; `when` tells in a failure whether the opening look or
  // the look after a round was wrong.
  auto expect_prepare_look = [&](const char* when) {
    for (const auto& [name, look] : labels) {
      ui::Label* label = Find(name);
      ASSERT_NE(label, nullptr) << name;
      EXPECT_EQ(label->GetText(), look->text) << when << " " << nbase::WideToUTF8(name);
      EXPECT_EQ(label->GetStateTextColor(ui::kControlStateNormal), look->color) << when << " " << nbase::WideToUTF8(name);
    }
  };
  expect_prepare_look("opened");
  // Moves the bar away from the prepare look first. Without waiting for the changed colour, the
  // second comparison could pass on a bar that was never redrawn.
  form_->OnRoomCommand(Command(R"({"cmd":"19"})"));
  ASSERT_TRUE(RunUntil([&] { return Find(L"lb_section_second")->GetStateTextColor(ui::kControlStateNormal) == L"pink_gender"; }));
  form_->OnRoomCommand(Command(R"({"cmd":"18"})"));
  ASSERT_TRUE(RunUntil([&] { return form_->seats().section() == 0; }));
  expect_prepare_look("after a round");
}

// The cases include values that are not clean numbers. "2abc" colours the id as "2" does, an empty
// "mixed" as "1" does, and for the collect state both "" and "x" read as not collected.
TEST_F(RoomLayoutTest, TheHeaderShowsNumberCountOwnerPopularityAndCollectState) {
  struct Case {
    std::string mixed, is_collect, nickname;
    const wchar_t* id_colour;
    const wchar_t* collect;
  } cases[] = {
      {"1", "0", "派对主人", L"color_dashang", L"收藏"},
      {"2", "1", "派对主人", L"white", L"取消收藏"},
      {"", "", "一个非常非常非常非常非常长的房主昵称还在继续", L"color_dashang", L"收藏"},
      {"2abc", "x", "短", L"white", L"收藏"},
  };
  int room_no = 9000;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mixed + "/" + c.is_collect);
    RoomInfo room = Room(3);
    // A number of its own for each case, 9001 for the first, keeps OpenWith from being satisfied
    // by the header of the case before.
    room.room_no = std::to_string(++room_no);
    room.mixed = c.mixed;
    room.is_collect = c.is_collect;
    room.user_model.nickname = c.nickname;
    OpenWith(room);
    EXPECT_EQ(Text(L"room_id"), L"ID：" + nbase::UTF8ToWide(room.room_no));
    EXPECT_EQ(Find(L"room_id")->GetStateTextColor(ui::kControlStateNormal), c.id_colour);
    EXPECT_EQ(Text(L"online_count"), L"在线：21");
    EXPECT_EQ(Text(L"money"), L"总人气: 3456");
    EXPECT_EQ(Text(L"btn_collect"), c.collect);
    const std::wstring owner = L"房主：" + nbase::UTF8ToWide(c.nickname);
    // The third nickname has 22 characters, 25 with the prefix, so it goes over the limit of 18;
    // the other two fit and stay whole. The expected text comes from the same helper, so the
    // literal check at the end of the test pins down the actual cut.
    EXPECT_EQ(Text(L"lb_owner_name"), EllipsizeText(owner, 18));
    EXPECT_LE(Text(L"lb_owner_name").size(), owner.size());
    EXPECT_EQ(Text(L"room_title"), L"周末派对");
    EXPECT_EQ(Text(L"room_tag"), L"娱乐");
    // Off the seats the button carries "lineup"; the looks of a seated and a queued user replace
    // it with "micdown" and "linedown".
    EXPECT_EQ(Find<ui::Button>(L"speak_request")->GetUTF8DataID(), "lineup");
    // Not the owner: no room switch button.
    EXPECT_FALSE(Shown(L"btn_switch_room"));
  }
  // A long name is cut, so the prefix and the cut name fit in 18 characters.
  RoomInfo room = Room(3);
  room.user_model.nickname = std::string(40, 'n');
  room.room_no = "9100";
  OpenWith(room);
  // The prefix takes 3 of the 18 characters and the name 15. The three dots come on top of the
  // limit, so the whole text has 21.
  EXPECT_EQ(Text(L"lb_owner_name"), L"房主：" + std::wstring(15, L'n') + L"...");
}

TEST_F(RoomLayoutTest, CollectIsOneRequestAtATimeAndAFailureKeepsTheState) {
  // Declared before the log so that it is destroyed after it: the folder must still exist while
  // the capture has its file there.
  ScopedTempDir dir;
  talvo_test::LogCapture log(dir.path() + "room.log");
  OpenWith(Room(3));
  // No service answers: the request fails; the clicks while it runs are ignored.
  form_->RequestCollectRoom();
  form_->RequestCollectRoom();
  form_->RequestCollectRoom();
  // Waits for the logged answer and for the toast, because the state may be compared only after
  // the failure has been dealt with completely.
  ASSERT_TRUE(RunUntil([&] { return log.Count("CollectRoom ---- ret") >= 1 && !toasts_.empty(); }));
  shell_ui_test::Flush();
  EXPECT_EQ(log.Count("CollectRoom ---- ret"), 1);
  EXPECT_EQ(Text(L"btn_collect"), L"收藏");
  EXPECT_EQ(form_->room_info().is_collect, "0");
  // Once answered, the next click sends again.
  form_->RequestCollectRoom();
  EXPECT_TRUE(RunUntil([&] { return log.Count("CollectRoom ---- ret") == 2; }));
  EXPECT_EQ(Text(L"btn_collect"), L"收藏");
}

TEST_F(RoomLayoutTest, TheOwnMicrophoneLooksDriveTheButtons) {
  OpenWith(Room(3));
  auto* mute = Find<ui::Button>(L"btn_mute_local");
  auto* aux = Find<ui::Button>(L"btn_enable_aux");
  auto* request = Find<ui::Button>(L"speak_request");
  ASSERT_TRUE(mute && aux && request);
  // Before any look is applied the user has no microphone, so both buttons start disabled. This
  // makes the enabled state in the steps below a real change.
  EXPECT_FALSE(mute->IsEnabled());
  EXPECT_FALSE(aux->IsEnabled());
  // A step is a look and what it must leave behind. The mute button names what a click would do,
  // so a muted user reads "取消静音" and a speaking one "静音".
  struct Step {
    void (RuzeRazoForm::*look)();
    bool enabled;
    const wchar_t* mute_text;
    const wchar_t* request_text;
    const char* request_data;
  } steps[] = {
      {&RuzeRazoForm::ShowSelfMuted, true, L"取消静音", L"下麦", "micdown"},
      {&RuzeRazoForm::ShowSelfSpeaking, true, L"静音", L"下麦", "micdown"},
      {&RuzeRazoForm::ShowSelfQueued, true, L"静音", L"取消排队", "linedown"},
  };
  for (const Step& step : steps) {
    // Through std::invoke: GCC 12's dynamic-type check of `(form_->*step.look)()` reads a wrong
    // address for the fixture and stops the sanitizer build with a false report.
    std::invoke(step.look, form_);
    EXPECT_EQ(mute->IsEnabled(), step.enabled);
    EXPECT_EQ(aux->IsEnabled(), step.enabled);
    EXPECT_EQ(mute->GetText(), step.mute_text);
    EXPECT_EQ(aux->GetText(), L"开启混音");
    EXPECT_EQ(request->GetText(), step.request_text);
    EXPECT_EQ(request->GetUTF8DataID(), step.request_data);
  }
  // On no seat the toggle still flips the microphone's button.
  form_->ToggleLocalMute();
  EXPECT_EQ(mute->GetText(), L"取消静音");
  EXPECT_EQ(form_->GetOwnSeatIndexText(), "-1");
  EXPECT_EQ(form_->GetRequestSeatType(), 0);
}

// The own-seat looks set the mixing button's text from the engine: "停止混音" while it captures
// a player (a look after a mute or a room state keeps it so), "开启混音" otherwise, and always in
// a room whose engine captures no music (Agora, "mixed" 2).
TEST_F(RoomLayoutTest, TheOwnSeatLooksSetTheMixingButtonAsTheEngineCaptures) {
  auto* aux = Find<ui::Button>(L"btn_enable_aux");
  ASSERT_NE(aux, nullptr);
  RoomInfo agora = Room(3);
  agora.mixed = "2";
  // Another number than the cases before it, so that OpenWith waits for this record instead of
  // passing on the one already shown.
  agora.room_no = "8010";
  const struct {
    const char* name;
    RoomInfo room;
    bool hooking;
    const wchar_t* text;
  } cases[] = {
      {"Zego, capturing", Room(3), true, L"停止混音"},
      {"Zego, not capturing", Room(3), false, L"开启混音"},
      {"Agora, an engine saying it captures", agora, true, L"开启混音"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    OpenWith(c.room);
    // The button's text depends on what the engine reports, so the cases mean something only when
    // the session really has an engine.
    ASSERT_NE(RuzeRazoManager::GetInstance()->GetAudioService(), nullptr);
    voice_.set_hooking(c.hooking);
    for (void (RuzeRazoForm::*look)() :
         {&RuzeRazoForm::ShowSelfMuted, &RuzeRazoForm::ShowSelfSpeaking, &RuzeRazoForm::ShowSelfOffSeat}) {
      // Blanked before each look, so the look has to write the text itself; the text from the look
      // before would otherwise pass the check.
      aux->SetText(L"");
      std::invoke(look, form_);
      EXPECT_EQ(aux->GetText(), c.text);
    }
    // Seated by a room command: its look too.
    aux->SetText(L"");
    form_->OnRoomCommand(Command(R"({"cmd":"07","token":"my-token","seatIndex":"5"})"));
    ASSERT_TRUE(RunUntil([&] { return aux->GetText() == c.text; })) << nbase::WideToUTF8(aux->GetText());
    // Takes the user off seat 5 again, so the next case starts off the seats and its "07" seats
    // him anew.
    form_->OnRoomCommand(Command(R"({"cmd":"09","token":"my-token","seatIndex":"5"})"));
    ASSERT_TRUE(RunUntil([&] { return !form_->seats().IsOnSeat(kMyToken); }));
  }
  voice_.set_hooking(false);
}

TEST_F(RoomLayoutTest, ASeatMutedByTheHostRefusesTheToggleAndTheSeatNamesTheLeaveCommand) {
  OpenWith(Room(3));
  RoomMember me;
  me.token = kMyToken;
  me.nickname = "我";
  // The seat command carries a token and a seat only, so the member's record has to be in the
  // cache before it comes.
  RuzeRazoManager::GetInstance()->CacheMember(me);
  form_->OnRoomCommand(Command(R"({"cmd":"07","token":"my-token","seatIndex":"5"})"));
  ASSERT_TRUE(RunUntil([&] { return form_->seats().IsOnSeat(kMyToken); }));
  EXPECT_EQ(form_->GetOwnSeatIndexText(), "5");
  auto* mute = Find<ui::Button>(L"btn_mute_local");
  EXPECT_TRUE(mute->IsEnabled());
  // A user just seated starts muted: the button is usable and offers to unmute.
  EXPECT_EQ(mute->GetText(), L"取消静音");
  form_->OnRoomCommand(Command(R"({"cmd":"05","token":"my-token","seatIndex":"5"})"));
  ASSERT_TRUE(RunUntil([&] { return form_->seats().Guest(5)->host_muted; }));
  // Speaking again, the user tries to mute himself: the host's mute is the seat's, and the
  // toggle is refused with the box; neither the button nor the seat changes.
  form_->ShowSelfSpeaking();
  ASSERT_EQ(mute->GetText(), L"静音");
  const bool self_muted = form_->seats().Guest(5)->self_muted;
  form_->ToggleLocalMute();
  ASSERT_TRUE(RunUntil([] { return FindNewestWindow<MsgBox>() != nullptr; }));
  auto* content = dynamic_cast<ui::RichEdit*>(FindNewestWindow<MsgBox>()->FindControl(L"content"));
  ASSERT_NE(content, nullptr);
  EXPECT_EQ(content->GetText(), L"此位子已禁音");
  EXPECT_EQ(mute->GetText(), L"静音");
  EXPECT_EQ(form_->seats().Guest(5)->self_muted, self_muted);
}

TEST_F(RoomLayoutTest, TheDispatchOrderRoomOffersAnOrderToAMemberAndTheLoadingCoverStaysOffTheHeader) {
  OpenWith(Room(1));
  auto* request = Find<ui::Button>(L"speak_request");
  // The text differs from the other rooms while the data stays "lineup". The seat type asked for
  // differs too: 4 here, against 0 in the template 3 room.
  EXPECT_EQ(request->GetText(), L"点单");
  EXPECT_EQ(request->GetUTF8DataID(), "lineup");
  EXPECT_TRUE(RunUntil([&] { return Shown(L"speak_request_god"); }));
  EXPECT_EQ(form_->GetRequestSeatType(), 4);
  // The cover lies over the room below the header: the close button is still reachable.
  ui::Control* cover = form_->FindControl(L"box_loading");
  ui::Control* close = form_->FindControl(L"closebtn");
  ASSERT_TRUE(cover && close);
  EXPECT_TRUE(cover->IsVisible());
  // Window coordinates grow downwards, so the button's bottom edge at or above the cover's top
  // edge means that they do not overlap.
  EXPECT_LE(close->GetPos().bottom, cover->GetPos().top);
}

TEST_F(RoomLayoutTest, TheQuitBoxOffersTheOwnerAloneToCloseTheRoom) {
  for (const bool owner : {false, true}) {
    SCOPED_TRACE(owner ? "owner" : "member");
    RoomInfo room = Room(3);
    room.user_model.user_token = owner ? kMyToken : "owner-token";
    form_->Close(10);
    ASSERT_TRUE(RunUntil([] { return RoomWindow() == nullptr; }));
    form_ = ShowRuzeRazoForm(false, room);
    ASSERT_NE(form_, nullptr);
    // Before the header came: the own token is known from the start, so no seat is "master".
    EXPECT_EQ(form_->GetOwnSeatIndexText(), "-1");
    // Without an argument the window asks first through the quit box and stays open, whereas
    // Close(10) goes through unasked.
    form_->Close();
    ASSERT_TRUE(RunUntil([] { return FindNewestWindow<QuitBox>() != nullptr; }));
    QuitBox* box = FindNewestWindow<QuitBox>();
    ui::Control* exit = box->FindControl(L"exit");
    ASSERT_NE(exit, nullptr);
    EXPECT_EQ(exit->IsVisible(), owner);
    EXPECT_TRUE(box->FindControl(L"leave")->IsVisible());
    // TearDown clears message boxes but not quit boxes, so the test removes its own and waits, or
    // the next round would find the old one.
    box->DestroyWindow();
    ASSERT_TRUE(RunUntil([] { return FindNewestWindow<QuitBox>() == nullptr; }));
  }
}

TEST_F(RoomLayoutTest, WhileLeavingTheLooksLeaveTheEngineAlone) {
  OpenWith(Room(3));
  form_->ShowSelfMuted();
  // The mute reaches the engine with a delay. Counting before it arrived would make this late call
  // look like one made while leaving.
  ASSERT_TRUE(RunUntil([&] { return !voice_.calls().empty() && voice_.calls().back() == "Mute:1"; }));
  const size_t before = voice_.calls().size();
  // This flag is not part of the fixture, so it has to be put back at the end of the test or later
  // tests would start with it set.
  SetInRoomFlag(true);
  form_->EnsureLeave();
  ASSERT_TRUE(form_->leaving());
  form_->ShowSelfMuted();
  form_->ShowSelfSpeaking();
  form_->ShowSelfOffSeat();
  form_->ToggleLocalMute();
  EXPECT_EQ(voice_.calls().size(), before);
  // The controls still follow.
  EXPECT_EQ(Text(L"speak_request"), L"上麦");
  // No service answers: the leave goes on and the window closes anyway.
  EXPECT_TRUE(RunUntil([] { return RoomWindow() == nullptr; }));
  SetInRoomFlag(false);
}

TEST_F(RoomLayoutTest, AForcedCloseTellsItsTextWithOneButtonThenTheWindowGoes) {
  form_->OnRoomForceClosed(L"房间已被管理员关闭");
  ASSERT_TRUE(RunUntil([] { return FindNewestWindow<MsgBox>() != nullptr; }));
  MsgBox* box = FindNewestWindow<MsgBox>();
  auto* content = dynamic_cast<ui::RichEdit*>(box->FindControl(L"content"));
  ASSERT_NE(content, nullptr);
  EXPECT_EQ(content->GetText(), L"房间已被管理员关闭");
  ui::Control* no = box->FindControl(L"btn_no");
  // Both a box without a second button and one that hides it are accepted.
  EXPECT_TRUE(no == nullptr || !no->IsVisible());
  // The window has to stay until the user confirms; only the click on "btn_yes" lets it go.
  EXPECT_NE(RoomWindow(), nullptr);
  ui::testing::ClickControl(box->FindControl(L"btn_yes"));
  EXPECT_TRUE(RunUntil([] { return RoomWindow() == nullptr; }));
}

// Every control the window keeps, of the kind its code needs; the seat widgets are made by
// the window itself and are looked for by name only once their tag is served.
TEST_F(RoomLayoutTest, TheSkinHoldsEveryControlTheWindowLooksUp) {
  using Check = bool (*)(ui::Control*);
  const Check box = [](ui::Control* c) { return dynamic_cast<ui::Box*>(c) != nullptr; };
  const Check label = [](ui::Control* c) { return dynamic_cast<ui::Label*>(c) != nullptr; };
  const Check button = [](ui::Control* c) { return dynamic_cast<ui::Button*>(c) != nullptr; };
  const Check option = [](ui::Control* c) { return dynamic_cast<ui::Option*>(c) != nullptr; };
  const Check list = [](ui::Control* c) { return dynamic_cast<ui::ListBox*>(c) != nullptr; };
  const Check tabs = [](ui::Control* c) { return dynamic_cast<ui::TabBox*>(c) != nullptr; };
  const Check edit = [](ui::Control* c) { return dynamic_cast<ui::RichEdit*>(c) != nullptr; };
  const Check image = [](ui::Control* c) { return dynamic_cast<ImageView*>(c) != nullptr; };
  // For a control of which only the presence matters and not the kind.
  const Check any = [](ui::Control* c) { return c != nullptr; };
  const std::vector<std::pair<const wchar_t*, Check>> controls = {
      {L"box_container", box}, {L"box_loading", box}, {L"btn_collect", button}, {L"btn_enable_aux", button},
      {L"btn_owner_head", image}, {L"btn_switch_room", button}, {L"lb_owner_name", label}, {L"money", label},
      {L"toolbarline", any}, {L"toolbar", box}, {L"seat_name", label}, {L"btn_face", option},
      {L"btn_reward", button}, {L"gold_seat_name", label}, {L"silver_seat_name", label},
      {L"bronze_seat_name2", label}, {L"bronze_seat_name", label}, {L"input_edit", edit},
      {L"room_title", label}, {L"room_tag", label}, {L"room_id", label}, {L"online_count", label},
      {L"box_switch_section", box}, {L"box_section", box}, {L"red_packet_box", box}, {L"hb_second_seat", box},
      {L"box_dispatch_order", box}, {L"order_detail_box", box}, {L"btn_dispatch_order", button},
      {L"btn_continue_dispatch", button}, {L"order_time", label}, {L"push_god_num", label}, {L"category", label},
      {L"gender", label}, {L"remark", label}, {L"god", label}, {L"price", label}, {L"send_time", label},
      {L"lb_next_time", label}, {L"btn_mute_local", button}, {L"btn_guard_rank", button},
      {L"btn_clear_list", button}, {L"btn_clear_list1", button}, {L"btn_clear_list2", button},
      {L"speak_request", button}, {L"speak_request_god", button}, {L"wait_list", list}, {L"wait_list1", list},
      {L"wait_list2", list}, {L"btn_request_tip", label}, {L"btn_request_tip1", label},
      {L"btn_request_tip2", label}, {L"list_tab", tabs}, {L"list_tab_msg", tabs}, {L"list_tab2", tabs},
      {L"weekly_rank", option}, {L"msg_list_all", list}, {L"msg_list_reward", list}, {L"msg_list_jinchu", list},
      {L"msg_list_chat", list}, {L"online_list", list}, {L"week_list", list}, {L"total_list", list},
      {L"tip_new_msg_all", button}, {L"tip_new_msg_reward", button}, {L"tip_new_msg_jinchu", button},
      {L"tip_new_msg_chat", button}, {L"start_time", label}, {L"lb_section_first", label},
      {L"lb_section_second", label}, {L"lb_section_third", label}, {L"lb_select_timer", label},
      {L"btn_start", button}, {L"giftview", box}, {L"heartbeat", box}, {L"opt_wait_1", option},
      {L"opt_wait_2", option}, {L"opt_wait_3", option}, {L"tb_wait_list", tabs}, {L"option_dashang", option},
      {L"total_rank", option}, {L"option_chat", option}, {L"option_online", option}, {L"all_msg", option},
      {L"reward_msg", option}, {L"jinchu_msg", option}, {L"chat_msg", option}, {L"btn_top", button},
      {L"btn_not_top", button}, {L"send", button}, {L"menu_button", button}, {L"btn_reset", button},
      {L"enter_state", label}, {L"closebtn", button}, {L"minbtn", button},
  };
  // EXPECT and not ASSERT, so one run names all the controls that fail.
  for (const auto& [name, check] : controls) EXPECT_TRUE(check(form_->FindControl(name))) << nbase::WideToUTF8(name);
  // The window is as large as its three columns need.
  const ui::UiRect rect = form_->GetClientRect();
  EXPECT_GE(rect.right - rect.left, 1040);
  EXPECT_GE(rect.bottom - rect.top, 680);
}

}  // namespace
