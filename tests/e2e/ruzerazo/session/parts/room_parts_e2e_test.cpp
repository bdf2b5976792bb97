// The room session's service-backed parts against a real talvo-service on loopback: the emoji
// catalogue lands in the application context with its pictures in the download cache, the
// allowance marks what the user may use and toasts a new unlock once; the server kick-out
// removes a member from the chat room and its reply is logged; the sound level leaves through
// the IM chat room as a custom message every member receives.
#include <gtest/gtest.h>

#include <json/reader.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "api/endpoints.h"
#include "api/reply_parser.h"
#include "app/log/log.h"
#include "awaited_result.h"
#include "e2e/service/signed_client.h"
#include "e2e/service_fixture.h"
#include "im_link_test_client.h"
#include "login/context/app_context.h"
#include "login/records/account_info.h"
#include "platform/base/string_util.h"
#include "platform/nim/protocol/im_link_protocol.h"
#include "platform/nim/protocol/im_room_protocol.h"
#include "platform/nim/wrapper/nim_client.h"
#include "platform/nim/wrapper/nim_http.h"
#include "platform/nim/wrapper/nim_plugin.h"
#include "platform/nim/wrapper/nim_ruzerazo.h"
#include "ruzerazo/session/emoji_manager.h"
#include "ruzerazo/session/request_helper.h"
#include "ruzerazo/session/room_message_senders.h"
#include "scoped_env.h"
#include "scoped_temp_dir.h"
#include "service/protocol.h"
#include "ui/http/http_cache_file.h"
#include "ui/http/http_service.h"
#include "unit/api/api_test_support.h"
#include "wait_until.h"

namespace talvo_test {
namespace {

namespace fs = std::filesystem;
namespace im = im_link;
namespace room = im_room;
using nim_ruzerazo::RuzeRazo;

const std::string kAppKey(talvo::service::protocol::kImAppKey);
const std::string kImPassword(talvo::service::protocol::kImPassword);

// Demo data (service/seed.cpp): 13800000001 owns room 100001 (chat room 5000000001), has two
// emojis unlocked today (one newly) and bought emoji 6.
constexpr char kOwner[] = "13800000001";
constexpr char kMember[] = "13800000008";  // owns another room; a plain member here
constexpr char kRoomId[] = "100001";
constexpr std::int64_t kChatRoomId = 5000000001;

Json::Value Parse(const std::string& text) {
  Json::Value value;
  Json::Reader().parse(text, value);
  return value;
}

// A file that cannot be opened reads as empty text, so `LogLines` finds nothing before the log
// exists and the waits built on it keep polling.
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// One service, one pair of temporary directories and one HTTP transport serve the whole suite,
// while the UI thread and the toast recorder are new for each test. The derived fixture counts as
// a suite of its own for gtest, so the suite steps run again for it with a new service.
class RoomPartsE2eTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    home_ = std::make_unique<ScopedTempDir>();
    downloads_ = std::make_unique<ScopedTempDir>();
    // Both variables are set before the service and the transport start, so code that looks up the
    // user data or temporary directory ends up in the two scoped directories.
    data_home_ = std::make_unique<ScopedEnv>("XDG_DATA_HOME", home_->path().c_str());
    tmpdir_ = std::make_unique<ScopedEnv>("TMPDIR", downloads_->path().c_str());
    service_ = std::make_unique<ServiceFixture>();
    ASSERT_TRUE(service_->Start()) << service_->error();
    service_->ExportClientEnvironment();
    // The transport picks up the service's address when its thread starts, so this has to come
    // after `ExportClientEnvironment`.
    nim_http::Init();
  }
  static void TearDownTestSuite() {
    nim_http::Uninit();
    if (service_) EXPECT_EQ(service_->Stop(), 0);
    service_.reset();
    // The variables are restored before their directories go, so neither points at a removed path
    // in between.
    tmpdir_.reset();
    data_home_.reset();
    downloads_.reset();
    home_.reset();
  }

