// No value that grants access reaches a log: after a session in the plain room (the program
// logged in with its password, two room_peer users, a chat message, a room command naming a
// user, the room state fetched again), every file the program, its SDKs and the service wrote,
// and their standard output and error, are searched for every such value the test knows.
#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "e2e/room/room_window_e2e_support.h"
#include "file_util.h"

namespace room_window_secrets_e2e_test {

using namespace room_window_e2e;

// SQLite files are stores, not logs: the service's database (with its write-ahead log) holds
// the tokens it hands out.
bool IsDatabase(const std::filesystem::path& path, const std::string& text) {
  const std::string name = path.filename().string();
  for (const char* end : {"-wal", "-shm", "-journal"}) {
    if (name.size() > std::strlen(end) && name.compare(name.size() - std::strlen(end), std::string::npos, end) == 0) {
      return true;
    }
  }
  return text.rfind("SQLite format 3", 0) == 0;
}

// Every file below the folder with any of the secrets in it, and which one.
std::vector<std::string> FilesWithSecrets(const std::filesystem::path& folder,
                                          const std::vector<std::string>& secrets) {
  std::vector<std::string> found;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    if (!entry.is_regular_file()) continue;
    const std::string text = talvo_test::ReadFile(entry.path());
    if (IsDatabase(entry.path(), text)) continue;
    for (const std::string& secret : secrets) {
      if (text.find(secret) != std::string::npos) found.push_back(entry.path().string() + ": " + secret);
    }
  }
  return found;
}

// Files with the short secret standing alone (no digit or letter touching it): a four-digit
// password is also part of longer numbers.
std::vector<std::string> FilesWithWord(const std::filesystem::path& folder, const std::string& word) {
  std::vector<std::string> found;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    if (!entry.is_regular_file()) continue;
    const std::string text = talvo_test::ReadFile(entry.path());
    if (IsDatabase(entry.path(), text)) continue;
    for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) {
      const size_t end = at + word.size();
      if ((at > 0 && std::isalnum(static_cast<unsigned char>(text[at - 1]))) ||
          (end < text.size() && std::isalnum(static_cast<unsigned char>(text[end])))) {
        continue;
      }
      found.push_back(entry.path().string() + ": " + text.substr(at > 60 ? at - 60 : 0, 120));
      break;
    }
  }
  return found;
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
  ASSERT_TRUE(driver().WaitForText({kRoom, "enter_state"}, kEntered, 20s)) << talvo_.launcher().Output();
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

}  // namespace room_window_secrets_e2e_test
