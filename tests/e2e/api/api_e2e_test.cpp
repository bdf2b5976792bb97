// The HTTP API client against the real talvo-service, through the IM SDK's transport:
// endpoints reach the service over verified HTTPS and their replies parse into the records;
// every kind of failure gives its result and toast.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>

#include "api/api_constants.h"
#include "api/api_hosts.h"
#include "api/endpoints.h"
#include "api/legacy_request.h"
#include "api/reply_parser.h"
#include "api/request_headers.h"
#include "api/room_command.h"
#include "api/server_error.h"
#include "common/json/json_read.h"
#include "e2e/service_fixture.h"
#include "login/context/app_context.h"
#include "login/records/account_info.h"
#include "login/records/room_info.h"
#include "login/records/room_summary.h"
#include "login/records/room_tab.h"
#include "platform/base/string_util.h"
#include "platform/nim/sdk/config/service_config.h"
#include "platform/nim/wrapper/nim_http.h"
#include "platform/nim/wrapper/nim_nos.h"
#include "ruzerazo/session/records/gift_info.h"
#include "ruzerazo/session/records/room_emoji.h"
#include "scoped_env.h"
#include "service/protocol.h"
#include "service/room/room_command_codes.h"
#include "unit/api/api_test_support.h"
#include "unit/platform/nim/http_completion_recorder.h"
#include "unit/platform/nim/local_tls_server.h"
#include "wait_until.h"

