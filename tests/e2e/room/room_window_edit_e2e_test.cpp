// Making and editing a room in the real program, beside room_peer clients: a user without a
// room creates one from the templates the service offers him (a closed one disabled, 声优
// last and refused by the service, the name cut to 20 Chinese characters), other accounts'
// offers and a failed offer; the owner edits his room's notice and password (the button's
// rule, the members hear 412 and 503, the password shown again when he reopens his room, a
// refused notice keeps the window), an admin only the password (the owner's newer notice
// survives); a password set through the API asks the program's user for it. No room password
// reaches a file the program or the service wrote.
#include <string>
#include <vector>

#include "e2e/room/room_window_e2e_support.h"
#include "e2e/room/secret_files.h"

namespace room_window_edit_e2e_test {

using namespace room_window_e2e;
using secret_files::FilesWithWord;

constexpr char kCreate[] = "AudioRuzeRazoListForm";
constexpr char kEdit[] = "EditRuzeRazo";
constexpr char kPasswordWindow[] = "HousePwdSet";
constexpr char kTemplatesPath[] = "/v1/ruzerazo/config";
constexpr char kNoticePath[] = "/v1/ruzerazo/update/notice";
constexpr int kRoomTip = 412;
constexpr int kPasswordChanged = 503;
// The radio room 晚安电台 (first hot row): 13800000008 owns it, the demo user is its admin.
constexpr char kRadioRoomId[] = "100004";
constexpr char kRadioOwner[] = "13800000008";
constexpr char kRadioTitle[] = "晚安电台";
constexpr int kRadioHotRow = 0;

class RoomWindowEditE2eTest : public RoomWindowE2eTest {
 protected:
  void TearDown() override {
    service_->Ctl({"fail-path", kTemplatesPath, "0"});
    service_->Ctl({"fail-path", kNoticePath, "0"});
    RoomWindowE2eTest::TearDown();
  }
  void LogInAs(const std::string& mobile) {
    StartAtLoginWindow();
    ASSERT_TRUE(PasswordLogin(mobile));
    ASSERT_TRUE(InLobby()) << talvo_.launcher().Output();
  }
  // The create window's options as "text:enabled", in order, once there are `count`.
  std::string Options(size_t count) {
    std::vector<ControlInfo> options;
    talvo_test::WaitUntil([&] { return (options = driver().Controls({kCreate, "tag_ctrl"})).size() == count; }, 20s);
    std::string shown;
    for (const ControlInfo& o : options) shown += o.text + (o.enabled ? ":1 " : ":0 ");
    return shown;
  }
  void OpenCreateWindow() {
    ASSERT_TRUE(Click("create_room"));
    ASSERT_TRUE(driver().WaitForWindow(kCreate, 20s));
  }
  // The custom message `type` the peer hears next, from anyone.
  static Json::Value Heard(Peer& p, int type) {
    return p.peer.WaitFor("msg", 30s, [type](const Json::Value& m) { return m["custom_type"].asInt() == type; });
  }
  // No file the program or the service wrote, nor the service's output, holds the password.
  void ExpectNowhere(const std::string& password) {
    EXPECT_EQ(FilesWithWord(talvo_.launcher().root(), password), std::vector<std::string>{});
    EXPECT_EQ(FilesWithWord(service_->data_dir(), password), std::vector<std::string>{});
    EXPECT_EQ(service_->Output().find(password), std::string::npos);
  }

  // How many notice replies the program logged.
  int NoticesFetched() {
    const std::string out = talvo_.launcher().Output();
    int count = 0;
    for (size_t at = out.find("GetRoomNoticeInfo ret"); at != std::string::npos;
         at = out.find("GetRoomNoticeInfo ret", at + 1)) {
      ++count;
    }
    return count;
  }

