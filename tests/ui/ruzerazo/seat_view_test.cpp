// The room window's seat widgets offscreen: they are made for the skin's "UiSeatView" tags,
// draw the seat board as room commands move users, name the host, mark a speaker for 2 s and
// an emoji for 4 s, open the menus the local user's rights allow, and hand clicks and menu
// choices to their callbacks with themselves in wParam.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "api/toast.h"
#include "app/app_dirs.h"
#include "login/context/app_context.h"
#include "platform/base/string_util.h"
#include "platform/ui/controls/label.h"
#include "platform/ui/controls/menu.h"
#include "ruzerazo/session/records/emotion_info.h"
#include "ruzerazo/session/ruzerazo_manager.h"
#include "ruzerazo/window/ruzerazo_form.h"
#include "ruzerazo/window/show_ruzerazo_form.h"
#include "ruzerazo/window/widgets/ui_seat_view.h"
#include "log_capture.h"
#include "scoped_service_env.h"
#include "scoped_temp_dir.h"
#include "test_audio_service.h"
#include "ui/image_view/image_view.h"
#include "ui/ui/shell_ui_test_support.h"
#include "ui/window/windows_manager.h"

namespace seat_view_test {

using shell_ui_test::RunUntil;
using Clock = std::chrono::steady_clock;

RuzeRazoForm* RoomWindow() {
  return dynamic_cast<RuzeRazoForm*>(
      nim_comp::WindowsManager::GetInstance()->GetWindow(RuzeRazoForm::kClassName, RuzeRazoForm::kClassName));
}

RoomInfo Room(int templet = 3) {
  RoomInfo room;
  room.room_id = "100009";
  room.room_no = "8009";
  room.room_title = "座位测试";
  room.templet = templet;
  room.chat_room_id = 5000000009;
  room.mixed = "1";
  return room;
}

RoomMember CompleteMember(const std::string& token) {
  RoomMember m;
  m.token = token;
  m.nickname = "nick-" + token;
  m.avatar = "http://pic/" + token;
  m.gender = "1";
  m.birthday = "2000-01-01";
  m.wek_no = "77";
  return m;
}

nim_ruzerazo::RuzeRazoNotification Command(const std::string& ext) {
  nim_ruzerazo::RuzeRazoNotification n;
  n.id_ = 312;
  n.ext_ = ext;
  return n;
}

std::wstring Text(ui::Box* box, const wchar_t* name) {
  auto* label = dynamic_cast<ui::Label*>(box->FindSubControl(name));
  return label ? label->GetText() : L"<none>";
}

bool Shown(ui::Box* box, const wchar_t* name) {
  ui::Control* control = box->FindSubControl(name);
  return control && control->IsOwnVisible();
}

class SeatViewTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    RegisterSeatViewControl();
    AccountInfo account;
    account.token = "my-token";
    account.nickname = "我";
    account.gender = "1";
    AppContext::GetInstance()->SetAccountInfo(account);
  }
  void SetUp() override {
    SetToastPresenter([](const std::wstring&, int) {});
    form_ = ShowRuzeRazoForm(false, Room());
    ASSERT_NE(form_, nullptr);
    form_->ArrangeNow();
    for (const char* token : {"tok-b", "my-token"}) RuzeRazoManager::GetInstance()->CacheMember(CompleteMember(token));
  }
  void TearDown() override {
    if (RoomWindow()) RoomWindow()->Close(10);
    EXPECT_TRUE(RunUntil([] { return RoomWindow() == nullptr; }));
    SetToastPresenter(nullptr);
  }
  UiSeatView* Seat(const std::wstring& name) { return dynamic_cast<UiSeatView*>(form_->FindControl(name)); }
  // The member's leave notification reaches the window, and the queue is drained.
  void MemberLeaves(const std::string& token) {
    nim_ruzerazo::RuzeRazoNotification out;
    out.id_ = 302;
    out.operator_id_ = token;
    form_->OnMemberOut(out);
    form_->DrainMessageQueue();
  }

  talvo_test::ScopedServiceEnv service_env_{"127.0.0.1:1", "/nonexistent.pem"};
  talvo_test::TestAudioServiceMaker voice_{talvo_test::VoiceAnswer::kSilent};
  RuzeRazoForm* form_ = nullptr;
};