namespace {

using talvo_test::LocalTlsServer;
using talvo_test::ReplyRecorder;
using talvo_test::ScopedServiceEnv;
using talvo_test::ServiceFixture;
namespace svc = talvo::service::protocol;
namespace room_cmd = talvo::service::room_cmd;

// ParseReply or ParseRoomReply: the parser of a reply's envelope.
using EnvelopeParser = bool (*)(bool, const std::string&, Json::Value&, bool, std::string&,
                                std::string&);

// One reply as the callback received it.
struct Reply {
  // The defaults double as the result of a call that never completed: not ok, response code 0 and
  // no text.
  bool ok = false;
  int response_code = 0;
  std::string text;
};

// Turns an asynchronous endpoint into a blocking call: the endpoint gets the recorder's callback,
// and Wait holds this thread until the reply is in. When the wait gives up, the default Reply goes
// back, so a missing answer reads as a failed one and the caller's own checks report it.
Reply Call(const std::function<void(const ReplyCallback&)>& endpoint) {
  ReplyRecorder recorder;
  endpoint(recorder.Callback());
  if (!recorder.Wait()) return {};
  return {recorder.ok(), recorder.response_code(), recorder.reply()};
}

// A request straight through the transport with the given headers instead of the API client's.
Reply RawPost(const std::string& url, const std::string* body,
              const std::vector<HeaderField>& headers) {
  talvo_test::HttpCompletionRecorder recorder;
  auto handle = nim_http::CreateRequest(url, body ? body->data() : nullptr, body ? body->size() : 0,
                                        &talvo_test::HttpCompletionRecorder::OnCompleted,
                                        &recorder);
  // The pairs go out as given, with no signing here, which lets a test send headers that were
  // altered after signing or none at all. X-AppKey is the one name held back from the list.
  for (const auto& [name, value] : headers) {
    if (name != "X-AppKey") nim_http::AddRequestHeader(handle, name, value);
  }
  // The body decides the method: a null body leaves the request's method as created and has length
  // 0, while an empty but non-null string still makes it a POST. Headers and method have to be in
  // place before PostRequest hands the request over.
  if (body) nim_http::SetRequestMethodAsPost(handle);
  nim_http::PostRequest(handle);
  if (!recorder.WaitForCall()) return {};
  return {recorder.result, recorder.response_code, recorder.content};
}

// The payload of an accepted main-envelope reply; fails the test otherwise.
Json::Value Accepted(const Reply& reply) {
  Json::Value result;
  std::string code, msg;
  // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that returns
  // a value. After a failure the test therefore goes on with whatever the parser left in the
  // result. The false keeps the parser from showing a toast; ParseWithToast passes true in the
  // same place.
  EXPECT_TRUE(ParseReply(reply.ok, reply.text, result, false, code, msg))
      << "code " << code << " msg " << msg << " reply " << reply.text;
  return result;
}

// What a parser reported for a reply that is expected to be refused. `parsed` starts as true, so
// an object that no parser filled in fails the EXPECT_FALSE checks instead of passing for a
// refusal.
struct Refusal {
  bool parsed = true;
  std::string code;
  std::string msg;
};

// Parses with toasts switched on and drops the payload, as the callers look at the code, the
// message and the toast. The default parser reads the main envelope; replies from the room host
// need &ParseRoomReply passed explicitly.
Refusal ParseWithToast(const Reply& reply, EnvelopeParser parse = &ParseReply) {
  Json::Value result;
  Refusal refusal;
  refusal.parsed = parse(reply.ok, reply.text, result, true, refusal.code, refusal.msg);
  return refusal;
}

// Runs the client's endpoints against one service that the whole suite shares, while the UI thread
// and the toast recorder are new for each test. What a test changes in the service stays changed
// for the tests after it, so tests must not rely on state that another one may use up. The account
// that requests act for is process-wide as well: it sits in AppContext, and LogIn replaces it.
class ApiE2eTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    service_ = new ServiceFixture();
    // A failed start returns from here, before the client's environment is exported and the HTTP
    // layer is initialised.
    ASSERT_TRUE(service_->Start()) << service_->error();
    service_->ExportClientEnvironment();
    nim_http::Init();
  }
  static void TearDownTestSuite() {
    // A service that stops with anything but 0 fails the suite, even if each test passed.
    EXPECT_EQ(service_->Stop(), 0);
    delete service_;
    service_ = nullptr;
  }

  // Undoes what an earlier test may have left behind in the process: the logged-in account, and an
  // environment pointing at a LocalTlsServer instead of the shared service. A test that needs a
  // session has to call LogIn itself.
  void SetUp() override {
    AppContext::GetInstance()->SetAccountInfo(AccountInfo());
    service_->ExportClientEnvironment();
  }

  // Logs a demo account in and keeps its account in AppContext.
  static AccountInfo LogIn(const std::string& mobile = ServiceFixture::kDemoMobile) {
    // The account goes into AppContext because many endpoints take only a callback and act for the
    // account stored there. A second LogIn switches those endpoints to the new account; a token
    // kept from the first can still be passed as an argument. The demo accounts logged in this way
    // share one password, so the mobile number alone picks the account.
    const Json::Value result = Accepted(Call([&](const ReplyCallback& cb) {
      api::Login(mobile, ServiceFixture::kDemoPassword, cb);
    }));
    AccountInfo account(result);
    AppContext::GetInstance()->SetAccountInfo(account);
    return account;
  }

  // The last toast shown, or "" when none was.
  std::wstring LastToast() {
    const auto shown = toasts_.Flush();
    // back() on an empty list would be undefined, so no toast becomes an empty text, which then
    // fails the comparison with any expected wording.
    return shown.empty() ? L"" : shown.back().text;
  }

  // The reply fails to parse without a code, showing `toast`.
  void ExpectFailureToast(const Reply& reply, const std::wstring& toast) {
    // Empty code and message are what tell a transport or parse failure from a refusal by the
    // service, which carries both.
    const Refusal refusal = ParseWithToast(reply);
    EXPECT_FALSE(refusal.parsed);
    EXPECT_EQ(refusal.code, "");
    EXPECT_EQ(refusal.msg, "");
    EXPECT_EQ(LastToast(), toast);
  }

  // Static because the suite-level set-up and tear-down, which create and delete it, are static
  // and run without a test object.
  static ServiceFixture* service_;
  // Declared before the recorder, so it is constructed first and destroyed last: the UI thread
  // exists for the recorder's whole life.
  talvo_test::TestUiThread ui_;
  talvo_test::ToastRecorder toasts_;
};

ServiceFixture* ApiE2eTest::service_ = nullptr;

// Follows one account through three replies: the login gives the token, the token fetches the
// profile, and SetUserProfile merges that profile into the account in AppContext, from which the
// nickname is read back.
TEST_F(ApiE2eTest, LoginProfileAndBalanceParseIntoTheAccount) {
  const AccountInfo account = LogIn();
  EXPECT_FALSE(account.token.empty());
  EXPECT_FALSE(account.accessToken.empty());
  EXPECT_FALSE(account.userInfoAbsence);

  const Json::Value profile = Accepted(Call(
      [&](const ReplyCallback& cb) { api::GetUserSimpleProfile(account.token, cb); }));
  AppContext::GetInstance()->SetUserProfile(profile);
  EXPECT_EQ(AppContext::GetInstance()->GetAccountInfo().nickname, "小鹿主持");

  const Json::Value balance = Accepted(Call([](const ReplyCallback& cb) { api::GetAccount(cb); }));
  EXPECT_EQ(JsonString(balance, "diamond_amount"), "5000");
}

