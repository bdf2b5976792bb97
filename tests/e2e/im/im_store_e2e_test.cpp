// The IM layer over the real IM SDK and a talvo-service on loopback, the SDK logged in as the
// program would be, the other person on a bare IM link: the talk callbacks log acknowledgements
// and receipts and pass them to the open conversation's box, received messages without a valid
// extension are hidden but kept in the log, the recent sessions' unread total (the lobby's
// badge) follows live and offline messages, and the force-push rows survive logins and logouts
// in the account's encrypted database.
#include <gtest/gtest.h>
#include <json/json.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <memory>
#include <string>
#include <vector>

#include "awaited_result.h"
#include "common/json/json_write.h"
#include "e2e/platform/nim/wrapper_service_suite.h"
#include "e2e/service/signed_client.h"
#include "file_util.h"
#include "im/force_push_manager.h"
#include "im/im_account.h"
#include "im/user_db.h"
#include "im/session/session_list.h"
#include "im/session/session_manager.h"
#include "im/session/talk_callback.h"
#include "im_link_test_client.h"
#include "log_capture.h"
#include "recording_session_box.h"
#include "platform/base/framework_thread.h"
#include "platform/base/string_util.h"
#include "platform/nim/protocol/im_link_protocol.h"
#include "platform/nim/protocol/im_talk_protocol.h"
#include "platform/nim/sdk/config/link_config.h"
#include "platform/nim/wrapper/nim_client.h"
#include "platform/nim/wrapper/nim_http.h"
#include "platform/nim/wrapper/nim_msglog.h"
#include "platform/nim/wrapper/nim_session.h"
#include "platform/nim/wrapper/nim_talk.h"
#include "platform/nim/wrapper/nim_tool.h"
#include "platform/nim/wrapper/post_to_ui.h"
#include "scoped_env.h"
#include "scoped_temp_dir.h"
#include "service/protocol.h"
#include "wait_until.h"

namespace talvo_test {
namespace {

namespace im = im_link;
namespace talk = im_talk;

const std::string kAppKey(talvo::service::protocol::kImAppKey);
const std::string kImPassword(talvo::service::protocol::kImPassword);
constexpr char kDbKey[] = "7a1e0c4b9d2f8365a0b7c1d9e4f2a683";

// Runs `task` on the wrapper's UI thread and waits for it.
void OnUi(const std::function<void()>& task) {
  Result<bool> done;
  ASSERT_TRUE(nbase::ThreadManager::PostTask(nim::kUiThreadId, [&] {
    task();
    done.Set(true);
  }));
  done.Wait();
}

class ImStoreTest : public WrapperServiceSuite {
 protected:
  void SetUp() override {
    Set(nim_sdk::kServiceAddrEnv, service_->address());
    Set(nim_sdk::kServiceCaEnv, service_->cert_path().string());
    Set("XDG_DATA_HOME", folder_.path());
    nim::SdkConfig config;
    config.database_encrypt_key_ = kDbKey;
    ASSERT_TRUE(nim::Client::Init(kAppKey, "ZiDedaVevu/", "", config));
    TalkCallback::RegisterCallbacks();
  }

  void TearDown() override {
    OnUi([] { session::SessionManager::GetInstance()->RemoveSessionBox(peer_id_, nullptr); });
    OnUi([this] { list_.reset(); });
    nim::Client::Cleanup();
    nim_http::Uninit();
    nim_comp::SetImAccountSource(nullptr);
  }

  void Set(const char* name, const std::string& value) {
    env_.push_back(std::make_unique<ScopedEnv>(name, value.c_str()));
  }

  std::string Token(const std::string& mobile) {
    SignedClient http(*service_, std::string(talvo::service::protocol::kAppSigningKey));
    const std::string token = http.SessionToken(mobile);
    EXPECT_FALSE(token.empty()) << mobile;
    return token;
  }