  Peer c_;
};

// A service of their own: the room made there would change the lobby's lists the others read.
class RoomCreateE2eTest : public RoomWindowEditE2eTest {};

TEST_F(RoomCreateE2eTest, AUserWithoutARoomCreatesOneFromTheTemplatesHeIsOffered) {
  LogInAs("13800000003");
  // The offer fails: its toast, no option.
  service_->Ctl({"fail-path", kTemplatesPath, "1"});
  ASSERT_NO_FATAL_FAILURE(OpenCreateWindow());
  EXPECT_TRUE(driver().WaitForToast("服务器内部错误"));
  EXPECT_EQ(driver().Controls({kCreate, "tag_ctrl"}).size(), 0u);
  EXPECT_TRUE(driver().WaitForEnabled({kCreate, "create_ruzerazo"}, false));
  ASSERT_TRUE(driver().Click({kCreate, "close_btn"}));
  ASSERT_TRUE(driver().WaitForWindowGone(kCreate));

  // His offer: 相亲 closed, 声优 last; the first preselected.
  ASSERT_NO_FATAL_FAILURE(OpenCreateWindow());
  EXPECT_EQ(Options(5), "派单:1 相亲:0 交友:1 电台:1 声优:1 ");
  EXPECT_TRUE(driver().WaitForEnabled({kCreate, "create_ruzerazo"}, true));
  std::string thirty;
  for (int i = 0; i < 30; ++i) thirty += "房";
  ASSERT_TRUE(driver().Type({kCreate, "edit_room_name"}, thirty));
  EXPECT_TRUE(driver().WaitForText({kCreate, "edit_room_name"}, thirty.substr(0, 20 * 3)));

  // 声优: the room window opens to the service's refusal and goes.
  ASSERT_TRUE(driver().Click({kCreate, "tag_ctrl", 4}));
  ASSERT_TRUE(driver().Click({kCreate, "create_ruzerazo"}));
  ASSERT_TRUE(driver().WaitForWindowGone(kCreate));
  ASSERT_TRUE(driver().WaitForMsgBox("请选择房间模板", 30s));
  ASSERT_TRUE(driver().AnswerMsgBox(talvo_test::TalvoDriver::kMsgBoxYes));
  ASSERT_TRUE(driver().WaitForWindowGone(kRoom, 30s));

  // 交友: his room, its window open on him as its owner.
  ASSERT_NO_FATAL_FAILURE(OpenCreateWindow());
  EXPECT_EQ(Options(5), "派单:1 相亲:0 交友:1 电台:1 声优:1 ");
  ASSERT_TRUE(driver().Type({kCreate, "edit_room_name"}, "阿澈的歌房"));
  ASSERT_TRUE(driver().Click({kCreate, "tag_ctrl", 2}));
  ASSERT_TRUE(driver().Click({kCreate, "create_ruzerazo"}));
  ASSERT_TRUE(driver().WaitForText({kRoom, "enter_state"}, kEntered, 60s)) << talvo_.launcher().Output();
  EXPECT_TRUE(driver().WaitForText({kRoom, "room_title"}, "阿澈的歌房"));
  EXPECT_TRUE(driver().WaitForVisible({kRoom, "btn_switch_room"}, true)) << "the owner edits his room";
}

TEST_F(RoomCreateE2eTest, AnOfferWithItsFirstTemplateClosedChoosesNothingAndNoOfferShowsNoOption) {
  LogInAs("13700000101");
  ASSERT_NO_FATAL_FAILURE(OpenCreateWindow());
  EXPECT_EQ(Options(4), "派单:0 相亲:1 交友:1 声优:1 ");
  EXPECT_TRUE(driver().WaitForEnabled({kCreate, "create_ruzerazo"}, false));
  ASSERT_TRUE(driver().Click({kCreate, "tag_ctrl", 1}));
  EXPECT_TRUE(driver().WaitForEnabled({kCreate, "create_ruzerazo"}, true));
  ASSERT_TRUE(driver().PressKeys({kCreate, "edit_room_name"}, {"Escape"}));
  ASSERT_TRUE(driver().WaitForWindowGone(kCreate));
}

TEST_F(RoomCreateE2eTest, AnAccountOfferedNoTemplateSeesNoOption) {
  LogInAs("13700000102");
  ASSERT_NO_FATAL_FAILURE(OpenCreateWindow());
  // The reply came (its log line) and made no option.
  ASSERT_TRUE(talvo_test::WaitUntil(
      [&] { return talvo_.launcher().Output().find("GetMyTemplateList ret = 1") != std::string::npos; }, 20s))
      << talvo_.launcher().Output();
  EXPECT_EQ(driver().Controls({kCreate, "tag_ctrl"}).size(), 0u);
  EXPECT_TRUE(driver().WaitForEnabled({kCreate, "create_ruzerazo"}, false));
}

TEST_F(RoomWindowEditE2eTest, TheOwnerSavesNoticeAndPasswordTheMembersHearItAndHisReopenedRoomShowsIt) {
  ASSERT_NO_FATAL_FAILURE(EnterFromLobby(kOwnRoomHotRow, kOwnRoomTitle, [this] {
    JoinAll({{b_, kMember, kOwnRoomId}, {c_, "13800000009", kOwnRoomId}});
  }));
  ASSERT_TRUE(RoomLoaded());
  ASSERT_TRUE(driver().Click({kRoom, "btn_switch_room"}));
  ASSERT_TRUE(driver().WaitForWindow(kEdit));
  EXPECT_TRUE(driver().WaitForText({kEdit, "edit_room_name"}, kOwnRoomTitle));
  EXPECT_TRUE(driver().WaitForText({kEdit, "edit_room_pwd"}, ""));

  // The button: none or four digits.
  struct Step {
    std::vector<std::string> keys;  // typed one by one ("Backspace" deletes)
    bool enabled;
  };
  const Step steps[] = {
      {{}, true}, {{"8", "6", "4"}, false}, {{"2"}, true}, {{"Backspace", "a"}, false},
      {{"Backspace", "Backspace", "Backspace", "Backspace"}, true}, {{"8", "6", "4", "2"}, true},
  };
  for (const Step& step : steps) {
    if (!step.keys.empty()) ASSERT_TRUE(driver().PressKeys({kEdit, "edit_room_pwd"}, step.keys));
    EXPECT_TRUE(driver().WaitForEnabled({kEdit, "btn_ensure"}, step.enabled)) << step.keys.size();
  }
  ASSERT_TRUE(driver().WaitForText({kEdit, "edit_room_pwd"}, "8642"));

  // The notice refused after the password: its toast, the window and its texts stay.
  // In place of the seeded texts.
  for (const char* edit : {"edit_room_announcement", "edit_room_welcome_tip"}) {
    ASSERT_TRUE(driver().PressKeys({kEdit, edit}, {"Ctrl+A", "Backspace"}));
    ASSERT_TRUE(driver().WaitForText({kEdit, edit}, ""));
  }
  ASSERT_TRUE(driver().Type({kEdit, "edit_room_announcement"}, "今晚八点开派"));
  ASSERT_TRUE(driver().Type({kEdit, "edit_room_welcome_tip"}, "欢迎来玩"));
  service_->Ctl({"fail-path", kNoticePath, "1"});
  ASSERT_TRUE(driver().Click({kEdit, "btn_ensure"}));
  EXPECT_TRUE(driver().WaitForToast("服务器内部错误"));
  EXPECT_TRUE(driver().WaitForEnabled({kEdit, "btn_ensure"}, true));
  ASSERT_TRUE(driver().Window(kEdit).has_value());
  const Json::Value first = Heard(b_, kPasswordChanged);
  ASSERT_FALSE(first.isNull()) << b_.peer.Transcript();

  // Saved: password, notice, the tip; the window goes.
  const int fetched = NoticesFetched();
  ASSERT_TRUE(driver().Click({kEdit, "btn_ensure"}));
  ASSERT_TRUE(driver().WaitForWindowGone(kEdit, 30s));
  ASSERT_TRUE(talvo_test::WaitUntil([&] { return NoticesFetched() > fetched; }, 30s));
  for (Peer* p : {&b_, &c_}) {
    const Json::Value password = Heard(*p, kPasswordChanged);
    ASSERT_FALSE(password.isNull()) << p->peer.Transcript();
    EXPECT_NE(password["attach"].asString().find("8642"), std::string::npos) << password;
    const Json::Value tip = Heard(*p, kRoomTip);
    ASSERT_FALSE(tip.isNull()) << p->peer.Transcript();
    EXPECT_NE(tip["attach"].asString().find("房间信息已更新～"), std::string::npos) << tip;
  }
  ASSERT_TRUE(driver().Click({kRoom, "btn_switch_room"}));
  ASSERT_TRUE(driver().WaitForWindow(kEdit));
  EXPECT_TRUE(driver().WaitForText({kEdit, "edit_room_announcement"}, "今晚八点开派"));
  EXPECT_TRUE(driver().WaitForText({kEdit, "edit_room_welcome_tip"}, "欢迎来玩"));
  EXPECT_TRUE(driver().WaitForText({kEdit, "edit_room_pwd"}, "8642"));
  ASSERT_TRUE(driver().CloseWindow(kEdit));
  ASSERT_TRUE(driver().WaitForWindowGone(kEdit));

  // Left and reopened through "我的房间": still his password.
  ASSERT_TRUE(Click("current_room"));
  ASSERT_TRUE(Shows("exit_room", true));
  ASSERT_TRUE(Click("exit_room"));
  ASSERT_TRUE(driver().WaitForWindowGone(kRoom, 30s));
  ASSERT_TRUE(Click("create_room"));
  ASSERT_TRUE(driver().WaitForText({kRoom, "enter_state"}, kEntered, 60s)) << talvo_.launcher().Output();
  ASSERT_TRUE(RoomLoaded());
  ASSERT_TRUE(driver().Click({kRoom, "btn_switch_room"}));
  ASSERT_TRUE(driver().WaitForWindow(kEdit));
  EXPECT_TRUE(driver().WaitForText({kEdit, "edit_room_pwd"}, "8642"));
  // Back to none, as the other tests expect of his room.
  ASSERT_TRUE(driver().PressKeys({kEdit, "edit_room_pwd"}, {"End", "Backspace", "Backspace", "Backspace", "Backspace"}));
  ASSERT_TRUE(driver().Click({kEdit, "btn_ensure"}));
  ASSERT_TRUE(driver().WaitForWindowGone(kEdit, 30s));
  ExpectNowhere("8642");
}

TEST_F(RoomWindowEditE2eTest, AnAdminSavesThePasswordAloneAndTheOwnersNewerNoticeStays) {
  ASSERT_NO_FATAL_FAILURE(EnterFromLobby(kRadioHotRow, kRadioTitle, [this] { Join(a_, kRadioOwner, kRadioRoomId); }));
  ASSERT_TRUE(RoomLoaded());
  ASSERT_TRUE(driver().WaitForVisible({kRoom, "btn_switch_room"}, true, 30s)) << "the admin edits the password";
  ASSERT_TRUE(driver().Click({kRoom, "btn_switch_room"}));
  ASSERT_TRUE(driver().WaitForWindow(kEdit));
  EXPECT_TRUE(driver().WaitForText({kEdit, "edit_room_name"}, kRadioTitle));
  for (const char* text : {"edit_room_name", "edit_room_announcement", "edit_room_welcome_tip"}) {
    EXPECT_TRUE(driver().WaitForEnabled({kEdit, text}, false)) << text;
  }
  EXPECT_TRUE(driver().WaitForEnabled({kEdit, "edit_room_pwd"}, true));

  // The owner changes the notice while the admin's window is open.
  a_.peer.Send(std::string("room_notice ") + kRadioTitle + " 主人的新公告 主人的欢迎");
  const Json::Value notice = a_.peer.WaitFor("room_notice_reply", 20s);
  ASSERT_TRUE(notice["ok"].asBool()) << a_.peer.Transcript();

  ASSERT_TRUE(driver().PressKeys({kEdit, "edit_room_pwd"}, {"1", "3", "5", "7"}));
  const int fetched = NoticesFetched();
  ASSERT_TRUE(driver().Click({kEdit, "btn_ensure"}));
  ASSERT_TRUE(driver().WaitForWindowGone(kEdit, 30s));
  // The save has the notice read again; the window shows what the room side holds.
  ASSERT_TRUE(talvo_test::WaitUntil([&] { return NoticesFetched() > fetched; }, 30s));
  const Json::Value password = Heard(a_, kPasswordChanged);
  ASSERT_FALSE(password.isNull()) << a_.peer.Transcript();
  EXPECT_NE(password["attach"].asString().find("1357"), std::string::npos);
  EXPECT_FALSE(Heard(a_, kRoomTip).isNull()) << a_.peer.Transcript();

  // Read again after the save: the owner's notice.
  ASSERT_TRUE(driver().Click({kRoom, "btn_switch_room"}));
  ASSERT_TRUE(driver().WaitForWindow(kEdit));
  EXPECT_TRUE(driver().WaitForText({kEdit, "edit_room_announcement"}, "主人的新公告"));
  EXPECT_TRUE(driver().WaitForText({kEdit, "edit_room_welcome_tip"}, "主人的欢迎"));
  EXPECT_TRUE(driver().WaitForText({kEdit, "edit_room_pwd"}, "1357"));
  a_.peer.Send("room_password ");
  EXPECT_TRUE(a_.peer.WaitFor("room_password_reply", 20s)["ok"].asBool()) << a_.peer.Transcript();
  ExpectNowhere("1357");
}

TEST_F(RoomWindowEditE2eTest, APasswordTheOwnerSetsIsAskedForBeforeTheRoomOpens) {
  ASSERT_NO_FATAL_FAILURE(Join(a_, kMusicOwner, kMusicRoomId));
  a_.peer.Send("room_password 2468");
  ASSERT_TRUE(a_.peer.WaitFor("room_password_reply", 20s)["ok"].asBool()) << a_.peer.Transcript();

  LogInToLobby();
  ASSERT_TRUE(Rows(lobby_e2e::kHotTitles.size()));
  ASSERT_TRUE(Click("交友"));
  ASSERT_TRUE(Rows(lobby_e2e::kHotTitles.size() + 3));
  ASSERT_TRUE(driver().DoubleClick({lobby_e2e::kLobby, "room_title", kFriendsMusicRow}));
  ASSERT_TRUE(driver().WaitForWindow(kPasswordWindow, 20s));
  ASSERT_TRUE(driver().Type({kPasswordWindow, "password"}, "246"));
  EXPECT_TRUE(driver().WaitForText({kPasswordWindow, "marked_words"}, "请输入4位数字..."));
  EXPECT_TRUE(driver().WaitForEnabled({kPasswordWindow, "set_pwd"}, false));
  ASSERT_TRUE(driver().Type({kPasswordWindow, "password"}, "9"));
  EXPECT_TRUE(driver().WaitForEnabled({kPasswordWindow, "set_pwd"}, true));
  EXPECT_TRUE(driver().WaitForVisible({kPasswordWindow, "marked_words"}, false));
  ASSERT_TRUE(driver().Click({kPasswordWindow, "set_pwd"}));
  EXPECT_TRUE(driver().WaitForText({kPasswordWindow, "marked_words"}, "密码错误..."));
  EXPECT_FALSE(driver().Window(kRoom).has_value());
  ASSERT_TRUE(driver().PressKeys({kPasswordWindow, "password"}, {"Backspace", "8"}));
  ASSERT_TRUE(driver().Click({kPasswordWindow, "set_pwd"}));
  ASSERT_TRUE(driver().WaitForWindowGone(kPasswordWindow));
  ASSERT_TRUE(driver().WaitForText({kRoom, "enter_state"}, kEntered, 60s)) << talvo_.launcher().Output();
  EXPECT_TRUE(driver().WaitForText({kRoom, "room_title"}, kMusicRoomTitle));
  a_.peer.Send("room_password ");
  EXPECT_TRUE(a_.peer.WaitFor("room_password_reply", 20s)["ok"].asBool()) << a_.peer.Transcript();
  ExpectNowhere("2468");
}

}  // namespace room_window_edit_e2e_test