// The payloads go through the same record types and list parsers the client has for them, not
// through raw JSON, so the checks cover the field mapping as well as the service's answer.
TEST_F(ApiE2eTest, LobbyTabsListsSearchAndEnterParseIntoRoomRecords) {
  LogIn();
  const auto tabs = ParseRoomTabList(
      Accepted(Call([](const ReplyCallback& cb) { api::GetRuzeRazoTab(cb); })));
  ASSERT_FALSE(tabs.empty());
  EXPECT_EQ(tabs.front().templateName, "热门");

  const RuzeRazoList hot(Accepted(
      Call([](const ReplyCallback& cb) { api::GetRuzeRazoList("hot", "", 0, 200, cb); })));
  ASSERT_FALSE(hot.list.empty());
  EXPECT_FALSE(hot.list.front().room_title.empty());

  const auto found = ParseRoomSummaryList(
      Accepted(Call([](const ReplyCallback& cb) { api::SearchRuzerazo("8003", cb); })));
  ASSERT_EQ(found.size(), 1u);

  const RoomInfo room(Accepted(
      Call([](const ReplyCallback& cb) { api::EnterRuzeRazo("100001", cb); })));
  EXPECT_EQ(room.room_id, "100001");
  EXPECT_EQ(room.templet, 1);
  EXPECT_GT(room.chat_room_id, 0);
}

TEST_F(ApiE2eTest, SmsLoginsParseIntoTheAccount) {
  // SMS-code mode: send, check the code, log in with the authentication token.
  const Json::Value sent = Accepted(
      Call([](const ReplyCallback& cb) { api::SendSimCode("13800000003", cb); }));
  EXPECT_TRUE(JsonBool(sent, "exist"));
  // Only the length of the delivered code is checked here; the next step sends the fixed demo
  // code. The password-mode part further down logs in with the code that was actually delivered.
  EXPECT_EQ(service_->WaitForSmsCode("13800000003").size(), 4u);
  // This payload is a bare JSON value and not an object, hence JsonValueText instead of a lookup
  // by field name. AuthCodeLogin takes the resulting token in place of a code.
  const std::string auth_token = JsonValueText(Accepted(Call([](const ReplyCallback& cb) {
    api::GetAuthCode("13800000003", std::string(svc::kDemoSmsCode), cb);
  })));
  ASSERT_FALSE(auth_token.empty());
  const AccountInfo by_code(Accepted(Call([&](const ReplyCallback& cb) {
    api::AuthCodeLogin("13800000003", auth_token, cb);
  })));
  EXPECT_EQ(by_code.mobile, "13800000003");
  EXPECT_FALSE(by_code.token.empty());

  // An unknown number is no error: the reply says it does not exist.
  const Json::Value unknown = Accepted(
      Call([](const ReplyCallback& cb) { api::SendSimCode("13900000000", cb); }));
  EXPECT_FALSE(JsonBool(unknown, "exist"));

  // Password mode after the service asked for an SMS code: the code it sent logs in.
  const std::string mobile = "13800000002";
  // Only the acceptance matters, so the payload is dropped. The code itself travels outside the
  // reply, and the test has to wait for it before it can log in.
  Accepted(Call([&](const ReplyCallback& cb) { api::SimCodeForLogin(mobile, cb); }));
  const std::string code = service_->WaitForSmsCode(mobile);
  ASSERT_EQ(code.size(), 4u);
  const AccountInfo by_sms(
      Accepted(Call([&](const ReplyCallback& cb) { api::SimCodeLogin(mobile, code, cb); })));
  EXPECT_EQ(by_sms.mobile, mobile);
  EXPECT_FALSE(by_sms.accessToken.empty());
}

TEST_F(ApiE2eTest, OwnRoomStatusTellsEachAccountsRoomApart) {
  const struct {
    const char* mobile;
    int status;
  } cases[] = {
      {ServiceFixture::kDemoMobile, svc::kOwnRoomExists},  // owns the open room 100001
      {"13800000003", svc::kOwnRoomNone},                   // has no room
      {"13800000010", svc::kOwnRoomFrozen},                 // his room 100006 is closed
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mobile);
    // The status request names no account, so each case must log in first; otherwise it would get
    // the answer for the previous case's owner.
    LogIn(c.mobile);
    const Json::Value result =
        Accepted(Call([](const ReplyCallback& cb) { api::GetMySelfRoomStatus(cb); }));
    // Read as the lobby reads it.
    EXPECT_EQ(JsonValueInt(result), c.status) << result.toStyledString();
  }
}

