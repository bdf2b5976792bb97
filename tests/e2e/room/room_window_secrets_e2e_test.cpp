// No value that grants access reaches a log: after a session in the plain room (the program
// logged in with its password, two room_peer users, a chat message, a room command naming a
// user, the room state fetched again), every file the program, its SDKs and the service wrote,
// and their standard output and error, are searched for every such value the test knows. A
// second session logs in by SMS code, is given a gift, hears the room's password change (503)
// and logs off: its SMS code, one-time auth token, access token and session token, and the
// new room password, are searched for the same way.
#include <sqlite3.h>

#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "e2e/room/room_window_e2e_support.h"
#include "e2e/room/secret_files.h"
#include "file_util.h"

namespace room_window_secrets_e2e_test {

using namespace room_window_e2e;
using secret_files::FilesWithSecrets;
using secret_files::FilesWithWord;
using secret_files::IsDatabase;

// The word standing alone in the text: no letter or digit touches it, nor a digit across one
// separator of a date, a time or a version ("2026-12-14", "07:31:05", "1.2580"), where any
// four digits stand in ordinary lines.
bool StandsAlone(const std::string& text, const std::string& word) {
  const auto is_digit = [&](size_t i) { return i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); };
  const auto is_separator = [&](size_t i) { return i < text.size() && std::strchr("-:./", text[i]) != nullptr; };
  for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) {
    const size_t end = at + word.size();
    if ((at > 0 && std::isalnum(static_cast<unsigned char>(text[at - 1]))) ||
        (end < text.size() && std::isalnum(static_cast<unsigned char>(text[end])))) {
      continue;
    }
    if ((at > 1 && is_separator(at - 1) && is_digit(at - 2)) || (is_separator(end) && is_digit(end + 1))) continue;
    return true;
  }
  return false;
}

// The first column of the first row the query gives on the service's database ("" without one).
std::string DatabaseText(const std::filesystem::path& file, const std::string& query) {
  sqlite3* db = nullptr;
  std::string text;
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, query.c_str(), -1, &statement, nullptr) == SQLITE_OK &&
        sqlite3_step(statement) == SQLITE_ROW && sqlite3_column_text(statement, 0) != nullptr) {
      text = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
    }
    sqlite3_finalize(statement);
  }
  sqlite3_close(db);
  return text;
}

size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

TEST_F(RoomWindowE2eTest, NoValueThatGrantsAccessReachesAnyLogOrOutput) {
  ASSERT_NO_FATAL_FAILURE(EnterAll());
  ASSERT_TRUE(RoomLoaded());
  b_.peer.Send("text 大家好 from B");
  EXPECT_TRUE(RowText("msg_list_chat", "大家好 from B"));
  // A command that names B, then a state that differs from the first: its summary is logged.
  ASSERT_NO_FATAL_FAILURE(Accepted(b_, "01 seatType=0"));
  EXPECT_TRUE(talvo_test::WaitUntil([&] { return Waits(b_.token); }));
  EXPECT_TRUE(talvo_test::WaitUntil(
      [&] { return Count(talvo_.launcher().Output(), "FetchRoomInfo ---- ret") >= 2; }, 30s))
      << talvo_.launcher().Output();

  // The program's own log is among the files searched, with the lines of this session.
  const std::filesystem::path log_folder = talvo_.launcher().root() + "/data/ZiDedaVevu/TALVO";
  ASSERT_TRUE(std::filesystem::is_directory(log_folder));
  ASSERT_FALSE(std::filesystem::is_empty(log_folder));

  const std::vector<std::string> secrets = {program_token_, a_.token, b_.token, "talvo123"};
  for (const std::string& secret : secrets) ASSERT_GE(secret.size(), 8u);
  EXPECT_EQ(FilesWithSecrets(talvo_.launcher().root(), secrets), std::vector<std::string>{});
  EXPECT_EQ(FilesWithSecrets(service_->data_dir(), secrets), std::vector<std::string>{});
  for (const std::string& secret : secrets) EXPECT_EQ(service_->Output().find(secret), std::string::npos) << secret;
}

