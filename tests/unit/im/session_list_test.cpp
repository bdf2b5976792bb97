// session::SessionList's unread counts and their total (the lobby's badge), with the message
// log's lookup answered by the test: sessions whose last message lacks a valid extension are
// not counted, a listed later message stands against an older change, resets and observers.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "im/im_account.h"
#include "im/session/session_list.h"
#include "im/session/session_list_manager.h"
#include "im/session/session_manager.h"
#include "platform/nim/c_api/nim_session_def.h"
#include "unit/im/session_test_accounts.h"

namespace {

using im_session_test::kSelf;

class SessionListTest : public testing::Test {
 protected:
  void SetUp() override { nim_comp::SetImAccountSource([] { return std::string(kSelf); }); }
  void TearDown() override { nim_comp::SetImAccountSource(nullptr); }

  // The log: message client id -> message (valid when its extension is an object with the
  // peer's names; an invalid one names him with a list).
  void Log(const std::string& id, const std::string& peer, bool valid) {
    nim::IMMessage msg;
    msg.client_msg_id_ = id;
    msg.sender_accid_ = peer;
    msg.receiver_accid_ = kSelf;
    Json::Value ext(Json::objectValue);
    if (valid) ext["name"] = "name of " + peer;
    else ext["name"] = Json::Value(Json::arrayValue);
    ext["avatar"] = "";
    msg.msg_setting_.server_ext_ = ext;
    log_[id] = msg;
  }

  session::SessionList::MessageLookup Lookup() {
    return [this](const std::vector<std::string>& ids, const nim::MsgLog::QueryMsgsByIDsCallback& answer) {
      ++lookups_;
      std::map<std::string, nim::IMMessage> found;
      for (const std::string& id : ids) {
        if (log_.count(id)) found[id] = log_[id];
      }
      answer(200, found);
    };
  }

  static nim::SessionData Change(const std::string& peer, const std::string& msg_id, int64_t time,
                                 int unread, int command = kNIMSessionCommandAdd) {
    nim::SessionData data;
    data.id_ = peer;
    data.msg_id_ = msg_id;
    data.msg_timetag_ = time;
    data.unread_count_ = unread;
    data.command_ = command;
    data.last_updated_msg_ = command == kNIMSessionCommandAdd || command == kNIMSessionCommandMsgDeleted;
    return data;
  }