TEST_F(ApiE2eTest, GiftsAndEmojiParseIntoTheirRecordsAndAnImageDownloads) {
  LogIn();
  const Json::Value gifts = Accepted(Call([](const ReplyCallback& cb) { api::GetRoomGifts(cb); }));
  ASSERT_TRUE(gifts.isArray());
  ASSERT_GT(gifts.size(), 0u);
  const GiftInfo gift(gifts[0]);
  EXPECT_FALSE(gift.id.empty());

  const Json::Value emojis = Accepted(Call([](const ReplyCallback& cb) { api::GetRoomEmojis(cb); }));
  ASSERT_TRUE(emojis.isArray());
  ASSERT_GT(emojis.size(), 0u);
  const RoomEmoji emoji(emojis[0]);
  ASSERT_FALSE(emoji.gif_url.empty());

  // The download reports through a callback, so its two results are shared under a lock. `code`
  // doubles as the completion flag: 0 means still pending, and since the path is written under the
  // same lock, a waiter that sees a non-zero code also finds the path set.
  std::mutex mutex;
  int code = 0;
  std::string path;
  ASSERT_TRUE(nim::NOS::Download(gift.giftImg, [&](int res_code, const std::string& file) {
    std::lock_guard<std::mutex> lock(mutex);
    code = res_code;
    path = file;
  }));
  ASSERT_TRUE(talvo_test::WaitUntil([&] {
    std::lock_guard<std::mutex> lock(mutex);
    return code != 0;
  }));
  EXPECT_EQ(code, 200) << gift.giftImg;
  EXPECT_GT(std::filesystem::file_size(path), 0u);
  // The download leaves a real file on disk, which the test has to remove itself.
  std::filesystem::remove(path);
}

TEST_F(ApiE2eTest, RoomListsNoticeAndEmojiAllowanceCarryWhatTheRoomSessionReads) {
  // The radio host logs in first, merely to obtain a token for the guard list at the end. The
  // login after it makes the room's owner the current account, which the host list is compared
  // with.
  const std::string radio_host = LogIn("13800000008").token;
  LogIn();  // 13800000001 小鹿主持: owns 100001, whose admin is 阿澈

  const Json::Value admins =
      Accepted(Call([](const ReplyCallback& cb) { api::GetAdminList("100001", cb); }));
  ASSERT_TRUE(admins.isArray());
  ASSERT_EQ(admins.size(), 1u) << admins.toStyledString();
  EXPECT_EQ(JsonString(admins[0], "nickname"), "阿澈");
  EXPECT_FALSE(JsonString(admins[0], "token").empty());
  EXPECT_FALSE(JsonString(admins[0], "avatar").empty());
  EXPECT_FALSE(JsonString(admins[0], "birthday").empty());

  const Json::Value hosts =
      Accepted(Call([](const ReplyCallback& cb) { api::GetHostList("100001", cb); }));
  ASSERT_EQ(hosts.size(), 1u) << hosts.toStyledString();
  EXPECT_EQ(JsonString(hosts[0], "nickname"), "小鹿主持");
  EXPECT_EQ(JsonString(hosts[0], "token"), AppContext::GetInstance()->GetAccountInfo().token);

  const Json::Value notice =
      Accepted(Call([](const ReplyCallback& cb) { api::GetRoomNoticeInfo("100001", cb); }));
  EXPECT_EQ(JsonString(notice, "roomId"), "100001");
  EXPECT_EQ(JsonString(notice, "title"), "小鹿的派单厅");
  EXPECT_EQ(JsonString(notice, "welcomeMessage"), "欢迎来到小鹿的派单厅！");
  EXPECT_EQ(JsonString(notice, "content"), "派单请先看公告，文明聊天。");
  const Json::Value bare =
      Accepted(Call([](const ReplyCallback& cb) { api::GetRoomNoticeInfo("100002", cb); }));
  EXPECT_EQ(JsonString(bare, "title"), "心动相亲角");
  EXPECT_EQ(JsonString(bare, "welcomeMessage"), "") << "a room without a notice";

  // The newly-unlocked mark comes once; the count and the purchases stay.
  for (const char* fresh : {"1", "0"}) {
    // The order of the loop is the check: the first reply must carry "1", the second "0", with the
    // same count and purchase in both. The service outlives the test, so an earlier accepted call
    // for this account would already have used the mark up.
    const Json::Value allowance =
        Accepted(Call([](const ReplyCallback& cb) { api::GetRoomEmojiCount(cb); }));
    EXPECT_EQ(JsonString(allowance, "getNewEmoji"), fresh);
    EXPECT_EQ(JsonString(allowance, "emojiCount"), "2");
    ASSERT_EQ(allowance["buyEmojis"].size(), 1u) << allowance.toStyledString();
    EXPECT_EQ(JsonString(allowance["buyEmojis"][0], "emojiId"), "6");
  }

  const Json::Value guards = Accepted(
      Call([&](const ReplyCallback& cb) { api::GetRadioGuardRank(radio_host, cb); }));
  ASSERT_EQ(guards.size(), 3u) << guards.toStyledString();
  // The three guards come ranked gold, silver, bronze. seat_type is an object with a flag for each
  // metal, given as the text "1" or "0", so the first row has gold "1" and silver "0".
  EXPECT_EQ(JsonString(guards[0], "nickname"), "小鹿主持") << "gold first";
  EXPECT_EQ(JsonString(guards[0]["seat_type"], "gold"), "1");
  EXPECT_EQ(JsonString(guards[0]["seat_type"], "silver"), "0");
  EXPECT_EQ(JsonString(guards[1]["seat_type"], "silver"), "1");
  EXPECT_EQ(JsonString(guards[2]["seat_type"], "bronze"), "1");
  EXPECT_EQ(JsonString(guards[0], "time_diff"), "30");
  EXPECT_FALSE(JsonString(guards[0], "user_token").empty());
  const Json::Value unguarded = Accepted(Call([](const ReplyCallback& cb) {
    api::GetRadioGuardRank(AppContext::GetInstance()->GetAccountInfo().token, cb);
  }));
  // Checked apart from empty(), because a null Json::Value also counts as empty: a radio without
  // guards must answer with an empty list, not with no payload.
  EXPECT_TRUE(unguarded.isArray());
  EXPECT_TRUE(unguarded.empty());
}