TEST_F(SeatViewTest, TheSkinsSeatsDrawTheBoardAsCommandsMoveUsers) {
  UiSeatView* seat2 = Seat(L"seat_view_2");
  UiSeatView* seat5 = Seat(L"seat_view_5");
  ASSERT_NE(seat2, nullptr);
  ASSERT_NE(Seat(L"seat_view_master"), nullptr);
  ASSERT_NE(seat5, nullptr);

  form_->OnRoomCommand(Command(R"({"cmd":"07","token":"tok-b","seatIndex":"2"})"));
  ASSERT_TRUE(RunUntil([&] { return Text(seat2, L"speaker_name") == L"nick-tok-b"; }));
  EXPECT_TRUE(seat2->IsOccupied());
  // The avatar is downloading: the default face at the seat's size, round like an avatar, never
  // the empty-seat picture under his name nor an empty seat.
  const std::wstring face = GetModuleDir() + L"res/faces/default/default_64.png";
  EXPECT_EQ(seat2->seat_picture(), face);
  auto* picture = dynamic_cast<ImageView*>(seat2->FindSubControl(L"seat"));
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(picture->GetBkImage(), face);
  EXPECT_TRUE(picture->IsCircle());
  EXPECT_EQ(picture->image_width(), picture->GetFixedWidth());
  EXPECT_EQ(picture->image_width(), 64);
  EXPECT_FALSE(Shown(seat2, L"mask"));

  // The local user starts muted: his seat shows the mask.
  form_->OnRoomCommand(Command(R"({"cmd":"07","token":"my-token","seatIndex":"5"})"));
  ASSERT_TRUE(RunUntil([&] { return seat5->IsOccupied(); }));
  EXPECT_TRUE(Shown(seat5, L"mask"));
  // Locked by the host: the closed picture, no name, and the mask stays.
  form_->OnRoomCommand(Command(R"({"cmd":"10","token":"","seatIndex":"5"})"));
  ASSERT_TRUE(RunUntil([&] { return seat5->seat_picture() == L"audio_chat_room_shut_seat.png"; }));
  EXPECT_EQ(Text(seat5, L"speaker_name"), L"");
  // Taken off: the plain seat again.
  form_->OnRoomCommand(Command(R"({"cmd":"09","token":"tok-b","seatIndex":"2"})"));
  ASSERT_TRUE(RunUntil([&] { return seat2->seat_picture() == L"audio_chat_room_seat.png"; }));
  EXPECT_EQ(Text(seat2, L"speaker_name"), L"");

  // The plain room's last seat is the boss seat.
  UiSeatView* seat7 = Seat(L"seat_view_7");
  EXPECT_EQ(seat7->seat_picture(), L"icon_chating_boss_null.png");
  EXPECT_TRUE(Shown(seat7, L"ctrl_bg"));
}

TEST_F(SeatViewTest, TheHostSeatNamesItsHolderAndTheAvatarArrivesForHimOnly) {
  UiSeatView* host = Seat(L"seat_view_master");
  ASSERT_NE(host, nullptr);
  form_->RefreshSeatViews();
  ASSERT_TRUE(host->SetUser(CompleteMember("tok-b")));
  EXPECT_EQ(Text(host, L"speaker_name"), L"主持：nick-tok-b");
  EXPECT_TRUE(host->HasUserNumber(77));

  // An emoji picture and another user's avatar do not replace his avatar.
  host->OnHttpResourceReady(HttpResourceType(4), "tok-bUiSeatView", L"/tmp/emoji.png");
  host->OnHttpResourceReady(HttpResourceType(2), "tok-cUiSeatView", L"/tmp/other.png");
  host->OnHttpResourceReady(HttpResourceType(2), "tok-bUiSeatView", L"/tmp/avatar.png");
  ASSERT_TRUE(RunUntil([&] { return host->seat_picture() == L"/tmp/avatar.png"; }));
}

