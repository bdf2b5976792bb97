// No value that grants access reaches a log: after a session in the plain room (the program
// logged in with its password, two room_peer users, a chat message, a room command naming a
// user, the room state fetched again), every file the program, its SDKs and the service wrote,
// and their standard output and error, are searched for every such value the test knows.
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

}  // namespace room_window_secrets_e2e_test