TEST_F(ApiE2eTest, RoomListsNoticeAllowanceAndKickOutRefuseWithTheirMessages) {
  // The account must have no role in the room, or the last case below would not be refused for
  // lack of rights. Its target "x" is no user either, yet the expected message is about rights, so
  // the service has to check the caller's role before it looks up the target.
  LogIn("13800000006");  // 月老: neither owner, admin nor host of 100001
  const struct {
    const char* name;
    std::function<void(const ReplyCallback&)> call;
    const char* code;
    const char* msg;
  } refused[] = {
      {"admins of no room", [](auto cb) { api::GetAdminList("999999", cb); }, "8001", "房间不存在"},
      {"hosts of no room", [](auto cb) { api::GetHostList("999999", cb); }, "8001", "房间不存在"},
      {"notice of no room", [](auto cb) { api::GetRoomNoticeInfo("999999", cb); }, "8001",
       "房间不存在"},
      {"guards of nobody", [](auto cb) { api::GetRadioGuardRank("nobody", cb); }, "8001",
       "用户不存在"},
      {"kick-out in no room", [](auto cb) { api::SeverKickOut("999999", "x", "-1", "1", cb); },
       "8001", "房间不存在"},
      {"kick-out by a plain member",
       [](auto cb) { api::SeverKickOut("100001", "x", "-1", "1", cb); }, "8001",
       "只有房主、管理员或主持人可以操作"},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.name);
    const Refusal refusal = ParseWithToast(Call(c.call));
    EXPECT_FALSE(refusal.parsed);
    EXPECT_EQ(refusal.code, c.code);
    EXPECT_EQ(refusal.msg, c.msg);
  }

  LogIn();  // the owner of 100001
  // Kicks on behalf of whoever is logged in at that moment, so the same lambda serves first the
  // owner and then the admin.
  const auto kick = [](const std::string& target) {
    return ParseWithToast(Call([&](auto cb) { api::SeverKickOut("100001", target, "-1", "1", cb); }));
  };
  EXPECT_EQ(kick("nobody").msg, "用户不存在");
  EXPECT_EQ(kick(AppContext::GetInstance()->GetAccountInfo().token).msg, "不能将房主请出房间");
  // Saved before the next LogIn replaces the account in AppContext, since the admin's attempt
  // needs the owner's token as its target.
  const std::string owner = AppContext::GetInstance()->GetAccountInfo().token;
  const std::string admin = LogIn("13800000003").token;  // admin of 100001
  EXPECT_EQ(kick(owner).msg, "不能将房主请出房间") << "not by an admin either";
  EXPECT_EQ(kick(admin).msg, "不能将自己请出房间");

  // Without a session every one of them is refused alike.
  AccountInfo stranger;
  stranger.token = "not-a-session";
  AppContext::GetInstance()->SetAccountInfo(stranger);
  const std::function<void(const ReplyCallback&)> anonymous[] = {
      [](auto cb) { api::GetAdminList("100001", cb); },
      [](auto cb) { api::GetHostList("100001", cb); },
      [](auto cb) { api::GetRoomNoticeInfo("100001", cb); },
      [](auto cb) { api::GetRoomEmojiCount(cb); },
      [](auto cb) { api::SeverKickOut("100001", "x", "-1", "1", cb); },
  };
  // A missing session has its own code, 4002, where a logged-in caller without rights gets 8001.
  // The kick-out of "x" shows that the session is checked before the role and the target.
  for (const auto& call : anonymous) EXPECT_EQ(ParseWithToast(Call(call)).code, "4002");
}