  // As the login layer does: the IM services see the account from the IM login on.
  void LogIn(const std::string& account) {
    const std::string lower = nbase::MakeLowerString(account);
    nim_comp::SetImAccountSource([lower] { return lower; });
    Result<int> done;
    ASSERT_TRUE(nim::Client::Login(kAppKey, account, kImPassword, [&done](const nim::LoginRes& res) {
      if (res.res_code_ != 200 || res.login_step_ == 3) done.Set(res.res_code_);
    }));
    ASSERT_EQ(done.Wait(), 200);
  }

  void LogOut() {
    Result<int> done;
    nim::Client::Logout(3, [&done](int code) { done.Set(code); });
    done.Wait();
  }

  std::unique_ptr<ImLinkTestClient> Peer(const std::string& account) {
    auto peer = std::make_unique<ImLinkTestClient>();
    std::string error;
    EXPECT_TRUE(peer->Connect({service_->address(), service_->cert_path().string()}, &error)) << error;
    EXPECT_EQ(peer->Login(account, im::kClientAndroid, "peer-phone")[im::kKeyCode].asInt(), 200);
    return peer;
  }

  // A message of the peer's, with the P2PExtension a client of this program would give it.
  // A text from the peer; an invalid extension names him with a number.
  static Json::Value PeerText(const std::string& to, const std::string& id, bool valid_extension,
                              const char* name = "阿澈") {
    Json::Value ext(Json::objectValue);
    if (valid_extension) ext["name"] = name;
    else ext["name"] = 7;
    ext["avatar"] = "";  // a user without an avatar is heard too
    Json::Value msg(Json::objectValue);
    msg[talk::kMsgToType] = 0;
    msg[talk::kMsgToAccid] = to;
    msg[talk::kMsgClientId] = id;
    msg[talk::kMsgType] = 0;
    msg[talk::kMsgBody] = "text " + id;
    msg[talk::kMsgServerExt] = WriteCompactJson(ext);
    return msg;
  }

  static int PeerSend(ImLinkTestClient& peer, const Json::Value& msg) {
    Json::Value data(Json::objectValue);
    data[talk::kKeyMsg] = msg;
    return peer.WaitForAnswer(peer.SendRequest(talk::kTypeSend, data))[im::kKeyCode].asInt();
  }

  // The recent-session list as the lobby has it, with its badge total recorded.
  void MakeSessionList() {
    OnUi([this] {
      list_ = std::make_unique<session::SessionList>(nullptr);
      unregister_ = list_->RegUnreadCountChange([this](int total) {
        std::lock_guard lock(totals_mutex_);
        totals_.push_back(total);
      });
    });
  }
  int LastTotal() {
    std::lock_guard lock(totals_mutex_);
    return totals_.empty() ? -1 : totals_.back();
  }
  bool WaitForTotal(int total) {
    return WaitUntil([&] { return LastTotal() == total; }, std::chrono::milliseconds(15000));
  }

  // Waits until every message lookup asked so far has been answered on the UI thread: the
  // SDK answers them in order, so a last one's answer comes after theirs.
  static void DrainLookups() {
    Result<bool> answered;
    ASSERT_TRUE(nim::MsgLog::QueryMsgByIDAysnc(
        "no-such-message", [&answered](int, const std::string&, const nim::IMMessage&) { answered.Set(true); }));
    answered.Wait();
  }

  nim::SessionDataList Sessions() {
    Result<nim::SessionDataList> result;
    EXPECT_TRUE(nim::Session::QueryAllRecentSessionAsync(
        [&result](int, const nim::SessionDataList& list) { result.Set(list); }));
    return result.Wait();
  }

  nim::QueryMsglogResult History(const std::string& session, int limit) {
    Result<nim::QueryMsglogResult> result;
    EXPECT_TRUE(nim::MsgLog::QueryMsgAsync(
        session, nim::kNIMSessionTypeP2P, limit, 0,
        [&result](int, const std::string&, nim::NIMSessionType, const nim::QueryMsglogResult& r) {
          result.Set(r);
        }));
    return result.Wait();
  }