  // `AppContext` is a singleton that outlives the test, so each test begins with a blank account
  // instead of the token the previous one left.
  void SetUp() override { AppContext::GetInstance()->SetAccountInfo(AccountInfo()); }
  void TearDown() override { AppContext::GetInstance()->ClearRoomData(); }

  // Logs the account in over HTTP and keeps it in AppContext, as the login does.
  static AccountInfo LogIn(const std::string& mobile) {
    ReplyRecorder recorder;
    api::Login(mobile, ServiceFixture::kDemoPassword, recorder.Callback());
    // The checks here are EXPECT and not ASSERT because gtest's ASSERT macros return without a
    // value and do not compile in a function that has a result.
    EXPECT_TRUE(recorder.Wait());
    Json::Value result;
    std::string code;
    std::string msg;
    EXPECT_TRUE(ParseReply(recorder.ok(), recorder.reply(), result, false, code, msg)) << msg;
    AccountInfo account(result);
    AppContext::GetInstance()->SetAccountInfo(account);
    return account;
  }

  // Gets the token through a signed client of its own, so the account in `AppContext` stays the
  // one the test logged in; `LogIn` would replace it.
  static std::string Token(const std::string& mobile) {
    SignedClient http(*service_, std::string(talvo::service::protocol::kAppSigningKey));
    return http.SessionToken(mobile);
  }

  // A bare IM link of the account, in the chat room.
  static std::unique_ptr<ImLinkTestClient> PeerInRoom(const std::string& token) {
    auto peer = std::make_unique<ImLinkTestClient>();
    std::string error;
    EXPECT_TRUE(peer->Connect({service_->address(), service_->cert_path().string()}, &error))
        << error;
    EXPECT_EQ(peer->Login(token, im::kClientPc, "peer")[im::kKeyCode].asInt(), 200);
    // Entering takes two requests: the answer to the first holds an entry token, and the second
    // hands it back together with the nick and the extensions.
    const Json::Value answer = PeerRequest(*peer, room::kTypeToken, {});
    Json::Value data(Json::objectValue);
    data[room::kKeyToken] = answer[im::kKeyData][room::kKeyToken];
    data[room::kKeyNick] = "peer";
    data[room::kKeyAvatar] = "";
    data[room::kKeyExt] = "";
    data[room::kKeyNotifyExt] = "";
    EXPECT_EQ(PeerRequest(*peer, room::kTypeEnter, data)[im::kKeyCode].asInt(), 200);
    return peer;
  }

  static Json::Value PeerRequest(ImLinkTestClient& peer, const std::string& type, Json::Value data) {
    // A `{}` argument arrives as a JSON null; it becomes an object here before the room id is put
    // in.
    if (data.isNull()) data = Json::Value(Json::objectValue);
    data[room::kKeyRoomId] = Json::Int64(kChatRoomId);
    return peer.WaitForAnswer(peer.SendRequest(type, data));
  }

  // Declared before the recorder, so the UI thread exists when the recorder is made and outlives
  // it.
  TestUiThread ui_;
  ToastRecorder toasts_;
  static inline std::unique_ptr<ScopedTempDir> home_;
  static inline std::unique_ptr<ScopedTempDir> downloads_;
  static inline std::unique_ptr<ScopedEnv> data_home_;
  static inline std::unique_ptr<ScopedEnv> tmpdir_;
  static inline std::unique_ptr<ServiceFixture> service_;
};