TEST_F(SeatViewTest, TheSpeakingMarkStaysTwoSecondsAfterTheLastCall) {
  UiSeatView* seat = Seat(L"seat_view_1");
  ASSERT_NE(seat, nullptr);
  form_->RefreshSeatViews();
  seat->ShowSpeaking();
  EXPECT_TRUE(Shown(seat, L"speak"));
  const auto first = Clock::now();
  ASSERT_TRUE(RunUntil([&] { return Clock::now() - first >= std::chrono::seconds(1); }));
  ASSERT_TRUE(Shown(seat, L"speak"));
  seat->ShowSpeaking();
  const auto last = Clock::now();
  ASSERT_TRUE(RunUntil([&] { return !Shown(seat, L"speak"); }, std::chrono::seconds(5)));
  const auto shown = Clock::now() - last;
  EXPECT_GE(shown, std::chrono::milliseconds(1900));
  EXPECT_LE(shown, std::chrono::milliseconds(3500));
  // Muting hides the mark at once.
  seat->ShowSpeaking();
  seat->SetMuted(true);
  EXPECT_FALSE(Shown(seat, L"speak"));
}

TEST_F(SeatViewTest, ASeatEmojiShowsFourSecondsASecondOneStartsThemAgain) {
  const std::filesystem::path folder = std::filesystem::path(nbase::WideToUTF8(GetModuleDir())) / "res/stickers/gif";
  std::filesystem::create_directories(folder);
  const std::filesystem::path sticker = folder / "seat_test_1.gif";
  std::ofstream(sticker) << "GIF89a";
  UiSeatView* seat = Seat(L"seat_view_3");
  ASSERT_NE(seat, nullptr);
  form_->RefreshSeatViews();
  EmotionInfo emoji;
  emoji.token = "tok-b";
  emoji.emotion_type = "1";
  emoji.emotion_id = "seat_test_1";
  seat->ShowEmoji(emoji);
  EXPECT_TRUE(Shown(seat, L"ctrl_emoji"));
  EXPECT_EQ(seat->emoji_picture(), nbase::UTF8ToWide(sticker.string()));
  const auto first = Clock::now();
  ASSERT_TRUE(RunUntil([&] { return Clock::now() - first >= std::chrono::seconds(2); }));
  ASSERT_TRUE(Shown(seat, L"ctrl_emoji"));
  seat->ShowEmoji(emoji);
  const auto second = Clock::now();
  ASSERT_TRUE(RunUntil([&] { return !Shown(seat, L"ctrl_emoji"); }, std::chrono::seconds(8)));
  EXPECT_GE(Clock::now() - second, std::chrono::milliseconds(3900));
  EXPECT_EQ(seat->emoji_picture(), L"");
  std::filesystem::remove(sticker);

  // No picture: an id naming a file outside the stickers, a missing file, another type.
  for (const auto& [type, id] : {std::pair{"1", "../seat_test_1"}, std::pair{"1", "missing"}, std::pair{"7", "1"}}) {
    emoji.emotion_type = type;
    emoji.emotion_id = id;
    seat->ShowEmoji(emoji);
    EXPECT_FALSE(Shown(seat, L"ctrl_emoji")) << id;
    EXPECT_EQ(seat->emoji_picture(), L"") << id;
  }

  // A remote picture comes only from the service's picture host; another is not even fetched.
  ScopedTempDir dir;
  talvo_test::LogCapture log(dir.path() + "/emoji.log");
  emoji.emotion_type = "0";
  const std::pair<const char*, bool> urls[] = {
      {"http://evil.example/x.gif", true},
      {"http://img.talvo.example@evil.example/x.gif", true},
      {"https://img.talvo.example/x.gif", false},
  };
  for (const auto& [url, foreign] : urls) {
    const int before = log.Count("off the service's picture host");
    emoji.emotion_url = url;
    seat->ShowEmoji(emoji);
    EXPECT_EQ(log.Count("off the service's picture host") - before, foreign ? 1 : 0) << url;
  }
}

