// The login state over a program folder, a data folder and a runtime folder of the test's own.
#include "login/login_manager.h"

#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "app/config/settings.h"
#include "app/notify_center.h"
#include "app/process_util.h"
#include "login/db/login_db.h"
#include "login/login_constants.h"
#include "platform/base/string_util.h"
#include "platform/os/lock_file.h"
#include "scoped_env.h"
#include "scoped_temp_dir.h"

namespace {

// The temporary stream is closed at the end of the statement, so the text is in the file before
// the next step reads it. Earlier content is replaced, and binary mode keeps the bytes as given.
void WriteFile(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

LoginData Record(const std::string& uid, const std::string& password, uint8_t status,
                 uint8_t remember = 1) {
  LoginData data;
  data.uid = uid;
  data.password = password;
  data.status = status;
  data.remember = remember;
  return data;
}

// Each test gets new folders and points the XDG variables at them, so neither records nor locks
// touch the user's own. Managers are made inside the test bodies and so end before db_, which they
// use through a pointer.
class LoginManagerTest : public testing::Test {
 protected:
  // The folder has to be there before a test writes a records file straight into it, since opening
  // a stream does not create folders.
  LoginManagerTest() {
    std::filesystem::create_directories(data_dir_.path() + "ZiDedaVevu");
  }

  // A LoginManager as the program makes it, over this test's folders.
  std::unique_ptr<LoginManager> Make() {
    // Each manager made in one test shares db_, so a second Make() sees what the first one saved.
    return std::make_unique<LoginManager>(nbase::UTF8ToWide(program_dir_.path()), &db_);
  }
  void WriteProgramFile(const char* name, const std::string& text) {
    WriteFile(program_dir_.path() + name, text);
  }
  // Whether another holder would be refused the account's lock.
  bool AccountLockTaken(const std::string& account) {
    // The probe sits in the same process as the holder, so the lock must conflict between two
    // LockFile objects of one process. Only kBusy counts as taken; another failure reads as free.
    // The probe has to let go on return, or the next case could not take the lock.
    nos::LockFile probe;
    return probe.TryAcquire(DataFolderLockPath(login::kAccountLockPrefix + account)) ==
           nos::LockStatus::kBusy;
  }
  std::vector<LoginData> Stored() {
    std::vector<LoginData> all;
    db_.QueryAll(all);
    return all;
  }

  // The order of these members matters: the folders must exist before the variables that take
  // their paths, and the variables must be set before db_ is built. Destruction runs the other way
  // round, so the folders go last.
  ScopedTempDir data_dir_;
  ScopedTempDir program_dir_;
  ScopedTempDir runtime_dir_;
  ScopedEnv data_home_{"XDG_DATA_HOME", data_dir_.path().c_str()};
  ScopedEnv runtime_{"XDG_RUNTIME_DIR", runtime_dir_.path().c_str()};
  nim_comp::LoginDB db_;
};

TEST_F(LoginManagerTest, StartsIdleWithTheLinkUpAndNothingRemembered) {
  auto manager = Make();
  EXPECT_EQ(manager->GetLoginStatus(), login::kLoginStatusIdle);
  EXPECT_TRUE(manager->IsLinkActive());
  EXPECT_EQ(manager->GetAccount(), "");
  EXPECT_EQ(manager->GetLoginData().uid, "");
  EXPECT_EQ(manager->GetSdkLogLevel(), 2);
}

// Both sides of the comparison are lower-cased, and the whole name must match: a shorter prefix or
// an empty name is not the user.
TEST_F(LoginManagerTest, AccountIsKeptLowerCasedAndIsSelfComparesLowerCased) {
  auto manager = Make();
  manager->SetAccount("ABCdef12");
  EXPECT_EQ(manager->GetAccount(), "abcdef12");
  EXPECT_TRUE(manager->IsSelf("ABCDEF12"));
  EXPECT_TRUE(manager->IsSelf("abcdef12"));
  EXPECT_FALSE(manager->IsSelf("abcdef1"));
  EXPECT_FALSE(manager->IsSelf(""));
}

// The value is read as leading blanks, a sign and digits up to the first other character, so "
// -1z" gives -1 and "x" gives 0. The default of 2 applies only when no value can be got: no file,
// broken XML, no root or no attribute.
TEST_F(LoginManagerTest, ServerConfGivesTheLogLevel) {
  struct Case {
    const char* what;
    std::optional<std::string> file;  // none: no file
    int level;
  };
  const std::vector<Case> cases = {
      {"no file", std::nullopt, 2},
      {"level 3", R"(<ServerConf kNIMSDKLogLevel="3" LimitFileSize="20"/>)", 3},
      {"not a number", R"(<ServerConf kNIMSDKLogLevel="x"/>)", 0},
      {"leading blanks, sign, digits", R"(<ServerConf kNIMSDKLogLevel="  -1z"/>)", -1},
      {"no attribute", R"(<ServerConf LimitFileSize="20"/>)", 2},
      {"broken XML", "<ServerConf kNIMSDKLogLevel=\"3\"", 2},
      {"no root element", "", 2},
  };
  for (const Case& c : cases) {
    // Removing the file first keeps one case's text from reaching the next; removing a file that
    // is not there is no error.
    std::filesystem::remove(program_dir_.path() + "server_conf.txt");
    if (c.file) WriteProgramFile("server_conf.txt", *c.file);
    EXPECT_EQ(Make()->GetSdkLogLevel(), c.level) << c.what;
  }
}

// A missing file, a missing attribute and an empty value all leave the lock on. Any other value is
// read as a number and zero turns it off: " 7x" is 7 and locks, while "off" has no digits, gives 0
// and does not.
TEST_F(LoginManagerTest, AccountLockFollowsCheckSingletonAndIsHeldWhileTheStateLives) {
  struct Case {
    const char* what;
    std::optional<std::string> file;
    bool locked;
  };
  const std::vector<Case> cases = {
      {"no global_conf.txt", std::nullopt, true},
      {"no attribute", R"(<GlobalConf other="1"/>)", true},
      {"empty value", R"(<GlobalConf check_singleton=""/>)", true},
      {"1", R"(<GlobalConf check_singleton="1"/>)", true},
      {"leading blanks and a number", R"(<GlobalConf check_singleton=" 7x"/>)", true},
      {"0", R"(<GlobalConf check_singleton="0"/>)", false},
      {"00", R"(<GlobalConf check_singleton="00"/>)", false},
      {"no number", R"(<GlobalConf check_singleton="off"/>)", false},
  };
  for (const Case& c : cases) {
    std::filesystem::remove(program_dir_.path() + "global_conf.txt");
    if (c.file) WriteProgramFile("global_conf.txt", *c.file);
    auto manager = Make();
    // The account comes first because the lock's name is built from it.
    manager->SetAccount("TokenABC");
    manager->CreateSingletonMutex();
    EXPECT_EQ(manager->HoldsAccountLock(), c.locked) << c.what;
    EXPECT_EQ(AccountLockTaken("tokenabc"), c.locked) << c.what << ": named after the lower-case account";
    manager.reset();
    EXPECT_FALSE(AccountLockTaken("tokenabc")) << c.what << ": let go with the state";
  }
}

TEST_F(LoginManagerTest, AnotherHolderOfTheAccountLockDoesNotStopTheLogin) {
  nos::LockFile other;
  // The test proves nothing unless the lock is really held here, so a failure ends it.
  ASSERT_TRUE(other.Acquire(DataFolderLockPath(std::string(login::kAccountLockPrefix) + "acc")));
  auto manager = Make();
  manager->SetAccount("acc");
  manager->CreateSingletonMutex();
  EXPECT_FALSE(manager->HoldsAccountLock());
}

// Two records are marked latest, and 222 wins over 333 because it was inserted first. Its remember
// of 0 does not stop the record, password included, from being given back.
TEST_F(LoginManagerTest, RemembersTheFirstRecordOfTheLatestLogin) {
  ASSERT_TRUE(db_.Load());
  db_.Insert(Record("111", "p1", kLoginStatusEarlier));
  db_.Insert(Record("222", "p2", kLoginStatusLatest, 0));
  db_.Insert(Record("333", "p3", kLoginStatusLatest));
  // The manager is a temporary that ends with this statement, so the record is copied, not kept by
  // reference.
  const LoginData remembered = Make()->GetLoginData();
  EXPECT_EQ(remembered.uid, "222");
  EXPECT_EQ(remembered.password, "p2");
  EXPECT_EQ(remembered.remember, 0);
}

// An empty uid is the sign that nothing is remembered.
TEST_F(LoginManagerTest, RemembersNothingWithoutARecordOfTheLatestLogin) {
  ASSERT_TRUE(db_.Load());
  db_.Insert(Record("111", "p1", kLoginStatusEarlier));
  EXPECT_EQ(Make()->GetLoginData().uid, "");
}

TEST_F(LoginManagerTest, AnUnreadableRecordsFileLeavesNothingRemembered) {
  WriteFile(data_dir_.path() + "ZiDedaVevu/app_login_data.db", "not a database at all, not at all");
  auto manager = Make();
  EXPECT_EQ(manager->GetLoginData().uid, "");
  manager->SetAccount("138");
  manager->SetPassword("pw");
  manager->SaveLoginData();  // fails silently
  // The account set in memory stays in use although the save could not store it.
  EXPECT_EQ(manager->GetLoginData().uid, "138");
}

TEST_F(LoginManagerTest, TheRecordsFileIsMadeByTheFirstSavedLoginAndReadOnTheNextStart) {
  const std::string file = data_dir_.path() + "ZiDedaVevu/app_login_data.db";
  auto manager = Make();
  EXPECT_FALSE(std::filesystem::exists(file)) << "a start with nothing remembered makes nothing";
  EXPECT_FALSE(db_.IsLoaded());
  manager->SetAccount("13800000001");
  manager->SetPassword("first");
  manager->SetRemember(true);
  manager->SaveLoginData();
  EXPECT_TRUE(std::filesystem::exists(file));
  manager.reset();

  // A second LoginDB has nothing in memory from the first save, so what it gives back must have
  // come from the file.
  nim_comp::LoginDB next_db;
  const LoginData remembered =
      LoginManager(nbase::UTF8ToWide(program_dir_.path()), &next_db).GetLoginData();
  EXPECT_EQ(remembered.uid, "13800000001");
  EXPECT_EQ(remembered.password, "first");
  EXPECT_EQ(remembered.remember, 1);
}

// The third save uses the first account again. It must update that row, not add one, and mark
// 13800000003 as earlier, which leaves two rows.
TEST_F(LoginManagerTest, SavingMakesTheLoginTheOnlyLatestOneWithItsPasswordAndRemember) {
  auto manager = Make();
  manager->SetAccount("13800000001");
  manager->SetPassword("first");
  manager->SetRemember(true);
  manager->SaveLoginData();
  manager->SetAccount("13800000003");
  manager->SetPassword("other");
  manager->SetRemember(false);
  manager->SaveLoginData();
  manager->SetAccount("13800000001");
  manager->SetPassword("changed");
  manager->SetRemember(false);
  manager->SaveLoginData();

  const std::vector<LoginData> stored = Stored();
  ASSERT_EQ(stored.size(), 2u);
  int latest = 0;
  // Rows are told apart by status, so the order in which QueryAll gives them does not matter.
  for (const LoginData& record : stored) {
    if (record.status == kLoginStatusLatest) {
      ++latest;
      EXPECT_EQ(record.uid, "13800000001");
      EXPECT_EQ(record.password, "changed");
      EXPECT_EQ(record.remember, 0);
    } else {
      EXPECT_EQ(record.status, kLoginStatusEarlier);
      EXPECT_EQ(record.uid, "13800000003");
    }
  }
  EXPECT_EQ(latest, 1);
  // The next start remembers it.
  EXPECT_EQ(Make()->GetLoginData().password, "changed");
}

TEST_F(LoginManagerTest, LinkStateIsPublishedAsTypeZero) {
  auto manager = Make();
  std::vector<Json::Value> seen;
  // The callback writes to a local vector while the notify center is shared by the process, so it
  // must be unregistered before the test returns. Both notices have to arrive before that call.
  auto unregister = nim_comp::NotifyCenter::GetInstance()->RegisterNotify(
      nim_comp::kNotifyLinkState, [&](const Json::Value& value) { seen.push_back(value); });
  manager->SetLinkActive(false);
  EXPECT_FALSE(manager->IsLinkActive());
  manager->SetLinkActive(true);
  unregister();
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_TRUE(seen[0]["link"].isBool());
  EXPECT_FALSE(seen[0]["link"].asBool());
  EXPECT_TRUE(seen[1]["link"].asBool());
  // The payload holds "link" and nothing else.
  EXPECT_EQ(seen[0].size(), 1u);
}

// Month, day and time fields are padded to two digits, so 3 becomes "03", but the year 999 stays
// three digits long.
TEST(LoginTimeTest, FormatPadsEverythingButTheYear) {
  EXPECT_EQ(FormatLoginTime(2024, 3, 5, 8, 7, 9), "2024-03-05 08:07:09");
  EXPECT_EQ(FormatLoginTime(999, 12, 31, 23, 59, 0), "999-12-31 23:59:00");
}

TEST(LoginTimeTest, SaveWritesTheLocalTimeAsLtime) {
  ScopedTempDir data_dir;
  ScopedEnv data_home("XDG_DATA_HOME", data_dir.path().c_str());
  std::filesystem::create_directories(data_dir.path() + "ZiDedaVevu");
  const std::time_t before = std::time(nullptr);
  SaveLoginTime();
  const std::time_t after = std::time(nullptr);
  const std::string saved = nbase::WideToUTF8(ReadGlobalConfig(L"LTIME"));
  // The pattern is checked before parsing because strptime also accepts fields without leading
  // zeros.
  ASSERT_TRUE(std::regex_match(saved, std::regex(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d)"))) << saved;
  std::tm tm{};
  ASSERT_NE(strptime(saved.c_str(), "%Y-%m-%d %H:%M:%S", &tm), nullptr);
  // With -1, mktime works out itself whether daylight saving time applies; a fixed 0 could shift
  // the result by an hour.
  tm.tm_isdst = -1;
  const std::time_t parsed = std::mktime(&tm);
  // The saved time must fall between the two clock readings, with one second of slack below: for
  // readings of 100 and 101, 99 passes and 98 fails.
  EXPECT_GE(parsed, before - 1);
  EXPECT_LE(parsed, after);
}

}  // namespace