TEST_F(ApiE2eTest, ServerErrorCodesComeBackWithTheirTextsAndToasts) {
  const struct {
    const char* name;
    std::function<void(const ReplyCallback&)> call;
    std::string code;
    std::wstring text;  // what the code reads as for the user
  } cases[] = {
      {"wrong password",
       [](auto cb) { api::Login(ServiceFixture::kDemoMobile, "not-the-password", cb); }, "US0002",
       L"账号或者密码错误"},
      {"frozen account", [](auto cb) { api::Login("13800000005", "talvo123", cb); }, "US0010",
       L"该用户已被冻结"},
      {"wrong sms code", [](auto cb) { api::GetAuthCode("13800000001", "000000", cb); }, "US0035",
       L"验证码错误"},
      {"sms to no mobile number", [](auto cb) { api::SendSimCode("1380000", cb); }, "US0001",
       L"发送 Dahantc 信息失败"},
      {"sms to a number the gateway cannot reach",
       [](auto cb) { api::SimCodeForLogin("2380000000x", cb); }, "US0001", L"发送 Dahantc 信息失败"},
      {"sms login of an unknown number", [](auto cb) { api::SimCodeForLogin("13900000000", cb); },
       "US0009", L"该用户不存在"},
      {"no mobile number", [](auto cb) { api::Login("", "talvo123", cb); }, "US0027", L"参数缺失"},
      {"empty sms code", [](auto cb) { api::SimCodeLogin("13800000002", "", cb); }, "US0032",
       L"验证码不能为空"},
      {"made-up authentication token",
       [](auto cb) { api::AuthCodeLogin("13800000003", "not-issued", cb); }, "US0045",
       L"验证码已过期，请重试"},
      // A readable message passes through unchanged.
      {"sms code needed", [](auto cb) { api::Login("13800000002", "talvo123", cb); }, "41209",
       L"请输入短信验证码"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Refusal refusal = ParseWithToast(Call(c.call));
    EXPECT_FALSE(refusal.parsed);
    EXPECT_EQ(refusal.code, c.code);
    // The same message is checked twice: here as translated for the user, below as the raw text in
    // the toast. For "41209" the message is already readable, so both checks compare with the same
    // wording.
    EXPECT_EQ(ServerErrorMessage(refusal.msg), c.text);
    // The parser's toast shows the reply's "msg" as it came.
    EXPECT_EQ(LastToast(), nbase::UTF8ToWide(refusal.msg));
  }
}

TEST_F(ApiE2eTest, RefusedSignaturesComeBackAsTheServicesMessage) {
  // A legacy form changed after it was signed.
  LegacyRequest request("SearchRuzerazo");
  request.AddParam("room_no", "8001");
  request.BuildBody();
  // BuildBody has signed the form by now, so setting a field afterwards leaves a signature that no
  // longer matches what FormEncode writes out. Changing it before BuildBody would produce a
  // validly signed request.
  request.form["screen"] = "1920x1080";
  const std::string tampered = request.FormEncode();
  const Refusal legacy = ParseWithToast(Call([&](const ReplyCallback& cb) {
    SendLegacyRequest(tampered.data(), static_cast<int>(tampered.size()), cb);
  }));
  const std::wstring refused_text = nbase::UTF8ToWide(std::string(svc::kMsgSignatureRefused));
  EXPECT_FALSE(legacy.parsed);
  EXPECT_EQ(legacy.code, svc::kCodeSignatureRefused);
  EXPECT_EQ(legacy.msg, svc::kMsgSignatureRefused);
  EXPECT_EQ(LastToast(), refused_text);

  // Main-API and room-command requests whose signed headers changed after signing, and ones
  // without them, each read by the parser of its envelope.
  auto headers = BuildRequestHeaders("udid-e2e", CurrentClientTime(), "null");
  // Bound by reference so that the change lands in the list itself. The other headers, the
  // signature among them, keep the values made for the old X-Udid.
  for (auto& [name, value] : headers) {
    if (name == "X-Udid") value = "udid-changed";
  }
  const struct {
    std::string url;
    EnvelopeParser parse;
  } apis[] = {
      {GetTradeHost() + api_protocol::kPathAccount, &ParseReply},
      {GetRoomHost() + api_protocol::kPathSpeakCommand, &ParseRoomReply},
  };
  const std::string body = R"({"cmd":"02","roomId":"100001","token":"x"})";
  // Two hosts with two header sets make four requests, and each must be refused with the same
  // code, message and toast: a missing signature is treated like a wrong one.
  for (const auto& api : apis) {
    for (const auto& sent : {headers, std::vector<HeaderField>{}}) {
      SCOPED_TRACE(api.url + " with " + std::to_string(sent.size()) + " headers");
      const Refusal refusal = ParseWithToast(RawPost(api.url, &body, sent), api.parse);
      EXPECT_FALSE(refusal.parsed);
      EXPECT_EQ(refusal.code, svc::kCodeSignatureRefused);
      EXPECT_EQ(refusal.msg, svc::kMsgSignatureRefused);
      EXPECT_EQ(LastToast(), refused_text);
    }
  }
}

// A request signed long ago (sent again later) or with a clock far ahead is refused, and the
// client shows the service's text for it.
TEST_F(ApiE2eTest, StaleSignedTimesComeBackAsTheServicesMessage) {
  const std::int64_t now = std::chrono::duration_cast<std::chrono::seconds>(
                               std::chrono::system_clock::now().time_since_epoch())
                               .count();
  const std::wstring stale_text = nbase::UTF8ToWide(std::string(svc::kMsgStaleRequest));
  const std::string body = R"({"cmd":"02","roomId":"100001","token":"x"})";
  // One time far in the past, then 660 seconds behind and 660 seconds ahead of now. As the last
  // two must be refused, the service's tolerance has to stay below 11 minutes in both directions.
  for (const std::int64_t signed_at : {std::int64_t{1577836800}, now - 11 * 60, now + 11 * 60}) {
    SCOPED_TRACE(signed_at);
    // The time is part of what gets signed, so the signature matches and the time alone is wrong.
    // That is why the stale-request code is expected here and not the one for a refused signature.
    const auto headers = BuildRequestHeaders("udid-e2e", ClientTimeText(signed_at), "null");
    const Refusal main = ParseWithToast(
        RawPost(GetTradeHost() + api_protocol::kPathAccount, &body, headers), &ParseReply);
    EXPECT_FALSE(main.parsed);
    EXPECT_EQ(main.code, svc::kCodeStaleRequest);
    EXPECT_EQ(LastToast(), stale_text);
    const Refusal room = ParseWithToast(
        RawPost(GetRoomHost() + api_protocol::kPathSpeakCommand, &body, headers), &ParseRoomReply);
    EXPECT_EQ(room.code, svc::kCodeStaleRequest);
    EXPECT_EQ(LastToast(), stale_text);
  }
}

TEST_F(ApiE2eTest, UnreachableServiceIsAConnectionFailure) {
  std::string closed_address;
  {
    // Started only to obtain an address. The inner scope ends before the request is made, so the
    // server is gone and nothing listens there any more.
    LocalTlsServer gone([](const auto&) { return LocalTlsServer::Response{}; });
    closed_address = gone.address();
  }
  ScopedServiceEnv env(closed_address, service_->cert_path().string());
  const Reply reply = Call([](const ReplyCallback& cb) { api::GetRuzeRazoTab(cb); });
  EXPECT_FALSE(reply.ok);
  ExpectFailureToast(reply, L"服务器连接失败");
}

TEST_F(ApiE2eTest, TimeOutIsAConnectionFailure) {
  LocalTlsServer silent([](const auto&) { return LocalTlsServer::Response::Hang(); });
  // The SDK's configuration bounds the API's own 60 s time-out for this test.
  ScopedServiceEnv env(silent.address(), silent.ca_file(), "300");
  const auto started = std::chrono::steady_clock::now();
  const Reply reply = Call([](const ReplyCallback& cb) { api::GetRuzeRazoTab(cb); });
  // Far above the configured limit and far below the API's own 60 s, so a request that ignored the
  // configuration would fail here.
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));
  EXPECT_FALSE(reply.ok);
  // The toast is the same as for an unreachable service; this code is what shows that the request
  // timed out.
  EXPECT_EQ(reply.response_code, NIM_HTTP_RES_TIMEOUT);
  ExpectFailureToast(reply, L"服务器连接失败");
}