TEST_F(SeatViewTest, MenusOpenByRightsAndHandTheirChoiceToTheCallbackWithTheSeat) {
  UiSeatView* seat = Seat(L"seat_view_4");
  UiSeatView* host = Seat(L"seat_view_master");
  ASSERT_NE(seat, nullptr);
  form_->RefreshSeatViews();
  std::wstring chosen;
  UiSeatView* chosen_seat = nullptr;
  UiSeatView* clicked = nullptr;
  std::wstring clicked_part;
  seat->SetCallbacks(
      [&](ui::EventArgs* args) {
        clicked = reinterpret_cast<UiSeatView*>(args->wParam);
        clicked_part = args->pSender ? args->pSender->GetName() : L"";
        return true;
      },
      [&](ui::EventArgs* args) {
        chosen = args->pSender->GetName();
        chosen_seat = reinterpret_cast<UiSeatView*>(args->wParam);
        return true;
      });
  seat->Activate();
  EXPECT_EQ(clicked, seat);
  EXPECT_EQ(clicked_part, L"seat") << "a click on the seat is the seat's, whatever part it lands on";

  // A member, nobody on the host seat: only "up_self_box".
  seat->OnSeatMenu(nullptr);
  ui::CMenuWnd* menu = seat->open_menu();
  ASSERT_NE(menu, nullptr);
  EXPECT_FALSE(menu->FindMenuItem(L"be_up_box")->IsOwnVisible());
  EXPECT_TRUE(menu->FindMenuItem(L"up_self_box")->IsOwnVisible());
  EXPECT_FALSE(menu->FindMenuItem(L"lock")->IsOwnVisible());
  EXPECT_FALSE(menu->FindMenuItem(L"mute")->IsOwnVisible());
  EXPECT_EQ(dynamic_cast<ui::Label*>(menu->FindControl(L"up_self_text"))->GetText(), L"自己上麦");
  // The menu is as tall as its one shown item (32), not its four.
  EXPECT_LT(menu->GetClientRect().GetHeight(), 64);
  menu->FindMenuItem(L"up_self_box")->Activate();
  EXPECT_EQ(chosen, L"up_self_box");
  EXPECT_EQ(chosen_seat, seat);
  EXPECT_TRUE(RunUntil([&] { return seat->open_menu() == nullptr; }));

  // An occupied guest seat opens nothing; the host seat opens nothing for a member.
  ASSERT_TRUE(seat->SetUser(CompleteMember("tok-b")));
  seat->OnSeatMenu(nullptr);
  EXPECT_EQ(seat->open_menu(), nullptr);
  EXPECT_TRUE(seat->last_menu_plan().skin.empty());
  host->OnSeatMenu(nullptr);
  EXPECT_EQ(host->open_menu(), nullptr);

  // The own user on the host seat: his menu offers to leave it.
  form_->OnRoomCommand(Command(R"({"cmd":"09","token":"tok-b","seatIndex":"4"})"));
  ASSERT_TRUE(host->SetUser(CompleteMember("my-token")));
  host->OnSeatMenu(nullptr);
  ASSERT_NE(host->open_menu(), nullptr);
  EXPECT_EQ(dynamic_cast<ui::Label*>(host->open_menu()->FindControl(L"text"))->GetText(), L"自己下麦");
  EXPECT_FALSE(host->open_menu()->FindMenuItem(L"hostset_box")->IsOwnVisible());
  host->open_menu()->Close();
  EXPECT_TRUE(RunUntil([&] { return host->open_menu() == nullptr; }));
}

TEST_F(SeatViewTest, RadioGuardLabelsAreFullWhileTheirSeatAndTheHostSeatAreTaken) {
  form_->Close(10);
  ASSERT_TRUE(RunUntil([] { return RoomWindow() == nullptr; }));
  form_ = ShowRuzeRazoForm(false, Room(4));
  ASSERT_NE(form_, nullptr);
  auto bk = [&](const wchar_t* label) {
    ui::Control* control = form_->FindControl(label);
    return control ? control->GetBkImage() : L"<none>";
  };
  form_->OnRoomCommand(Command(R"({"cmd":"07","token":"tok-b","seatIndex":"0"})"));
  ASSERT_TRUE(RunUntil([&] { return form_->seats().Guest(0)->IsOccupied(); }));
  // No host yet: every label empty.
  EXPECT_EQ(bk(L"gold_seat_name"), L"label_radio_gold_empty.png");
  EXPECT_EQ(bk(L"silver_seat_name"), L"label_radio_silver_empty.png");
  ASSERT_TRUE(Seat(L"seat_view_master")->SetUser(CompleteMember("my-token")));
  form_->RefreshSeatViews();
  EXPECT_EQ(bk(L"gold_seat_name"), L"label_radio_gold.png");
  EXPECT_EQ(bk(L"silver_seat_name"), L"label_radio_silver_empty.png");
  EXPECT_EQ(bk(L"bronze_seat_name"), L"label_radio_bronze_empty.png");
  EXPECT_EQ(bk(L"bronze_seat_name2"), L"label_radio_bronze_empty.png");
  // Taken off: empty again.
  form_->OnRoomCommand(Command(R"({"cmd":"09","token":"tok-b","seatIndex":"0"})"));
  ASSERT_TRUE(RunUntil([&] { return bk(L"gold_seat_name") == L"label_radio_gold_empty.png"; }));
}