TEST_F(RoomPartsE2eTest, EmojiCatalogueAndAllowanceMarkWhatTheUserMayUse) {
  LogIn(kOwner);
  auto* cache = nim_comp::HttpService::GetInstance();
  cache->SetAccountSource([] { return std::string(kOwner); });
  std::mutex mutex;
  std::set<std::pair<int, std::string>> arrived;  // (type, id), once per picture
  // Both pictures of an emoji are announced under the same type and id, so the set cannot tell
  // when the second one has come. Six emojis leave 6 entries in the set but give 12 notices, and
  // the wait below is for the 12.
  int notices = 0;
  nbase::StdClosure unregister = RegHttpDownloadCallback(
      [&](HttpResourceType type, const std::string& id, const std::wstring&) {
        std::lock_guard lock(mutex);
        arrived.insert({type, id});
        ++notices;
      });

  EmojiManager manager;
  manager.FetchEmojis();
  ASSERT_TRUE(WaitUntil([] { return !AppContext::GetInstance()->GetEmojiList().empty(); }));
  const std::vector<RoomEmoji> catalogue = AppContext::GetInstance()->GetEmojiList();
  std::vector<std::string> ids;
  for (const RoomEmoji& emoji : catalogue) ids.push_back(emoji.id);
  EXPECT_EQ(ids, (std::vector<std::string>{"1", "2", "3", "4", "5", "6"}));

  // Both pictures of every emoji are fetched into the cache.
  ASSERT_TRUE(WaitUntil([&] {
    std::lock_guard lock(mutex);
    return notices >= static_cast<int>(2 * catalogue.size());
  }, std::chrono::seconds(20)));
  for (const RoomEmoji& emoji : catalogue) {
    SCOPED_TRACE(emoji.id);
    EXPECT_TRUE(arrived.count({3, emoji.id}));
    // Different addresses mean two cache files; with equal ones the loop below would be satisfied
    // by a single download.
    EXPECT_NE(emoji.gif_url, emoji.jpg_url);
    for (const std::string& url : {emoji.gif_url, emoji.jpg_url}) {
      EXPECT_TRUE(fs::exists(nim_comp::HttpCacheFilePath(cache->GetCacheDir(), url))) << url;
    }
  }
  // The callback holds references to the locals of this test and the HTTP service is a singleton,
  // so both hooks are taken off before the test goes on.
  unregister();
  cache->SetAccountSource(nullptr);

  // Before any allowance only the free ones are usable.
  std::vector<RoomEmoji> marked;
  manager.GetEmojiList(marked);
  std::vector<int> unlocked;
  for (const RoomEmoji& emoji : marked) unlocked.push_back(emoji.unlocked);
  EXPECT_EQ(unlocked, (std::vector<int>{1, 1, 1, 0, 0, 0}));

  // The first allowance reply of the run carries the new unlock: one toast.
  manager.FetchEmojiCount();
  ASSERT_TRUE(WaitUntil([&] { return manager.emoji_count() == 2; }));
  // The count and the toast are waited for separately, since seeing the one does not show that the
  // other has arrived.
  ASSERT_TRUE(toasts_.WaitFor(1));
  EXPECT_EQ(manager.get_new_emoji(), "1");
  EXPECT_EQ(manager.bought_emoji_ids(), std::vector<std::string>{"6"});
  manager.GetEmojiList(marked);
  unlocked.clear();
  std::vector<int> bought;
  for (const RoomEmoji& emoji : marked) {
    unlocked.push_back(emoji.unlocked);
    bought.push_back(emoji.bought);
  }
  // The allowance of 2 opens the first two locked emojis, 4 and 5, on top of the free 1 to 3.
  // Emoji 6 is bought, which sets its own mark and leaves `unlocked` at 0.
  EXPECT_EQ(unlocked, (std::vector<int>{1, 1, 1, 1, 1, 0}));
  EXPECT_EQ(bought, (std::vector<int>{0, 0, 0, 0, 0, 1}));
  RoomEmoji found;
  manager.FindEmoji(found, "6");
  EXPECT_EQ(found.name, "鼓掌");
  EXPECT_EQ(found.bought, 1);

  // The second says nothing new: no toast; the purchase is listed again, and kept once.
  manager.FetchEmojiCount();
  // The count stays 2 through this reply and could not show that it was handled; the new-unlock
  // value going from "1" to "0" does.
  ASSERT_TRUE(WaitUntil([&] { return manager.get_new_emoji() == "0"; }));
  EXPECT_EQ(manager.bought_emoji_ids(), std::vector<std::string>{"6"});
  const auto shown = toasts_.Flush();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].text, L"您解锁了新的动态表情!");
  EXPECT_TRUE(shown[0].on_ui_thread);

  // A session the service does not know: its refusal is toasted, the allowance stays.
  AccountInfo stranger;
  stranger.token = "no-such-session";
  AppContext::GetInstance()->SetAccountInfo(stranger);
  manager.FetchEmojiCount();
  // The two include the unlock toast from above, so this waits for the refusal as the second toast
  // of the test.
  ASSERT_TRUE(toasts_.WaitFor(2));
  EXPECT_EQ(manager.emoji_count(), 2);
  EXPECT_EQ(manager.bought_emoji_ids(), std::vector<std::string>{"6"});
}

