// The room session against a real talvo-service on loopback, with a test engine behind
// IAudioService: the join and create roads up to the entered chat room and back out, what the
// others and the service see, every failure text, a kick, a lost link and the re-entry, the
// session's lists, and answers that arrive for a road already left.
#include "e2e/ruzerazo/session/room_session_e2e_support.h"

#include "file_util.h"
#include "ruzerazo/session/current_room_password.h"
#include "ruzerazo/session/room_member_readers.h"
#include "test_audio_service.h"

namespace room_session_e2e {
namespace {

using talvo_test::TestAudioServiceMaker;
using talvo_test::TestRoomBox;
using talvo_test::TestRoomWindow;
using talvo_test::VoiceAnswer;

constexpr char kMusicRoom[] = "100007";  // plain, Agora, owner 13800000011
constexpr int64_t kMusicChatRoom = 5000000007;
constexpr char kDispatchRoom[] = "100001";  // Zego, owner 13800000001, admin 13800000003
constexpr int64_t kDispatchChatRoom = 5000000001;
constexpr char kRadioRoom[] = "100004";  // Agora radio, owner and host 13800000008

RuzeRazoManager* Manager() { return RuzeRazoManager::GetInstance(); }

// The suite shares one service and the program's threads through `env_`, while the SDK, the window
// and the lobby box are new for each test. A test drives the manager on the UI thread with `Join`,
// `Create` and `Leave`, then reads the outcome from the recorded window events, the engine calls
// and what the service itself reports.
class RoomSessionE2eTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    env_ = new RoomSessionEnv();
    ASSERT_TRUE(env_->Start());
  }
  static void TearDownTestSuite() {
    env_->Stop();
    delete env_;
    // The derived suites inherit these two functions and this pointer, so each of them builds an
    // environment of its own once the previous one is gone.
    env_ = nullptr;
  }

  void SetUp() override {
    sdk_ = std::make_unique<ImSdk>();
    ASSERT_TRUE(sdk_->started());
    RunOnUi([this] { Manager()->SetCurrentRoomBox(&box_); });
  }
  void TearDown() override {
    // Leaving comes first, while the box, the window and the SDK still exist for the exit to use.
    // A test that has already left simply leaves once more.
    Leave();
    // The manager is a singleton holding a pointer to `box_`, so the pointer is taken back before
    // the fixture is destroyed.
    RunOnUi([this] { Manager()->ClearCurrentRoomBox(&box_); });
    window_.reset();
    sdk_.reset();
  }

  static ServiceFixture& service() { return env_->service(); }

  // The account logged in over HTTP and IM; its token.
  std::string LogIn(const std::string& mobile) {
    const std::string token = LogInHttp(mobile);
    EXPECT_FALSE(token.empty());
    EXPECT_TRUE(ImSdk::LogIn(token));
    return token;
  }
  // Another account's token (HTTP login only; AppContext keeps the current account).
  static std::string TokenOf(const std::string& mobile) {
    const AccountInfo current = AppContext::GetInstance()->GetAccountInfo();
    const std::string token = LogInHttp(mobile);
    // Only the account is put back, not the profile that `LogInHttp` stores as well. Tests
    // therefore call this before `LogIn`, whose own profile request leaves the right one in place.
    AppContext::GetInstance()->SetAccountInfo(current);
    return token;
  }