  ScopedTempDir folder_;
  std::vector<std::unique_ptr<ScopedEnv>> env_;
  std::unique_ptr<session::SessionList> list_;
  nbase::StdClosure unregister_;
  std::mutex totals_mutex_;
  std::vector<int> totals_;
  static inline std::string peer_id_;
};

TEST_F(ImStoreTest, TalkCallbacksLogAndPassAcksAndReceiptsAndTheBadgeFollowsMessages) {
  LogCapture log(folder_.path() + "talvo.log");
  const std::string a = Token("13800000008");
  const std::string b = Token("13800000009");
  peer_id_ = b;
  auto peer_b = Peer(b);
  RecordingSessionBox box(b);
  OnUi([&] { ASSERT_TRUE(session::SessionManager::GetInstance()->AddSessionBox(b, &box)); });
  MakeSessionList();
  LogIn(a);

  // A's message, as a conversation sends it: acknowledged to its box, then read by B.
  nim::MessageSetting setting;
  setting.server_ext_["nameTo"] = "开黑队长";
  setting.server_ext_["avatarTo"] = "";
  setting.server_ext_["name"] = "晚安姐姐";
  setting.server_ext_["avatar"] = "";
  const nim::IMMessage sent = nim::Talk::CreateTextMessage(b, "hello 你好", setting);
  ASSERT_TRUE(nim::Talk::SendMsg(sent.ToJsonString()));
  ASSERT_TRUE(WaitUntil([&] {
    int n = 0;
    OnUi([&] { n = static_cast<int>(box.acks.size()); });
    return n == 1;
  }));
  int64_t server_time = 0;
  OnUi([&] {
    EXPECT_EQ(box.acks[0].client_msg_id, sent.client_msg_id_);
    EXPECT_EQ(box.acks[0].code, 200);
    server_time = box.acks[0].time;
  });
  EXPECT_GT(server_time, 0);
  const Json::Value got = peer_b->WaitForFrame(talk::kTypeMsg)[im::kKeyData][talk::kKeyMsg];
  EXPECT_EQ(got[talk::kMsgClientId].asString(), sent.client_msg_id_);

  Json::Value receipt(Json::objectValue);
  receipt[talk::kKeyTalkId] = a;
  receipt[talk::kKeyTime] = Json::Int64(server_time);
  ASSERT_EQ(peer_b->WaitForAnswer(peer_b->SendRequest(talk::kTypeReceipt, receipt))[im::kKeyCode].asInt(), 200);
  ASSERT_TRUE(WaitUntil([&] {
    int n = 0;
    OnUi([&] { n = box.status_changes; });
    return n == 1;
  }));
  const std::string masked_b = b.substr(0, 3) + "******" + b.substr(b.size() - 3);
  EXPECT_EQ(log.Count("OnSendMsgCallback: id=" + masked_b + " msg_id=" + sent.client_msg_id_ + " code=200"), 1)
      << log.Text();
  EXPECT_EQ(log.Count("TalkCallback: OnMsgStatusChangedCallback"), 1);

  // B writes: one message without a valid extension, then three with one, the last naming
  // him with an empty name (shown all the same, under his account). The invalid one is hidden
  // but stays in A's log, where the SDK counts it unread with the others: the badge shows the
  // session's count.
  ASSERT_EQ(PeerSend(*peer_b, PeerText(a, "bad-name", false)), 200);
  for (int i = 0; i < 3; ++i) {
    ASSERT_EQ(PeerSend(*peer_b, PeerText(a, "live-" + std::to_string(i), true, i == 2 ? "" : "阿澈")), 200);
  }
  ASSERT_TRUE(WaitForTotal(4)) << LastTotal();
  ASSERT_TRUE(WaitUntil([&] { return log.Count("SessionManager::AddNewMsg: ") == 3; })) << log.Text();
  EXPECT_EQ(log.Count("OnReceiveMsgCallback: bad-name has no valid extension, not shown"), 1);
  // The open conversation gets the three live texts, in order, in the window it has.
  OnUi([&] {
    ASSERT_EQ(box.added.size(), 3u);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(box.added[i].client_msg_id_, "live-" + std::to_string(i));
    EXPECT_EQ(box.new_windows, std::vector<bool>(3, false));
  });
  EXPECT_EQ(History(b, 10).msglogs_.size(), 5u) << "the invalid message is kept in the log";

  // Seeing the conversation clears its count here and in the SDK.
  OnUi([&] { list_->ResetUnreadCount(b); });
  EXPECT_EQ(LastTotal(), 0);
  EXPECT_TRUE(WaitUntil([&] { return Sessions().unread_count_ == 0; }));
}

TEST_F(ImStoreTest, TwentyFiveOfflineMessagesGiveUnreadTwentyFiveAtTheNextLogin) {
  const std::string a = Token("13800000010");
  const std::string b = Token("13800000011");
  auto peer_b = Peer(b);
  for (int i = 0; i < 25; ++i) ASSERT_EQ(PeerSend(*peer_b, PeerText(a, "off-" + std::to_string(i), true)), 200);

  MakeSessionList();
  LogIn(a);
  // The lobby's first query, as the session-list manager hands it to the list; the login's
  // offline batch may still be on its way, and its session change fills the list then.
  OnUi([&] {
    ASSERT_TRUE(nim::Session::QueryAllRecentSessionAsync([&](int, const nim::SessionDataList& sessions) {
      for (const auto& data : sessions.sessions_) list_->AddSessionItem(data);
    }));
  });
  ASSERT_TRUE(WaitForTotal(25)) << LastTotal();
  DrainLookups();  // the query's and the change's lookups both answered
  int listed = 0;
  OnUi([&] { listed = list_->GetUnreadCount(b); });
  EXPECT_EQ(listed, 25);
  EXPECT_EQ(Sessions().unread_count_, 25);

  // Marking everything read (the badge's click): the SDK's reset of every session (id ""),
  // then the list's, as the session manager does it for the lobby's list.
  Result<int> reset;
  OnUi([&] {
    ASSERT_TRUE(nim::Session::ResetAllUnreadCountAsync([&](int code, const nim::SessionData& change, int) {
      EXPECT_EQ(change.id_, "");
      if (code == 200) list_->ResetUnreadCount(change.id_);
      reset.Set(code);
    }));
  });
  EXPECT_EQ(reset.Wait(), 200);
  EXPECT_EQ(LastTotal(), 0);
}

// The recent sessions' last messages looked up at once answer as one lookup each would: a message
// deleted from the log, a session left without one ("") and an unknown id find nothing.
TEST_F(ImStoreTest, LastMessagesLookedUpAtOnceAnswerAsOneByOne) {
  const std::string a = Token("13800000013");
  const std::string b = Token("13800000014");
  const std::string c = Token("13800000015");
  auto peer_b = Peer(b);
  auto peer_c = Peer(c);
  for (int i = 0; i < 3; ++i) ASSERT_EQ(PeerSend(*peer_b, PeerText(a, "many-" + std::to_string(i), true)), 200);
  ASSERT_EQ(PeerSend(*peer_c, PeerText(a, "many-c", true)), 200);
  LogIn(a);
  ASSERT_TRUE(WaitUntil([&] { return History(b, 10).msglogs_.size() == 3 && History(c, 10).msglogs_.size() == 1; }));
  for (const char* gone : {"many-2", "many-c"}) {
    Result<int> deleted;
    const std::string session = gone == std::string("many-c") ? c : b;
    ASSERT_TRUE(nim::MsgLog::DeleteAsync(session, nim::kNIMSessionTypeP2P, gone,
                                         [&deleted](int code, const std::string&) { deleted.Set(code); }));
    ASSERT_EQ(deleted.Wait(), 200) << gone;
  }
  std::vector<std::string> ids;
  for (const nim::SessionData& data : Sessions().sessions_) ids.push_back(data.msg_id_);
  ASSERT_EQ(ids.size(), 2u);
  EXPECT_NE(std::find(ids.begin(), ids.end(), "many-1"), ids.end()) << "b's last message left";
  EXPECT_NE(std::find(ids.begin(), ids.end(), ""), ids.end()) << "c has none left";
  for (const char* more : {"many-2", "many-c", "no-such-message", "many-0", "many-1"}) ids.push_back(more);

  Result<std::map<std::string, nim::IMMessage>> at_once;
  ASSERT_TRUE(nim::MsgLog::QueryMsgsByIDsAsync(ids, [&at_once](int code, const std::map<std::string, nim::IMMessage>& found) {
    EXPECT_EQ(code, 200);
    at_once.Set(found);
  }));
  const std::map<std::string, nim::IMMessage> found = at_once.Wait();
  for (const std::string& id : ids) {
    Result<std::pair<int, std::string>> one;
    ASSERT_TRUE(nim::MsgLog::QueryMsgByIDAysnc(id, [&one](int code, const std::string&, const nim::IMMessage& msg) {
      one.Set({code, msg.ToJsonString()});
    }));
    const auto [code, text] = one.Wait();
    const auto it = found.find(id);
    ASSERT_EQ(code == 200, it != found.end()) << "id " << id;
    if (it != found.end()) EXPECT_EQ(it->second.ToJsonString(), text) << "id " << id;
  }
  EXPECT_EQ(found.size(), 2u);
  EXPECT_EQ(found.count("many-0") + found.count("many-1"), 2u);
}

TEST_F(ImStoreTest, ForcePushRowsSurviveLoginsAndLogoutsInTheAccountsEncryptedDatabase) {
  const std::string a = Token("13800000012");
  const std::string account = nbase::MakeLowerString(a);
  const std::string folder = folder_.path() + "ZiDedaVevu/" + account + "/";
  std::filesystem::create_directories(folder);
  const std::string path = folder + "msg_extend.db";
  const std::string key = nim::Tool::GetMd5(account);
  ASSERT_EQ(key.size(), 32u);
  // Stored by another writer with spaces: the first Save rewrites them in the compact form.
  const nim_comp::UserDB::RowMap seeded = {
      {"peer-1", R"([ {"uuid": "u-1", "msg_body": "@晚安 看这里", "id": "1"} ])"},
      {"peer-2", R"([{"id":"2","msg_body":"b","uuid":"u-2"}, {"id":"3","msg_body":"c","uuid":"u-3"}])"},
  };
  const nim_comp::UserDB::RowMap saved = {
      {"peer-1", R"([{"id":"1","msg_body":"@晚安 看这里","uuid":"u-1"}])"},
      {"peer-2", R"([{"id":"2","msg_body":"b","uuid":"u-2"},{"id":"3","msg_body":"c","uuid":"u-3"}])"},
  };
  {
    nim_comp::UserDB seed(path, key);
    ASSERT_TRUE(seed.IsLoaded());
    ASSERT_TRUE(seed.InsertForcePushData(seeded));
  }
  auto* store = nim_comp::ForcePushManager::GetInstance();
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run);
    LogIn(a);
    OnUi([&] { store->Load(); });
    // The program's database is this account's (one per process: run the test once per process).
    ASSERT_NE(nim_comp::UserDB::GetInstance(), nullptr);
    ASSERT_EQ(nim_comp::UserDB::GetInstance()->path(), path);
    EXPECT_EQ(store->sessions().size(), 2u);
    EXPECT_EQ(store->sessions().at("peer-2").size(), 2u);
    LogOut();
    OnUi([&] { store->Save(); });
    nim_comp::UserDB::RowMap rows;
    nim_comp::UserDB(path, key).QueryAllForcePushData(rows);
    EXPECT_EQ(rows, saved);
  }
  EXPECT_TRUE(std::filesystem::exists(folder + "msg.db")) << "beside the SDK's own store";
  EXPECT_NE(ReadFile(path).rfind("SQLite format 3", 0), 0u) << "encrypted";
}

}  // namespace
}  // namespace talvo_test