// Adds the IM SDK to the service fixture: the account under test enters the chat room through the
// SDK, the other member through a bare link. The SDK callbacks fill `acks_` and `notifications_`
// under `mutex_`, which the tests poll, and `entered_` carries the enter result over to `EnterAs`.
class RoomPartsImE2eTest : public RoomPartsE2eTest {
 protected:
  void SetUp() override {
    RoomPartsE2eTest::SetUp();
    log_dir_ = std::make_unique<ScopedTempDir>();
    log_path_ = fs::path(log_dir_->path()) / "app.log";
    // Each test logs to a file of its own, because the kick-out test counts lines and must not
    // find those of an earlier test.
    LogFile::GetInstance()->Configure(log_path_.wstring(), kLogApp);
    nim::SdkConfig config;
    ASSERT_TRUE(nim::Client::Init(kAppKey, "ZiDedaVevu/", "", config));
    ASSERT_TRUE(RuzeRazo::Init(""));
    // The callbacks are registered before `EnterAs` starts anything, so no result can arrive
    // without a receiver.
    RuzeRazo::RegEnterCb([this](std::int64_t, NIMRuzeRazoEnterStep step, int code,
                                const nim_ruzerazo::RuzeRazoInfo&,
                                const nim_ruzerazo::RuzeRazoMemberInfo&) {
      // The callback also names the step it reports; only the result step settles `entered_`, so
      // the code of an earlier step is not taken for the outcome.
      if (step == kNIMRuzeRazoEnterStepResult) entered_.Set(code);
    });
    RuzeRazo::RegSendMsgAckCb([this](std::int64_t, int code,
                                     const nim_ruzerazo::RuzeRazoMessage& message) {
      std::lock_guard lock(mutex_);
      acks_.emplace_back(code, message);
    });
    RuzeRazo::RegNotificationCb([this](std::int64_t, const nim_ruzerazo::RuzeRazoNotification& n) {
      std::lock_guard lock(mutex_);
      notifications_.push_back(n);
    });
  }
  void TearDown() override {
    // The callbacks capture this fixture, so the SDK is shut down before its members are
    // destroyed, the chat-room part ahead of the client it was started on.
    RuzeRazo::Cleanup();
    nim::Client::Cleanup();
    // Takes the log off the temporary file before `log_dir_` removes the directory.
    LogFile::GetInstance()->Configure(L"", kLogApp);
    RoomPartsE2eTest::TearDown();
  }

  // The SDK logs in as the account and enters the chat room.
  void EnterAs(const std::string& token) {
    Result<int> login;
    ASSERT_TRUE(nim::Client::Login(kAppKey, token, kImPassword, [&login](const nim::LoginRes& r) {
      // A code other than 200 ends the wait at whatever step it comes, while a 200 counts only at
      // step 3. A 200 at an earlier step therefore just keeps the test waiting.
      if (r.res_code_ != 200 || r.login_step_ == 3) login.Set(r.res_code_);
    }));
    ASSERT_EQ(login.Wait(), 200);
    Result<std::pair<int, std::string>> enter_token;
    // The entry token is asked for over the IM login, which fixes the order: log in, request the
    // token, enter with it.
    nim::PluginIn::RuzeRazoRequestEnterAsync(
        kChatRoomId, [&](int code, const std::string& t) { enter_token.Set({code, t}); });
    const auto [code, entry] = enter_token.Wait();
    ASSERT_EQ(code, 200);
    nim_ruzerazo::RuzeRazoEnterInfo info;
    info.nick_ = "owner";
    ASSERT_TRUE(RuzeRazo::Enter(kChatRoomId, entry, info));
    // `Enter` returning true only means that the call was taken; the outcome comes through the
    // callback registered in `SetUp`.
    ASSERT_EQ(entered_.Wait(), 200);
  }