// The password room 深夜树洞 (password 8888, room_peer A its member): entered with its password,
// the room's password shows in no file and no output, nor does the user's session token.
TEST_F(RoomWindowE2eTest, ThePasswordOfARoomReachesNoLog) {
  constexpr char kTreeHoleId[] = "100003";
  constexpr int kTreeHoleRow = 9;  // in the 交友 tab, whose rows follow the hot tab's
  ASSERT_NO_FATAL_FAILURE(Join(a_, kMusicOwner, kTreeHoleId));
  LogInToLobby();
  ASSERT_TRUE(Rows(lobby_e2e::kHotTitles.size()));
  ASSERT_TRUE(Click("交友"));
  ASSERT_TRUE(Rows(lobby_e2e::kHotTitles.size() + 3));
  ASSERT_TRUE(driver().DoubleClick({lobby_e2e::kLobby, "room_title", kTreeHoleRow}));
  ASSERT_TRUE(driver().WaitForWindow("HousePwdSet"));
  ASSERT_TRUE(driver().Type({"HousePwdSet", "password"}, "8888"));
  ASSERT_TRUE(driver().Click({"HousePwdSet", "set_pwd"}));
  ASSERT_TRUE(driver().WaitForText({kRoom, "enter_state"}, kEntered, 60s)) << talvo_.launcher().Output();
  ASSERT_NO_FATAL_FAILURE(LearnProgramToken(a_));
  ASSERT_TRUE(RoomLoaded());
  EXPECT_TRUE(talvo_test::WaitUntil(
      [&] { return Count(talvo_.launcher().Output(), "FetchRoomInfo ---- ret") >= 1; }, 30s));

  EXPECT_EQ(FilesWithWord(talvo_.launcher().root(), "8888"), std::vector<std::string>{});
  EXPECT_EQ(FilesWithSecrets(talvo_.launcher().root(), {program_token_, a_.token, "talvo123"}),
            std::vector<std::string>{});
  EXPECT_EQ(FilesWithSecrets(service_->data_dir(), {program_token_, a_.token, "talvo123"}),
            std::vector<std::string>{});
}