  TestRoomWindow& OpenWindow() {
    window_ = std::make_unique<TestRoomWindow>();
    return *window_;
  }
  void Join(const RoomInfo& room) {
    // `RunOnUi` returns after the call has run, so capturing the arguments by reference is fine.
    RunOnUi([&room] { Manager()->StartJoinRoad(room); });
  }
  void Create(const std::string& title, const std::string& templet) {
    RunOnUi([&] { Manager()->StartCreateRoad(title, templet); });
  }
  static void Leave() {
    RunOnUi([] { Manager()->LeaveRuzeRazo(); });
  }
  // The window's enter result, 0 when none came.
  int EnterCode() {
    // 0 is not a code an enter reports, so a missing event fails the comparison with 200 instead
    // of reading from an empty list.
    if (!window_->WaitFor("enter")) return 0;
    return window_->Events("enter").front().code;
  }
  bool IsMember(const std::string& room, const std::string& token) {
    // Asks the service and not the manager, which gives the view from the other side. The service
    // lists members by account, and the account is the token.
    const auto members = Members(service(), room);
    return std::find(members.begin(), members.end(), token) != members.end();
  }
  bool WaitMember(const std::string& room, const std::string& token, bool member) {
    // Enter and exit reach the service some time after the client call, so both directions are
    // polled: `true` waits for the member to appear, `false` for him to be gone.
    return WaitUntil([&] { return IsMember(room, token) == member; });
  }
  // How often the service's request log (stderr) holds `text`.
  static int Requests(const std::string& text) {
    // The service's logs run on through the whole suite, so a test notes the count before it acts
    // and compares against that, never against a fixed number.
    return Count(talvo_test::ReadFile(service().data_dir() / "stderr.log"), text);
  }
  // How often the service's event lines (stdout) hold `text`.
  static int Events(const std::string& text) { return Count(service().Output(), text); }
  static int Count(const std::string& log, const std::string& text) {
    int count = 0;
    // The search moves on by one character and not by the length of the text, so overlapping
    // matches count too: "aa" is found twice in "aaa", at 0 and at 1.
    for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) ++count;
    return count;
  }

  static inline RoomSessionEnv* env_ = nullptr;
  std::unique_ptr<ImSdk> sdk_;
  std::unique_ptr<TestRoomWindow> window_;
  TestRoomBox box_;
};

TEST_F(RoomSessionE2eTest, JoinEntersTheChatRoomOthersSeeItAndLeaveTakesItBack) {
  Peer owner(service(), TokenOf("13800000011"));
  // The owner is inside before the join, since only then does his link get the notice of the new
  // member.
  ASSERT_EQ(owner.Enter(kMusicChatRoom, "小音符"), 200);
  const std::string me = LogIn("13800000006");
  TestAudioServiceMaker maker(VoiceAnswer::kAgoraJoined);
  // Emptied first, so that the check after the join can tell whether joining wrote a title.
  WriteUserConfig(L"room_title", L"");
  TestRoomWindow& window = OpenWindow();

  Join(EnterReply(kMusicRoom));
  ASSERT_EQ(EnterCode(), 200);
  EXPECT_TRUE(window.Events("enter").front().on_ui);
  EXPECT_EQ(window.Events("opened").size(), 1u);
  EXPECT_TRUE(window.Events("error").empty());
  // The kind follows the room: this Agora room asks the maker for kind 2, the Zego room of the
  // create test for kind 1.
  EXPECT_EQ(maker.kinds(), std::vector<int>{2});
  EXPECT_TRUE(RunOnUiValue([] { return Manager()->IsEntered(); }));
  EXPECT_TRUE(box_.shown());
  EXPECT_EQ(box_.title(), "音乐分享会");

  // The others see the member with his enter extension.
  const Json::Value in = owner.Notice(301, me);
  ASSERT_FALSE(in.isNull());
  // The enter extension is JSON text within the notification and is parsed separately. Notice 301
  // reports the entry, 302 the exit further down.
  const Json::Value ext = ParseJsonText(in[im::kKeyData][room_frames::kKeyNotification][room_frames::kNotifyExt].asString());
  EXPECT_EQ(ext["token"].asString(), me);
  EXPECT_FALSE(ext["nickname"].asString().empty());
  EXPECT_EQ(ext["is_admin"].asString(), "0");
  EXPECT_TRUE(IsMember(kMusicRoom, me));
  // A joined room writes no own-room settings.
  EXPECT_EQ(ReadUserConfig(L"room_title"), L"");

  Leave();
  EXPECT_FALSE(owner.Notice(302, me).isNull());
  EXPECT_FALSE(box_.shown());
  EXPECT_TRUE(WaitMember(kMusicRoom, me, false));
  EXPECT_FALSE(RunOnUiValue([] { return Manager()->IsEntered(); }));
  EXPECT_EQ(maker.calls().back(), "Leave");
}