  // Log lines that contain `text`.
  std::vector<std::string> LogLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(ReadFile(log_path_));
    for (std::string line; std::getline(in, line);) {
      if (line.find(text) != std::string::npos) lines.push_back(line);
    }
    return lines;
  }

  std::unique_ptr<ScopedTempDir> log_dir_;
  fs::path log_path_;
  Result<int> entered_;
  std::mutex mutex_;
  std::vector<std::pair<int, nim_ruzerazo::RuzeRazoMessage>> acks_;
  std::vector<nim_ruzerazo::RuzeRazoNotification> notifications_;
};

TEST_F(RoomPartsImE2eTest, SoundLevelsReachEveryMemberAsCustomMessagesWithFreshIds) {
  const std::string owner = LogIn(kOwner).token;
  EnterAs(owner);
  // The peer has to be inside before the first send, as the relayed frames are read from its link.
  auto peer = PeerInRoom(Token(kMember));

  // Both levels are exact in binary, so the float that is sent equals the double compared below; a
  // level such as 0.1 would differ between the two types.
  SendSoundLevel(kChatRoomId, owner, 12.5f);
  SendSoundLevel(kChatRoomId, owner, 3.0f);

  std::vector<std::string> client_ids;
  for (double level : {12.5, 3.0}) {
    SCOPED_TRACE(level);
    // Each call takes the next matching frame, so the loop checks the two messages in the order
    // they were sent.
    const Json::Value relayed = peer->WaitFor([](const Json::Value& frame) {
      // The answer to a send request has the same frame type but carries a code; a frame without
      // one is a message relayed from another member.
      return frame[im::kKeyType].asString() == room::kTypeSendMsg && !frame.isMember(im::kKeyCode);
    });
    const Json::Value& msg = relayed[im::kKeyData][room::kKeyMsg];
    EXPECT_EQ(msg[room::kMsgType].asInt(), 100);
    EXPECT_EQ(msg[room::kMsgFromId].asString(), owner);
    EXPECT_EQ(msg[room::kMsgBody].asString(), "");
    // The attachment is JSON text inside the JSON frame and needs a parse of its own: a type of
    // 319 over a data object with the level and the user.
    const Json::Value envelope = Parse(msg[room::kMsgAttach].asString());
    EXPECT_EQ(envelope["type"].asInt(), 319);
    EXPECT_EQ(envelope["data"]["sound"].asDouble(), level);
    EXPECT_EQ(envelope["data"]["userId"].asString(), owner);
    client_ids.push_back(msg[room::kMsgClientId].asString());
  }
  EXPECT_FALSE(client_ids[0].empty());
  EXPECT_NE(client_ids[0], client_ids[1]);

  // The sender hears back through the send result, with the text it sent.
  ASSERT_TRUE(WaitUntil([&] {
    std::lock_guard lock(mutex_);
    // The peer having both messages does not mean that the send results have reached this side, so
    // they get a wait of their own.
    return acks_.size() == 2;
  }));
  std::lock_guard lock(mutex_);
  EXPECT_EQ(acks_[0].first, 200);
  EXPECT_EQ(acks_[0].second.msg_attach_, BuildSoundLevelMessage(owner, 12.5f));
}