TEST_F(SeatViewTest, TheHostTakesDownAMemberWhoLeftHisSeatIsClearedCachedOrNot) {
  form_->OnRoomCommand(Command(R"({"cmd":"07","token":"tok-b","seatIndex":"1"})"));
  ASSERT_TRUE(RunUntil([&] { return form_->seats().Guest(1)->IsOccupied(); }));
  // He is no longer in the member cache (his departure dropped him). The local user is the
  // host: he takes him down for everybody with "08" about him.
  ScopedTempDir dir;
  talvo_test::LogCapture log(dir.path() + "/app.log");
  ASSERT_TRUE(Seat(L"seat_view_master")->SetUser(CompleteMember("my-token")));
  RuzeRazoManager::GetInstance()->RemoveCachedMember("tok-b");
  form_->TakeDownLeavingMember("tok-b");
  EXPECT_FALSE(form_->seats().IsOnSeat("tok-b"));
  EXPECT_TRUE(RunUntil([&] { return log.Count("cmd::SpeakFinishedByHost") > 0; }));
  EXPECT_EQ(log.Count("cmd::SpeakFinished:"), 0);
  // The log masks the token; the command and the seat are his.
  EXPECT_GT(log.Count(R"({"cmd":"08","relationIndex":"1")"), 0);
  // The same through the room: his member-out notification, drained from the message queue.
  RuzeRazoManager::GetInstance()->CacheMember(CompleteMember("tok-c"));
  form_->OnRoomCommand(Command(R"({"cmd":"07","token":"tok-c","seatIndex":"3"})"));
  ASSERT_TRUE(RunUntil([&] { return form_->seats().IsOnSeat("tok-c"); }));
  RuzeRazoManager::GetInstance()->RemoveCachedMember("tok-c");
  MemberLeaves("tok-c");
  EXPECT_TRUE(RunUntil([&] { return !form_->seats().IsOnSeat("tok-c"); }));
  EXPECT_TRUE(RunUntil([&] { return log.Count(R"({"cmd":"08","relationIndex":"3")") > 0; }));
  EXPECT_EQ(log.Count("cmd::SpeakFinished:"), 0);
  ASSERT_TRUE(Seat(L"seat_view_master")->SetUser(CompleteMember("tok-h")));
  EXPECT_EQ(Seat(L"seat_view_1")->seat_picture(), L"audio_chat_room_seat.png");
  // The own leave and an empty account change nothing.
  form_->OnRoomCommand(Command(R"({"cmd":"07","token":"my-token","seatIndex":"2"})"));
  ASSERT_TRUE(RunUntil([&] { return form_->seats().IsOnSeat("my-token"); }));
  form_->TakeDownLeavingMember("my-token");
  form_->TakeDownLeavingMember("");
  EXPECT_TRUE(form_->seats().IsOnSeat("my-token"));
}

TEST_F(SeatViewTest, AMemberWhoLeftABlindDateSeatOfTheOtherSexLeavesItClosedToTheViewer) {
  form_->Close(10);
  ASSERT_TRUE(RunUntil([] { return RoomWindow() == nullptr; }));
  form_ = ShowRuzeRazoForm(false, Room(room_template::kBlindDate));
  ASSERT_NE(form_, nullptr);
  form_->ArrangeNow();
  // The local user is a man: a woman's seat emptied by her leave is closed to him.
  int female_seat = -1;
  for (int i = 1; i <= 8 && female_seat < 0; ++i) {
    if (form_->seats().Guest(i) && form_->seats().Guest(i)->kind == seat_kind::kFemale) female_seat = i;
  }
  ASSERT_GT(female_seat, 0);
  form_->OnRoomCommand(Command(R"({"cmd":"07","token":"tok-b","seatIndex":")" + std::to_string(female_seat) +
                               R"("})"));
  ASSERT_TRUE(RunUntil([&] { return form_->seats().IsOnSeat("tok-b"); }));
  MemberLeaves("tok-b");
  ASSERT_TRUE(RunUntil([&] { return !form_->seats().IsOnSeat("tok-b"); }));
  EXPECT_EQ(form_->seats().Guest(female_seat)->state, seat_state::kLocked);
}

}  // namespace