  std::map<std::string, nim::IMMessage> log_;
  int lookups_ = 0;
};

TEST_F(SessionListTest, TheTotalCountsListedSessionsWithAValidLastMessage) {
  Log("m1", "peer-a", true);
  Log("m2", "peer-b", true);
  Log("m3", "peer-c", false);
  session::SessionList list(nullptr, Lookup());
  std::vector<int> totals;
  auto unregister = list.RegUnreadCountChange([&](int total) { totals.push_back(total); });

  list.AddSessionItem(Change("peer-a", "m1", 100, 3));
  list.AddSessionItem(Change("peer-b", "m2", 200, 25));
  list.AddSessionItem(Change("peer-c", "m3", 300, 7));     // no valid extension: not listed
  list.AddSessionItem(Change("peer-d", "missing", 400, 9));  // last message not in the log
  EXPECT_EQ(list.total_unread(), 28);
  EXPECT_EQ(totals, (std::vector<int>{3, 28}));
  EXPECT_EQ(list.GetUnreadCount("peer-c"), -1);
  EXPECT_EQ(list.GetUnreadCount("peer-d"), -1);
  EXPECT_EQ(list.size(), 2u);

  unregister();
  list.AddSessionItem(Change("peer-a", "m1", 100, 4));
  EXPECT_EQ(totals.size(), 2u) << "an ended registration hears nothing";
  EXPECT_EQ(list.total_unread(), 29);
}

TEST_F(SessionListTest, AListedLaterMessageStandsAgainstAnOlderChangeButTakesItsUnreadCount) {
  Log("new", "peer", true);
  Log("old", "peer", true);
  session::SessionList list(nullptr, Lookup());
  list.AddSessionItem(Change("peer", "new", 500, 2));
  list.AddSessionItem(Change("peer", "old", 400, 6));
  EXPECT_EQ(list.GetUnreadCount("peer"), 6);
  // A deletion (command 5) is taken whatever its time.
  list.AddSessionItem(Change("peer", "old", 300, 1, kNIMSessionCommandMsgDeleted));
  EXPECT_EQ(list.GetUnreadCount("peer"), 1);
}

TEST_F(SessionListTest, ChangesAreFollowedOnlyWithANewLastMessageAndASuccessCode) {
  Log("m1", "peer-a", true);
  Log("m2", "peer-b", true);
  session::SessionList list(nullptr, Lookup());
  list.OnChangeCallback(200, Change("peer-a", "m1", 100, 5), 5);
  EXPECT_EQ(list.GetUnreadCount("peer-a"), 5);
  list.OnChangeCallback(500, Change("peer-b", "m2", 100, 5), 10);  // error: only logged
  nim::SessionData reset = Change("peer-a", "m1", 100, 0, kNIMSessionCommandAllUnreadReset);
  list.OnChangeCallback(200, reset, 0);  // no new last message: nothing
  nim::SessionData removed = Change("peer-a", "m1", 100, 0, kNIMSessionCommandRemove);
  list.OnChangeCallback(200, removed, 0);
  EXPECT_EQ(list.GetUnreadCount("peer-a"), 5);
  EXPECT_EQ(list.GetUnreadCount("peer-b"), -1);
  // A new last message read elsewhere (unread 0) resets the session.
  list.OnChangeCallback(200, Change("peer-a", "m1", 150, 0), 0);
  EXPECT_EQ(list.GetUnreadCount("peer-a"), 0);
}

TEST_F(SessionListTest, ResetsClearOneSessionOrEveryOneAndTellTheTotal) {
  Log("m1", "peer-a", true);
  Log("m2", "peer-b", true);
  session::SessionList list(nullptr, Lookup());
  list.AddSessionItem(Change("peer-a", "m1", 100, 3));
  list.AddSessionItem(Change("peer-b", "m2", 200, 4));
  std::vector<int> totals;
  auto unregister = list.RegUnreadCountChange([&](int total) { totals.push_back(total); });
  list.ResetUnreadCount("peer-a");
  list.ResetUnreadCount("nobody");  // not listed: nothing told
  EXPECT_EQ(totals, (std::vector<int>{4}));
  list.ResetUnreadCount("");
  EXPECT_EQ(totals, (std::vector<int>{4, 0}));
  EXPECT_EQ(list.GetUnreadCount("peer-b"), 0);
}

TEST_F(SessionListTest, ALookupAnsweredAfterTheListIsGoneDoesNothing) {
  Log("m1", "peer-a", true);
  nim::MsgLog::QueryMsgsByIDsCallback late;
  int told = 0;
  {
    session::SessionList list(nullptr, [&](const std::vector<std::string>&, const nim::MsgLog::QueryMsgsByIDsCallback& answer) {
      late = answer;
    });
    list.RegUnreadCountChange([&](int) { ++told; });
    list.AddSessionItem(Change("peer-a", "m1", 100, 3));
  }
  ASSERT_TRUE(late);
  late(200, {{"m1", log_["m1"]}});
  EXPECT_EQ(told, 0);
}

// A login's sync tells hundreds of changes in a row: the changes of one run are looked up
// together, those not followed left out, and taken in the order they came, as one lookup each
// would have been; the total is told once. Lookups go at once, and the log answers them in the
// order asked.
TEST_F(SessionListTest, AChangesRunIsLookedUpTogetherAndTakenInOrder) {
  for (const char* id : {"a1", "a2", "a3"}) Log(id, "peer-a", true);
  Log("b1", "peer-b", true);
  Log("c1", "peer-c", false);
  std::vector<std::vector<std::string>> asked;
  std::vector<nim::MsgLog::QueryMsgsByIDsCallback> answers;
  session::SessionList list(nullptr, [&](const std::vector<std::string>& ids, const nim::MsgLog::QueryMsgsByIDsCallback& answer) {
    asked.push_back(ids);
    answers.push_back(answer);
  });
  const auto answer = [&](size_t nth) {
    std::map<std::string, nim::IMMessage> found;
    for (const std::string& id : asked[nth]) {
      if (log_.count(id)) found[id] = log_[id];
    }
    answers[nth](200, found);
  };
  std::vector<int> totals;
  auto unregister = list.RegUnreadCountChange([&](int total) { totals.push_back(total); });
  const auto run = [](std::vector<nim::SessionData> changes) {
    std::vector<nim::SessionChange> told;
    for (const nim::SessionData& data : changes) told.push_back({200, data, 0});
    return told;
  };

  list.OnChangeCallbacks(run({Change("peer-a", "a1", 100, 1), Change("peer-a", "a3", 300, 3)}));
  list.AddSessionItems({Change("peer-b", "b1", 150, 4), Change("peer-c", "c1", 160, 5)});
  std::vector<nim::SessionChange> later = run({Change("peer-a", "a2", 200, 7),  // older than a3: its count only
                                               Change("peer-a", "a3", 300, 0, kNIMSessionCommandRemove),
                                               Change("peer-d", "", 170, 1)});  // no message: not listed
  later.insert(later.begin() + 1, {500, Change("peer-e", "b1", 400, 1), 0});   // an error: only logged
  list.OnChangeCallbacks(later);
  list.OnChangeCallbacks(run({Change("peer-a", "a1", 100, 1, kNIMSessionCommandRemove)}));  // nothing to look up
  ASSERT_EQ(asked, (std::vector<std::vector<std::string>>{{"a1", "a3"}, {"b1", "c1"}, {"a2", ""}}));
  EXPECT_EQ(list.size(), 0u);

  answer(0);
  EXPECT_EQ(list.GetUnreadCount("peer-a"), 3);
  EXPECT_EQ(list.rows()[0].data.msg_id_, "a3");
  answer(1);
  EXPECT_EQ(list.GetUnreadCount("peer-b"), 4);
  EXPECT_EQ(list.GetUnreadCount("peer-c"), -1);
  answer(2);
  EXPECT_EQ(list.GetUnreadCount("peer-a"), 7);
  EXPECT_EQ(list.rows()[0].data.msg_id_, "a3") << "the later message stands";
  EXPECT_EQ(list.GetUnreadCount("peer-d"), -1);
  EXPECT_EQ(list.GetUnreadCount("peer-e"), -1);
  EXPECT_EQ(list.size(), 2u);
  EXPECT_EQ(totals, (std::vector<int>{3, 7, 11})) << "once a run";
}

TEST(SessionListManagerSeam, WithoutAListNothingIsCountedAndResetsAreHarmless) {
  auto* manager = session::SessionListManager::GetInstance();
  manager->AttachListBox(nullptr);
  EXPECT_EQ(manager->GetSessionList(), nullptr);
  manager->OnQueryAllRecentSession({nim::SessionData()});
  manager->RegUnreadCountChange([](int) {})();
  session::SessionManager::ResetSessionUnread(nim::SessionData());
}

}  // namespace