TEST_F(RoomSessionE2eTest, AnEngineReportingItsJoinTwiceEntersTheChatRoomOnce) {
  const std::string me = LogIn("13800000006");
  TestAudioServiceMaker maker(VoiceAnswer::kAgoraJoinedTwice);
  TestRoomWindow& window = OpenWindow();
  const std::string entered = "im room enter 13800000006 room";
  // Earlier tests may have entered with the same account, so the expectation is one more than this
  // count.
  const int enters = Events(entered);
  Join(EnterReply(kMusicRoom));
  ASSERT_EQ(EnterCode(), 200);
  EXPECT_TRUE(WaitUntil([&] { return Events(entered) > enters; }));
  // Whatever else the link carries meanwhile, no second enter comes.
  Leave();
  EXPECT_TRUE(WaitMember(kMusicRoom, me, false));
  // Counted after the service has seen the exit, which gives a second enter time to appear in its
  // event lines.
  EXPECT_EQ(Events(entered), enters + 1);
  EXPECT_EQ(window.Events("enter").size(), 1u);
}

TEST_F(RoomSessionE2eTest, TheOwnRoomIsCreatedOpenedAndEnteredAndItsTitleKept) {
  const std::string me = LogIn("13800000001");
  TestAudioServiceMaker maker(VoiceAnswer::kSuccess);
  // A password left from an earlier room; the create road has to clear it, as the check for an
  // empty one shows.
  SetCurrentRoomPassword("old");
  TestRoomWindow& window = OpenWindow();
  const int opens = Requests("/room/api/v1/info/open");

  Create("小鹿的派单厅", "1");
  ASSERT_EQ(EnterCode(), 200);
  EXPECT_TRUE(window.Events("error").empty());
  EXPECT_EQ(Requests("/room/api/v1/info/open"), opens + 1);
  EXPECT_EQ(GetCurrentRoomPassword(), "");
  // The account already owns room 100001, so creating leads into the chat room of that room and
  // not into a new one.
  EXPECT_EQ(Manager()->GetRoomId(), kDispatchChatRoom);
  EXPECT_TRUE(Manager()->IsCreatedByMe());
  EXPECT_TRUE(Manager()->IsRoomOwner());
  EXPECT_EQ(maker.kinds(), std::vector<int>{1});
  // The engine joins by the room id 100001 and not by the chat room id 5000000001. The whole list
  // is compared, so an extra or reordered engine call fails as well.
  const std::vector<std::string> engine = {"Init", "Join:100001", "Mute:0"};
  EXPECT_EQ(maker.calls(), engine);
  EXPECT_EQ(ReadUserConfig(L"room_title"), L"小鹿的派单厅");
  EXPECT_EQ(ReadUserConfig(L"room_tag"), L"派单");
  EXPECT_TRUE(box_.shown());
  EXPECT_TRUE(IsMember(kDispatchRoom, me));
}

TEST_F(RoomSessionE2eTest, ACreateTheServiceRefusesReportsItsMessageAndOpensNothing) {
  LogIn("13800000001");
  TestAudioServiceMaker maker;
  TestRoomWindow& window = OpenWindow();
  const int opens = Requests("/room/api/v1/info/open");
  Create("", "1");
  ASSERT_TRUE(window.WaitFor("error"));
  EXPECT_EQ(window.FirstText("error"), "请输入房间标题");
  // Ends the refused road, so that the second create starts from a clean state.
  Leave();
  Create("小鹿的派单厅", "");  // the window's template 0 or below
  // Events pile up in the window, so the second error is awaited as a count of 2 and read at index
  // 1.
  ASSERT_TRUE(window.WaitFor("error", 2));
  EXPECT_EQ(window.Events("error")[1].text, "请选择房间模板");
  EXPECT_TRUE(window.Events("opened").empty());
  // The refusal comes with the create reply, before the road asks to open the room or has an
  // engine made.
  EXPECT_EQ(Requests("/room/api/v1/info/open"), opens);
  EXPECT_TRUE(maker.kinds().empty());
}

// One row of the table below: who joins which room, how the engine answers, whether the IM login
// is done beforehand, and the text the window has to report.
struct FailureCase {
  const char* name;
  const char* mobile;
  const char* room;
  VoiceAnswer answer;
  bool im_login;
  const char* text;
};

class RoomSessionFailureTest : public RoomSessionE2eTest,
                               public testing::WithParamInterface<FailureCase> {};