// The demo user logs in by SMS code, enters the plain room, is given a gift by B, hears the
// room's password changed (503) and logs off from the tray. The values that granted access on
// the way are read where the service keeps them: the access token while it is valid, the
// one-time auth token while its login request is held back.
TEST_F(RoomWindowE2eTest, ASessionBySmsCodeWithAGiftA503AndALogOffLeavesNoSecretInAnyLog) {
  constexpr char kAuthCodeLoginPath[] = "/passport/login/v1/code";
  constexpr char kNewRoomPassword[] = "731946";
  constexpr char kDemoSmsCode[] = "2580";  // the service takes it from any number (service/README.md)
  const std::filesystem::path db = service_->data_dir() / "service.db";
  const std::string mobile = talvo_test::ServiceFixture::kDemoMobile;
  ASSERT_NO_FATAL_FAILURE(Join(a_, kMusicOwner));
  ASSERT_NO_FATAL_FAILURE(Join(b_, kMember));

  StartAtLoginWindow();
  ASSERT_TRUE(driver().SetTrayArea(true));
  ASSERT_TRUE(driver().Click({login_e2e::kLogin, "op_simcode_login"}));
  ASSERT_TRUE(Type("simCodeLogin_username", mobile));
  ASSERT_TRUE(driver().Click({login_e2e::kLogin, "simCodeLogin_btn_send_sim_code"}));
  const std::string sms_code = service_->WaitForSmsCode(mobile);
  ASSERT_EQ(sms_code.size(), 4u);
  // The login by the auth token fails once (HTTP 500, not carried out): the token the code was
  // exchanged for stays issued, where the test reads it. The user tries again with the demo code.
  ASSERT_EQ(service_->Ctl({"fail-path", kAuthCodeLoginPath}), 0);
  ASSERT_TRUE(Type("simCodeLogin_simcode", sms_code));
  ASSERT_TRUE(driver().Click({login_e2e::kLogin, "btn_login"}));
  std::string auth_token;
  EXPECT_TRUE(talvo_test::WaitUntil([&] {
    auth_token = DatabaseText(db, "SELECT token FROM auth_tokens WHERE mobile = '" + mobile + "'");
    return !auth_token.empty();
  }, 10s));
  ASSERT_TRUE(driver().WaitForVisible({login_e2e::kLogin, "btn_login"}, true));
  ASSERT_TRUE(driver().PressKeys({login_e2e::kLogin, "simCodeLogin_simcode"}, {"Ctrl+A", "Delete"}));
  ASSERT_TRUE(Type("simCodeLogin_simcode", kDemoSmsCode));
  ASSERT_TRUE(driver().Click({login_e2e::kLogin, "btn_login"}));
  ASSERT_TRUE(InLobby()) << talvo_.launcher().Output();
  const std::string access_token =
      DatabaseText(db, "SELECT access_token FROM users WHERE mobile = '" + mobile + "'");
  program_token_ = DatabaseText(db, "SELECT token FROM users WHERE mobile = '" + mobile + "'");

  // Into the plain room from the 交友 tab.
  ASSERT_TRUE(Rows(lobby_e2e::kHotTitles.size()));
  ASSERT_TRUE(Click("交友"));
  ASSERT_TRUE(Rows(lobby_e2e::kHotTitles.size() + 3));
  ASSERT_TRUE(driver().DoubleClick({lobby_e2e::kLobby, "room_title", kFriendsMusicRow}));
  ASSERT_TRUE(driver().WaitForText({kRoom, "enter_state"}, kEntered, 60s)) << talvo_.launcher().Output();
  ASSERT_TRUE(RoomLoaded());

  // A gift from B to the program's user, the room's password changed, then a text: the window
  // handles its messages in order, so the text's row shows the two before it were handled.
  b_.peer.Send("gift " + program_token_ + " 1 0 1");
  const Json::Value gift = b_.peer.WaitFor("gift_reply");
  ASSERT_FALSE(gift.isNull()) << b_.peer.Transcript();
  ASSERT_EQ(service_->Ctl({"room-custom", kMusicRoomId, "503",
                           std::string(R"({"password":")") + kNewRoomPassword + R"("})"}),
            0);
  b_.peer.Send("text after the gift and the password");
  EXPECT_TRUE(RowText("msg_list_chat", "after the gift and the password"));
  EXPECT_TRUE(talvo_test::WaitUntil(
      [&] { return Count(talvo_.launcher().Output(), "FetchRoomInfo ---- ret") >= 2; }, 30s));

  // Log off from the tray: the program starts again at the login window.
  ASSERT_TRUE(talvo_test::WaitUntil([&] { return driver().TrayIcons().size() == 1; }));
  ASSERT_TRUE(driver().ClickTrayIcon(0, "context"));
  // The program may end before it answers the click (the room window goes first, quickly):
  // the next program is what shows the click was taken.
  [[maybe_unused]] const auto picked = driver().PickMenuItem("logoff");
  ASSERT_TRUE(talvo_.WaitForExitCode(pid_, 0, 60s)) << talvo_.launcher().Output();
  const std::optional<pid_t> next = driver().WaitForProgram(pid_);
  ASSERT_TRUE(next) << talvo_.launcher().Output();
  ASSERT_TRUE(driver().WaitForWindow(login_e2e::kLogin)) << talvo_.launcher().Output();
  EXPECT_TRUE(talvo_test::WaitUntil(
      [&] { return DatabaseText(db, "SELECT access_token FROM users WHERE mobile = '" + mobile + "'").empty(); }))
      << "logged out at the service";

  const std::vector<std::string> secrets = {program_token_, access_token, auth_token, a_.token, b_.token};
  for (const std::string& secret : secrets) ASSERT_GE(secret.size(), 8u);
  EXPECT_EQ(FilesWithSecrets(talvo_.launcher().root(), secrets), std::vector<std::string>{});
  EXPECT_EQ(FilesWithSecrets(service_->data_dir(), secrets), std::vector<std::string>{});
  for (const std::string& secret : secrets) {
    EXPECT_EQ(talvo_.launcher().Output().find(secret), std::string::npos) << secret;
  }
  for (const std::string& word : {sms_code, std::string(kNewRoomPassword)}) {
    SCOPED_TRACE(word);
    EXPECT_FALSE(StandsAlone(talvo_.launcher().Output(), word)) << talvo_.launcher().Output();
    for (const auto& entry : std::filesystem::recursive_directory_iterator(talvo_.launcher().root())) {
      if (!entry.is_regular_file()) continue;
      const std::string text = talvo_test::ReadFile(entry.path());
      if (IsDatabase(entry.path(), text)) continue;
      EXPECT_FALSE(StandsAlone(text, word)) << entry.path();
    }
  }
  // The service's own log (its standard output) keeps the SMS codes it sent: its operator reads
  // them there, and so the search is seen to find a code where one stands. Nothing else of the
  // session is in it.
  const std::string service_output = service_->Output();
  EXPECT_TRUE(StandsAlone(service_output, sms_code));
  EXPECT_FALSE(StandsAlone(service_output, kNewRoomPassword));
  for (const std::string& secret : secrets) EXPECT_EQ(service_output.find(secret), std::string::npos) << secret;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(service_->data_dir())) {
    if (!entry.is_regular_file()) continue;
    const std::string text = talvo_test::ReadFile(entry.path());
    if (IsDatabase(entry.path(), text)) continue;
    EXPECT_FALSE(StandsAlone(text, kNewRoomPassword)) << entry.path();
  }
}

}  // namespace room_window_secrets_e2e_test
