// nim_comp::ForcePushManager over a UserDB of the test's own: what rows load as, the form they
// are saved in (the JSON fast writer's: keys in order, no spaces), and when Save leaves the
// table alone (no Load for this account in this run, an unreadable database).
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "file_util.h"
#include "im/force_push_manager.h"
#include "im/im_account.h"
#include "im/user_db.h"
#include "scoped_temp_dir.h"

namespace {

using nim_comp::ForcePushInfo;
using nim_comp::ForcePushManager;
using nim_comp::UserDB;

constexpr char kPushDbKey[] = "92eb5ffee6ae2fec3ad71c777531578f";

class ForcePushManagerTest : public testing::Test {
 protected:
  void SetUp() override { SetAccount("account-a"); }
  void TearDown() override { nim_comp::SetImAccountSource(nullptr); }

  static void SetAccount(const std::string& account) {
    nim_comp::SetImAccountSource([account] { return account; });
  }
  std::string Path() const { return dir_.path() + "msg_extend.db"; }
  UserDB* Db() {
    if (!db_) db_ = std::make_unique<UserDB>(Path(), kPushDbKey);
    return db_.get();
  }
  ForcePushManager Manager() {
    return ForcePushManager([this] { return Db(); });
  }
  UserDB::RowMap Rows() {
    UserDB::RowMap rows;
    Db()->QueryAllForcePushData(rows);
    return rows;
  }

  ScopedTempDir dir_;
  std::unique_ptr<UserDB> db_;
};

TEST_F(ForcePushManagerTest, RowsLoadAndAreSavedBackInTheFastWritersForm) {
  const std::string two = R"([{"id":"i1","msg_body":"你好 @me","uuid":"u1"},{"id":"i2","msg_body":"b","uuid":"u2"}])";
  ASSERT_TRUE(Db()->InsertForcePushData({
      {"a-empty", "[]"},
      {"b-two", two},
      {"c-empty-after", "[]"},
      {"d-not-json", "{oops"},
      {"e-object", R"({"id":"x"})"},
      {"f-odd", R"([7,{"uuid":"u","msg_body":5,"id":"i"},null])"},
      {"g-spaced", R"([ { "uuid" : "u", "msg_body" : "m", "id" : "i" } ])"},
      {"h-null", "null"},
  }));
  ForcePushManager manager = Manager();
  manager.Load();
  const auto& sessions = manager.sessions();
  ASSERT_EQ(sessions.size(), 8u);
  EXPECT_TRUE(sessions.at("a-empty").empty());
  ASSERT_EQ(sessions.at("b-two").size(), 2u);
  EXPECT_EQ(sessions.at("b-two")[0].msg_body, "你好 @me");
  EXPECT_EQ(sessions.at("b-two")[1].uuid, "u2");
  EXPECT_TRUE(sessions.at("d-not-json").empty());
  EXPECT_TRUE(sessions.at("e-object").empty());
  // Elements that are no objects and members that are no strings give empty texts.
  ASSERT_EQ(sessions.at("f-odd").size(), 3u);
  EXPECT_EQ(sessions.at("f-odd")[0].id, "");
  EXPECT_EQ(sessions.at("f-odd")[1].id, "i");
  EXPECT_EQ(sessions.at("f-odd")[1].msg_body, "");

  manager.Save();
  const UserDB::RowMap expected = {
      {"a-empty", "null"},  // no session before it had entries
      {"b-two", two},
      {"c-empty-after", "[]"},
      {"d-not-json", "[]"},
      {"e-object", "[]"},
      {"f-odd", R"([{"id":"","msg_body":"","uuid":""},{"id":"i","msg_body":"","uuid":"u"},{"id":"","msg_body":"","uuid":""}])"},
      {"g-spaced", R"([{"id":"i","msg_body":"m","uuid":"u"}])"},
      {"h-null", "[]"},
  };
  EXPECT_EQ(Rows(), expected);

  // Loading what was saved and saving again changes nothing.
  ForcePushManager again = Manager();
  again.Load();
  again.Save();
  EXPECT_EQ(Rows(), expected);
}

TEST_F(ForcePushManagerTest, LoadReplacesTheSessionsItFindsAndKeepsTheOthers) {
  ASSERT_TRUE(Db()->InsertForcePushData({{"s", R"([{"id":"1","msg_body":"m","uuid":"u"}])"}}));
  ForcePushManager manager = Manager();
  manager.Load();
  ASSERT_TRUE(Db()->InsertForcePushData({{"s", "[]"}, {"t", R"([{"id":"2"}])"}}));
  manager.Load();
  EXPECT_TRUE(manager.sessions().at("s").empty());
  ASSERT_EQ(manager.sessions().at("t").size(), 1u);
  EXPECT_EQ(manager.sessions().at("t")[0].id, "2");
}

TEST_F(ForcePushManagerTest, SaveLeavesTheRowsAloneUnlessLoadRanForThisAccount) {
  const UserDB::RowMap stored = {{"s", R"([{"id":"1","msg_body":"m","uuid":"u"}])"}};
  ASSERT_TRUE(Db()->InsertForcePushData(stored));

  // A closed login window or a failed IM login: Save without Load.
  ForcePushManager never_loaded = Manager();
  never_loaded.Save();
  EXPECT_EQ(Rows(), stored);

  // Loaded for another account than the one logged in now.
  ForcePushManager other = Manager();
  other.Load();
  SetAccount("account-b");
  other.Save();
  EXPECT_EQ(Rows(), stored);

  // No account at all.
  nim_comp::SetImAccountSource(nullptr);
  ForcePushManager none = Manager();
  none.Load();
  none.Save();
  EXPECT_EQ(Rows(), stored);
}

TEST_F(ForcePushManagerTest, AnUnreadableDatabaseLoadsNothingAndIsNeverWritten) {
  talvo_test::WriteFile(Path(), "not a database at all, but someone's file");
  ForcePushManager manager = Manager();
  manager.Load();
  EXPECT_TRUE(manager.sessions().empty());
  manager.Save();
  EXPECT_EQ(talvo_test::ReadFile(Path()), "not a database at all, but someone's file");

  ForcePushManager no_db([] { return static_cast<UserDB*>(nullptr); });
  no_db.Load();
  no_db.Save();
  EXPECT_TRUE(no_db.sessions().empty());
}

TEST(ForcePushStoredText, EmptyListsAndRecords) {
  EXPECT_EQ(ForcePushManager::ToStoredText({}, true), "null");
  EXPECT_EQ(ForcePushManager::ToStoredText({}, false), "[]");
  EXPECT_EQ(ForcePushManager::ToStoredText({{"b\"q", "i", "u"}}, true),
            R"([{"id":"i","msg_body":"b\"q","uuid":"u"}])");
  for (const char* data : {"", "[", "\"text\"", "42", "null", "{}"}) {
    EXPECT_TRUE(ForcePushManager::FromStoredText(data).empty()) << data;
  }
}

}  // namespace