TEST_P(RoomSessionFailureTest, ReportsItsText) {
  const FailureCase& c = GetParam();
  // An HTTP login alone still yields a token and an enter reply, so that row starts its road
  // normally and fails for want of the IM link.
  const std::string me = c.im_login ? LogIn(c.mobile) : LogInHttp(c.mobile);
  TestAudioServiceMaker maker(c.answer);
  TestRoomWindow& window = OpenWindow();
  const RoomInfo room = EnterReply(c.room);
  // A missing chat room id is reported with the same text as the missing IM link, so it is ruled
  // out here; otherwise that row could pass for the wrong reason.
  ASSERT_NE(room.chat_room_id, 0);
  Join(room);
  ASSERT_TRUE(window.WaitFor("error"));
  EXPECT_EQ(window.FirstText("error"), c.text);
  EXPECT_TRUE(window.Events("enter").empty());
  EXPECT_FALSE(IsMember(c.room, me));
}

// The blacklisted row has an engine that would join, and the refused-voice row has a working IM
// login, so each text comes from the failure it is meant for. The last argument turns the row's
// name into the test suffix, as in `ReportsItsText/NoImLink`; gtest needs these names unique and
// made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Texts, RoomSessionFailureTest,
    testing::Values(
        FailureCase{"Blacklisted", "13800000003", "100002", VoiceAnswer::kAgoraJoined, true,
                    "你已被加入该房间的黑名单，无法进入"},
        FailureCase{"NoImLink", "13800000006", kMusicRoom, VoiceAnswer::kSuccess, false, "进入房间失败"},
        FailureCase{"VoiceRefused", "13800000006", kMusicRoom, VoiceAnswer::kFailure, true,
                    "语音服务器连接失败！"}),
    [](const testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

TEST_F(RoomSessionE2eTest, AClosedRoomsTokenIsRefusedWithRoomNotExists) {
  const std::string me = LogIn("13800000006");
  TestAudioServiceMaker maker;
  TestRoomWindow& window = OpenWindow();
  // The reply is taken while the room is open and the room is closed afterwards, so the road sets
  // out with valid details and is refused on the way. No other test uses room 100005, which
  // nothing here opens again.
  const RoomInfo room = EnterReply("100005");
  ASSERT_EQ(service().Ctl({"room-close", "100005"}), 0);
  Join(room);
  ASSERT_TRUE(window.WaitFor("error"));
  EXPECT_EQ(window.FirstText("error"), "房间不存在");
}

TEST_F(RoomSessionE2eTest, AnEnterReplyWithoutChatRoomIdOrWithJunkMixedNeverHangs) {
  LogIn("13800000006");
  TestAudioServiceMaker maker;
  TestRoomWindow& window = OpenWindow();
  RoomInfo room = EnterReply(kMusicRoom);
  room.chat_room_id = 0;
  Join(room);
  ASSERT_TRUE(window.WaitFor("error"));
  EXPECT_EQ(window.FirstText("error"), "进入房间失败");
  Leave();
  // A new reply brings the chat room id back, so the mix setting is the only thing wrong on the
  // second road.
  room = EnterReply(kMusicRoom);
  room.mixed = "zego";
  Join(room);
  ASSERT_TRUE(window.WaitFor("error", 2));
  EXPECT_EQ(window.Events("error")[1].text, "暂不支持该混流方案");
}

TEST_F(RoomSessionE2eTest, AKickedMemberHearsItAndTheOthersGet313) {
  const std::string admin_token = TokenOf("13800000003");
  Peer admin(service(), admin_token);
  ASSERT_EQ(admin.Enter(kDispatchChatRoom, "阿澈"), 200);
  const std::string me = LogIn("13800000006");
  TestAudioServiceMaker maker;
  TestRoomWindow& window = OpenWindow();
  Join(EnterReply(kDispatchRoom));
  ASSERT_EQ(EnterCode(), 200);
  EXPECT_TRUE(WaitUntil([] { return InRoomFlag(); }));

  Json::Value kick(Json::objectValue);
  kick[room_frames::kKeyAccount] = me;
  kick[room_frames::kKeyNotifyExt] = "{}";
  EXPECT_EQ(admin.Request(room_frames::kTypeKick, kDispatchChatRoom, kick)[im::kKeyCode].asInt(), 200);
  EXPECT_FALSE(admin.Notice(313, me).isNull());
  ASSERT_TRUE(window.WaitFor("exit"));
  // The same 2 that a member on a bare link receives as the reason in the frame for a kick.
  EXPECT_EQ(window.Events("exit").front().code, 2);
  EXPECT_EQ(window.FirstText("exit"), "您已被主持人请出房间");
  // The flag is waited for, since the window hearing of the kick does not show that the flag is
  // already down.
  EXPECT_TRUE(WaitUntil([] { return !InRoomFlag(); }));
  EXPECT_FALSE(IsMember(kDispatchRoom, me));
}

TEST_F(RoomSessionE2eTest, ALostLinkIsReportedAndTheRoomEnteredAgain) {
  const std::string me = LogIn("13800000006");
  TestAudioServiceMaker maker;
  TestRoomWindow& window = OpenWindow();
  Join(EnterReply(kMusicRoom));
  ASSERT_EQ(EnterCode(), 200);
  std::string out;
  ASSERT_EQ(service().Ctl({"cut", me}, &out), 0) << out;
  // The SDK has to notice the cut and then log in again at its own pace, hence 30 seconds for each
  // of the two waits.
  ASSERT_TRUE(window.WaitFor("link", 1, std::chrono::seconds(30)));
  EXPECT_EQ(window.FirstText("link"), "本地网络差， 已掉线 . . .");
  EXPECT_TRUE(window.Events("link").front().on_ui);
  EXPECT_TRUE(WaitUntil([&] { return IsMember(kMusicRoom, me); }, std::chrono::seconds(30)));
  // A frame that makes no sense on the link changes nothing.
  ASSERT_EQ(service().Ctl({"send", me, "{not json"}, &out), 0) << out;
  // Unlike the frame before it, this one is well formed and names the current room; only its
  // notification id is unknown.
  ASSERT_EQ(service().Ctl({"send", me, R"({"type":"room_notice","data":{"room_id":5000000007,"notification":{"id":399}}})"}, &out), 0);
  Leave();
  // An exit that still reaches the service shows that neither frame brought the link or the room
  // down.
  EXPECT_TRUE(WaitMember(kMusicRoom, me, false));
}

TEST_F(RoomSessionE2eTest, AnswersOfALeftRoadAreDroppedAndALateEnterIsExited) {
  const std::string me = LogIn("13800000001");
  TestAudioServiceMaker maker;
  TestRoomWindow& window = OpenWindow();
  // The create reply of a road left at once: nothing opens, nothing is entered.
  ASSERT_EQ(service().Ctl({"delay-path", "/v1/ruzerazo/create", "300"}), 0);
  const int creates = Requests("/v1/ruzerazo/create");
  const int exits = Events("im room exit 13800000001");
  Create("小鹿的派单厅", "1");
  Leave();
  // Makes sure that the service did receive the request; otherwise there would be no late reply to
  // drop.
  EXPECT_TRUE(WaitUntil([&] { return Requests("/v1/ruzerazo/create") > creates; }));
  // The service is shared by the suite, so the delay is taken off again before the next road.
  ASSERT_EQ(service().Ctl({"delay-path", "/v1/ruzerazo/create", "0"}), 0);
  // The next road, and the last reply of the first one arrives while it runs.
  Join(EnterReply(kMusicRoom));
  ASSERT_EQ(EnterCode(), 200);
  EXPECT_TRUE(window.Events("error").empty());
  // The reply of the dropped road would have led to the dispatch room's chat room, so this id
  // shows which road won.
  EXPECT_EQ(Manager()->GetRoomId(), kMusicChatRoom);
  EXPECT_FALSE(IsMember(kDispatchRoom, me));
  // The road left before anything was entered sent no IM exit.
  EXPECT_EQ(Events("im room exit 13800000001"), exits);

  // Left right after the enter call was taken: the enter that completes afterwards is exited.
  for (int round = 0; round < 5; ++round) {
    Leave();
    Join(EnterReply(kMusicRoom));
    // `IsEntered` turns true when the enter call is taken, before its result is in. Waiting for
    // the window's enter event instead would miss the moment this loop is after, and five rounds
    // give the timing several chances.
    ASSERT_TRUE(WaitUntil([] { return RunOnUiValue([] { return Manager()->IsEntered(); }); }));
    Leave();
    // An enter that completed late without being exited would keep the member in the room and let
    // this wait run out.
    EXPECT_TRUE(WaitMember(kMusicRoom, me, false)) << round;
  }
}

TEST_F(RoomSessionE2eTest, AVoiceLoginAnsweredAfterNineSecondsProceedsAndTheTimeOutStaysQuiet) {
  const std::string me = LogIn("13800000006");
  TestAudioServiceMaker maker(VoiceAnswer::kSilent);
  TestRoomWindow& window = OpenWindow();
  // Taken before the join, so the time measured from here is never shorter than what the road
  // itself has used.
  const auto start = std::chrono::steady_clock::now();
  Join(EnterReply(kMusicRoom));
  // The engine keeps quiet for nine seconds.
  EXPECT_FALSE(window.WaitFor("error", 1, std::chrono::seconds(9)));
  // The test plays the engine's part and answers on the last one made, inside the time-out.
  maker.last()->Answer(true);
  ASSERT_EQ(EnterCode(), 200);
  EXPECT_TRUE(IsMember(kMusicRoom, me));
  // Past the time-out's moment: nothing more is reported.
  const auto past = start + std::chrono::milliseconds(11500) - std::chrono::steady_clock::now();
  // Waits only for what is left of 11.5 seconds since `start`: with the enter done at 9.4 seconds,
  // that is 2.1 more.
  EXPECT_FALSE(window.WaitFor("error", 1, std::chrono::duration_cast<std::chrono::milliseconds>(past)));
}

TEST_F(RoomSessionE2eTest, ListsNoticeGiftsAndMembersOfTheOpenRoom) {
  const std::string admin_token = TokenOf("13800000003");
  const std::string owner_token = TokenOf("13800000001");
  Peer admin(service(), admin_token);
  ASSERT_EQ(admin.Enter(kDispatchChatRoom, "阿澈"), 200);
  LogIn("13800000006");
  TestAudioServiceMaker maker;
  TestRoomWindow& window = OpenWindow();
  std::mutex ticks_mutex;
  std::vector<std::pair<std::string, int>> ticks;
  Manager()->SetFreeGiftListener([&](const std::string& id, int seconds) {
    std::lock_guard lock(ticks_mutex);
    ticks.emplace_back(id, seconds);
  });
  Join(EnterReply(kDispatchRoom));
  ASSERT_EQ(EnterCode(), 200);

  // The admin, host and gift lists arrive on their own after the enter, so each gets its own wait.
  EXPECT_TRUE(WaitUntil([&] { return Manager()->IsAdmin(admin_token); }));
  EXPECT_TRUE(window.WaitFor("admin_marks"));
  EXPECT_TRUE(window.Events("admin_marks").front().on_ui);
  EXPECT_TRUE(IsRoomAdminToken(admin_token));
  EXPECT_TRUE(WaitUntil([&] { return Manager()->IsInHostList(owner_token); }));
  EXPECT_TRUE(IsRoomOwnerToken(owner_token));
  EXPECT_TRUE(WaitUntil([] { return !AppContext::GetInstance()->GetGiftList().empty(); }));
  ASSERT_TRUE(WaitUntil([] { return !AppContext::GetInstance()->GetFreeGiftList().empty(); }));
  const GiftInfo free_gift = AppContext::GetInstance()->GetFreeGiftList().front();
  EXPECT_EQ(free_gift.free, 1);
  EXPECT_EQ(Manager()->GetFreeGiftCountdown("no-such-gift"), -1);
  // The countdown ticks every second from 300 and goes back to 300 on a reset.
  ASSERT_TRUE(WaitUntil([&] {
    std::lock_guard lock(ticks_mutex);
    // The countdown goes 300, 299, 298 at one tick a second, so this is reached after about two
    // seconds, well within the five allowed.
    return ticks.size() >= 2 && ticks.back().second <= 298;
  }, std::chrono::seconds(5)));
  RunOnUi([&] { Manager()->ResetFreeGiftCountdown(free_gift.id); });
  EXPECT_EQ(Manager()->GetFreeGiftCountdown(free_gift.id), 300);

  // The notice: the title into the lobby's box, the welcome once.
  Manager()->FetchRoomNotice();
  ASSERT_TRUE(window.WaitFor("tip"));
  EXPECT_FALSE(Manager()->GetRoomNotice().welcomeMessage.empty());
  EXPECT_EQ(window.FirstText("tip"), Manager()->GetRoomNotice().welcomeMessage);
  EXPECT_TRUE(WaitUntil([&] { return box_.title() == Manager()->GetRoomNotice().title; }));
  const size_t notice_requests = Requests("/notice");
  Manager()->FetchRoomNotice();
  EXPECT_TRUE(WaitUntil([&] { return Requests("/notice") > static_cast<int>(notice_requests); }));
  // An empty task runs behind whatever is already queued on the UI thread, so a second tip posted
  // before it is recorded by the time the count is checked.
  RunOnUi([] {});
  EXPECT_EQ(window.Events("tip").size(), 1u);

  // A member the cache lacks is fetched from the chat room; its empty extension still files it
  // under its account with the chat room's nick.
  RoomMember member;
  // A miss returns false at once and starts the fetch; the outcome shows up later through
  // `IsMemberCached`.
  EXPECT_FALSE(Manager()->GetMemberInfo(admin_token, member));
  ASSERT_TRUE(WaitUntil([&] { return Manager()->IsMemberCached(admin_token); }));
  EXPECT_FALSE(Manager()->GetMemberInfo(admin_token, member));  // still no gender or birthday
  EXPECT_FALSE(IsSuperManagerToken(admin_token));

  // A member with a whole extension: fetched once, then answered from the cache.
  const std::string owner_ext =
      R"({"token":")" + owner_token +
      R"(","nickname":"小鹿主持","avatar":"a.png","gender":"2","birthday":"1996-05-20","superManager":"1"})";
  Peer owner(service(), owner_token);
  ASSERT_EQ(owner.Enter(kDispatchChatRoom, "小鹿主持", owner_ext), 200);
  // False again, as this account has not been looked up yet. Once it is cached with gender and
  // birthday, the same call succeeds.
  EXPECT_FALSE(Manager()->GetMemberInfo(owner_token, member));
  ASSERT_TRUE(WaitUntil([&] { return Manager()->IsMemberCached(owner_token); }));
  ASSERT_TRUE(Manager()->GetMemberInfo(owner_token, member));
  EXPECT_EQ(member.nickname, "小鹿主持");
  EXPECT_FALSE(member.is_admin);
  EXPECT_TRUE(IsSuperManagerToken(owner_token));
  // The listener refers to locals of this test while the manager lives on, so it is removed before
  // they go out of scope.
  Manager()->SetFreeGiftListener(nullptr);
}