TEST_F(RoomPartsImE2eTest, TextsCarryTheSenderAndAnEmptyTipSendsNothing) {
  const std::string owner = LogIn(kOwner).token;
  EnterAs(owner);
  auto peer = PeerInRoom(Token(kMember));
  AccountInfo account;
  account.token = owner;
  account.nickname = "小鹿";
  const std::string ext = BuildTextMessageExt(account, true, false);

  SendRoomTextMessage(kChatRoomId, "大家好<b>", ext);
  SendRoomTip(kChatRoomId, "");
  SendRoomTip(kChatRoomId, "房间信息已更新～");

  auto relayed = [&] {
    return peer->WaitFor([](const Json::Value& frame) {
      return frame[im::kKeyType].asString() == room::kTypeSendMsg && !frame.isMember(im::kKeyCode);
    })[im::kKeyData][room::kKeyMsg];
  };
  const Json::Value text = relayed();
  EXPECT_EQ(text[room::kMsgType].asInt(), 0);
  // A plain text travels in the attachment as type 0 with an empty body, and its `<b>` must arrive
  // unescaped. The tip further down is a custom message, type 100, with JSON in the same field.
  EXPECT_EQ(text[room::kMsgAttach].asString(), "大家好<b>");
  EXPECT_EQ(text[room::kMsgBody].asString(), "");
  EXPECT_EQ(text[room::kMsgExt].asString(), ext);
  EXPECT_EQ(text[room::kMsgFromId].asString(), owner);
  // The empty tip sent nothing: the next message is the tip with its text.
  const Json::Value tip = relayed();
  EXPECT_EQ(tip[room::kMsgType].asInt(), 100);
  EXPECT_EQ(tip[room::kMsgAttach].asString(), BuildRoomTipMessage("房间信息已更新～"));

  ASSERT_TRUE(WaitUntil([&] {
    std::lock_guard lock(mutex_);
    // Three calls give two acknowledgements, as the empty tip produces none.
    return acks_.size() == 2;
  }));
  std::lock_guard lock(mutex_);
  EXPECT_EQ(acks_[0].first, 200);
  EXPECT_EQ(acks_[1].first, 200);
}

TEST_F(RoomPartsImE2eTest, ServerKickOutRemovesTheMemberAndARefusalIsToldWithTheServicesText) {
  const std::string owner = LogIn(kOwner).token;
  EnterAs(owner);
  const std::string member = Token(kMember);
  auto peer = PeerInRoom(member);

  // The kick is observed in three places, each with its own wait: the exit frame on the member's
  // link, the notification the owner gets through the SDK, and the reply line in the log.
  RequestHelper::GetInstance()->SeverKickOut(kRoomId, member, "-1", "1");
  const Json::Value exited = peer->WaitForFrame(room::kTypeExited);
  EXPECT_EQ(exited[im::kKeyData][room::kKeyReason].asInt(), 2);
  ASSERT_TRUE(WaitUntil([&] {
    std::lock_guard lock(mutex_);
    for (const auto& n : notifications_) {
      if (n.id_ == nim_ruzerazo::kNotificationKicked) return true;
    }
    return false;
  }));
  ASSERT_TRUE(WaitUntil([&] { return !LogLines("SeverKickOut ret = 1 response_code = 200").empty(); }));

  // The owner cannot be kicked: the refusal is logged and the user is told the service's text.
  EXPECT_TRUE(toasts_.Flush().empty()) << "the kick that went through says nothing";
  RequestHelper::GetInstance()->SeverKickOut(kRoomId, owner, "0", "1");
  // The line of the first kick is still in the file, so the refusal is the second match and sits
  // at index 1.
  ASSERT_TRUE(WaitUntil([&] { return LogLines("SeverKickOut ret = ").size() == 2; }));
  const std::string refused = LogLines("SeverKickOut ret = ")[1];
  EXPECT_NE(refused.find("ret = 1 response_code = 200 reply = "), std::string::npos) << refused;
  // The refusal arrives with the same `ret = 1` and HTTP status 200 as the accepted kick; only the
  // code 8001 in the reply body sets it apart.
  EXPECT_NE(refused.find("8001"), std::string::npos) << refused;
  ASSERT_TRUE(toasts_.WaitFor(1));
  const auto shown = toasts_.Flush();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_FALSE(shown[0].text.empty());
  // Finding the toast's text inside the logged reply shows that the wording came from the service
  // and not from the client.
  EXPECT_NE(refused.find(nbase::WideToUTF8(shown[0].text)), std::string::npos) << refused;
}

}  // namespace
}  // namespace talvo_test