TEST_F(ApiE2eTest, RepliesThatAreNotJsonObjectsAreParseErrors) {
  // Three ways to miss a JSON object: text that is not JSON, an array at the top level, and
  // nothing at all. The array holds an object with a code, but ExpectFailureToast still wants an
  // empty code, so the parser must not look inside it.
  for (const std::string& body : {std::string("<html>bad gateway</html>"),
                                  std::string(R"([{"code":"8000"}])"), std::string("")}) {
    SCOPED_TRACE(body);
    LocalTlsServer odd([body](const auto&) { return LocalTlsServer::Response{200, body}; });
    ScopedServiceEnv env(odd.address(), odd.ca_file());
    const Reply reply = Call([](const ReplyCallback& cb) { api::GetRuzeRazoTab(cb); });
    // The transport succeeded, with status 200, so the failure belongs to the parser alone and the
    // toast speaks of parsing instead of the connection.
    EXPECT_TRUE(reply.ok);
    ExpectFailureToast(reply, L"数据解析错误");
  }
}

// Each kind of room request (a speak command, opening, closing with the id in the path, the GET
// of the room information) reaches the room host, which would answer 404 to a request meant for
// another host, and is answered there in the room envelope: refusals with their toast.
TEST_F(ApiE2eTest, RoomCommandsReachTheRoomHostAndAreAnsweredInTheRoomEnvelope) {
  // Kept because the speak request takes the token as an argument, while the other commands are
  // given none. The table closes only a room the account does not own: closing 100001 would change
  // the shared service for tests that count on that room being open.
  const AccountInfo account = LogIn();  // owns 100001, not 100002
  const struct {
    const char* name;
    std::function<void(const ReplyCallback&)> call;
    bool parsed;
    std::string code;
    std::string msg;
  } commands[] = {
      // Not in the room's chat room: refused with the reason.
      {"speak request", [&](auto cb) { cmd::SpeakRequest("100001", "1", account.token, cb); },
       false, std::string(svc::kCodeFailed), std::string(room_cmd::kMsgNotMember)},
      {"leave", [](auto cb) { cmd::LeaveRoom("100001", "-1", cb); }, true, "", ""},
      {"open", [](auto cb) { cmd::OpenRuzeRazo("100001", "小鹿的派单厅", "1", "1", cb); }, true,
       "", ""},
      {"open another's room", [](auto cb) { cmd::OpenRuzeRazo("100002", "x", "2", "2", cb); },
       false, std::string(svc::kCodeFailed), std::string(svc::kMsgNotOwner)},
      {"close another's room", [](auto cb) { cmd::CloseRoom("100002", cb); }, false,
       std::string(svc::kCodeFailed), std::string(svc::kMsgNotOwner)},
      {"room information", [](auto cb) { cmd::GetRoomInfo("100001", cb); }, true, "", ""},
  };
  for (const auto& c : commands) {
    SCOPED_TRACE(c.name);
    const Reply reply = Call(c.call);
    // Refused commands arrive as ok with status 200 too; the refusal is in the envelope, so it
    // shows only after parsing.
    EXPECT_TRUE(reply.ok);
    EXPECT_EQ(reply.response_code, 200);
    const Refusal refusal = ParseWithToast(reply, &ParseRoomReply);
    EXPECT_EQ(refusal.parsed, c.parsed) << reply.text;
    // Accepted commands stop here, so the empty code and message in their table rows are never
    // compared.
    if (c.parsed) continue;
    EXPECT_EQ(refusal.code, c.code) << reply.text;
    EXPECT_EQ(refusal.msg, c.msg);
    EXPECT_EQ(LastToast(), nbase::UTF8ToWide(c.msg));
  }
}

}  // namespace