TEST_F(RoomSessionE2eTest, GuardLevelsOfTheRadioRoomsHost) {
  const std::string gold = TokenOf("13800000001");
  const std::string silver = TokenOf("13800000003");
  const std::string host = TokenOf("13800000008");
  LogIn("13800000006");
  TestAudioServiceMaker maker;
  TestRoomWindow& window = OpenWindow();
  // The guard rank belongs to a host, so the window is given one before the rank is fetched.
  window.set_host_token(host);
  Join(EnterReply(kRadioRoom));
  ASSERT_EQ(EnterCode(), 200);
  Manager()->FetchGuardRank();
  ASSERT_TRUE(WaitUntil([&] { return Manager()->HasGuardLevel(gold, 1); }));
  // The negative checks follow the wait on purpose: before the rank arrives they would hold for
  // everyone.
  EXPECT_FALSE(Manager()->HasGuardLevel(gold, 2));
  EXPECT_TRUE(Manager()->HasGuardLevel(silver, 2));
  EXPECT_FALSE(Manager()->HasGuardLevel(silver, 4));
  EXPECT_FALSE(Manager()->HasGuardLevel(host, 1));
}

// A suite of its own: it stops its service.
class RoomSessionStoppedServiceTest : public RoomSessionE2eTest {};

TEST_F(RoomSessionStoppedServiceTest, ACreateReportsTheConnectionFailure) {
  LogIn("13800000001");
  TestRoomWindow& window = OpenWindow();
  // The environment and both logins need the service, so it is stopped only now, with the create
  // as the first request to find it gone.
  ASSERT_EQ(service().Stop(), 0);
  Create("小鹿的派单厅", "1");
  ASSERT_TRUE(window.WaitFor("error", 1, std::chrono::seconds(60)));
  EXPECT_EQ(window.FirstText("error"), "服务器连接失败");
}

}  // namespace
}  // namespace room_session_e2e
