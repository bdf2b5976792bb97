// libnim_ruzerazo's chat rooms through the program's wrapper, against a real talvo-service on
// loopback, with a bare IM link as the other members: entry tokens, enter steps and result,
// 301/302/313 both ways, messages, member queries, attributes, kicks, re-entry after a lost
// link, giving up, and frames that make no sense.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "awaited_result.h"
#include "e2e/service/signed_client.h"
#include "e2e/platform/nim/wrapper_service_suite.h"
#include "e2e/service_fixture.h"
#include "im_link_test_client.h"
#include "platform/base/framework_thread.h"
#include "platform/nim/protocol/im_link_protocol.h"
#include "platform/nim/protocol/im_room_protocol.h"
#include "platform/nim/sdk/config/link_config.h"
#include "platform/nim/wrapper/nim_client.h"
#include "platform/nim/wrapper/nim_plugin.h"
#include "platform/nim/wrapper/nim_ruzerazo.h"
#include "platform/nim/wrapper/post_to_ui.h"
#include "scoped_env.h"
#include "service/protocol.h"
#include "wait_until.h"

namespace talvo_test {
namespace {

namespace im = im_link;
namespace room = im_room;
using nim_ruzerazo::RuzeRazo;

// App key and password come from the service's own constants, so the values the SDK logs in with
// follow the service when it changes them.
const std::string kAppKey(talvo::service::protocol::kImAppKey);
const std::string kImPassword(talvo::service::protocol::kImPassword);

// Chat rooms of the demo data (service/seed.cpp), one per test where a test changes them.
constexpr std::int64_t kRadioRoom = 5000000004;     // owner 13800000008
constexpr std::int64_t kBlindDateRoom = 5000000002;  // 13800000003 is blacklisted
constexpr std::int64_t kGamingRoom = 5000000005;    // owner 13800000009; closed by a test
constexpr std::int64_t kAfternoonRoom = 5000000008;  // owner 13800000012

// What the chat-room callbacks reported, in order, and on which threads.
struct RoomEvents {
  // One record per enter callback, so a single Enter leaves a record for each step, with the
  // step-5 one carrying the outcome.
  struct Enter {
    std::int64_t room_id;
    int step;
    int code;
    nim_ruzerazo::RuzeRazoInfo info;
    nim_ruzerazo::RuzeRazoMemberInfo me;
  };
  // Guards the lists and the thread set: callbacks fill them on an SDK thread while the test
  // thread reads them.
  std::mutex mutex;
  std::vector<Enter> enters;
  std::vector<std::pair<std::int64_t, int>> exits;  // room, reason
  std::vector<std::pair<std::int64_t, int>> links;  // room, condition
  std::vector<nim_ruzerazo::RuzeRazoNotification> notifications;
  std::vector<nim_ruzerazo::RuzeRazoMessage> received;
  std::vector<std::pair<int, nim_ruzerazo::RuzeRazoMessage>> acks;
  std::set<std::thread::id> threads;

  // Takes no lock itself, so the caller must already hold mutex; the callbacks in SetUp lock
  // first, then call it.
  void Note() { threads.insert(std::this_thread::get_id()); }
  // Hands back a snapshot taken under the lock, so a test can loop over it while callbacks go on
  // appending. The mutex is not recursive, so don't call this while holding it.
  template <typename T>
  std::vector<T> Copy(const std::vector<T>& list) {
    std::lock_guard lock(mutex);
    return list;
  }
};

// A frame without a code reads as 0, since jsoncpp gives null for an absent key and null converts
// to 0. A null frame gives 0 too, so neither can pass for a 200.
int Code(const Json::Value& frame) { return frame[im::kKeyCode].asInt(); }

// Puts the SDK's user in a chat room through the wrapper and lets bare peers act as the other
// members. Callbacks write into events_, and the blocking helpers poll its snapshots, so a test
// reads as a straight sequence. Tests don't touch the callbacks themselves; they look at events_
// or use the Result of one call.
class NimRuzerazoTest : public WrapperServiceSuite {
 protected:

  // The environment is filled before Init, and the callbacks are registered before a test can log
  // in, so no early event is lost. A fatal failure here makes gtest skip the test body, though
  // TearDown still runs.
  void SetUp() override {
    Set(nim_sdk::kServiceAddrEnv, service_->address());
    Set(nim_sdk::kServiceCaEnv, service_->cert_path().string());
    Set("TALVO_IM_DEBUG_RELOGIN_BACKOFF_MS", "20");
    nim::SdkConfig config;
    config.login_max_retry_times_ = 5;
    ASSERT_TRUE(nim::Client::Init(kAppKey, "ZiDedaVevu/", "", config));
    ASSERT_TRUE(RuzeRazo::Init(""));
    // The callbacks hold a plain pointer to the fixture's member, so they must have stopped by the
    // time the fixture is destroyed; the Cleanup calls in TearDown come before that.
    RoomEvents* e = &events_;
    RuzeRazo::RegEnterCb([e](std::int64_t id, NIMRuzeRazoEnterStep step, int code,
                             const nim_ruzerazo::RuzeRazoInfo& info,
                             const nim_ruzerazo::RuzeRazoMemberInfo& me) {
      std::lock_guard lock(e->mutex);
      e->Note();
      e->enters.push_back({id, step, code, info, me});
    });
    // Keeps the room and the reason; the int between them is dropped, so no test can check it.
    RuzeRazo::RegExitCb([e](std::int64_t id, int, NIMRuzeRazoExitReason reason) {
      std::lock_guard lock(e->mutex);
      e->Note();
      e->exits.emplace_back(id, reason);
    });
    RuzeRazo::RegLinkConditionCb([e](std::int64_t id, NIMRuzeRazoLinkCondition condition) {
      std::lock_guard lock(e->mutex);
      e->Note();
      e->links.emplace_back(id, condition);
    });
    // The room id is not recorded here, nor for messages and acks below. Tests can read these
    // lists without it because the SDK's user is in one room at a time.
    RuzeRazo::RegNotificationCb([e](std::int64_t, const nim_ruzerazo::RuzeRazoNotification& n) {
      std::lock_guard lock(e->mutex);
      e->Note();
      e->notifications.push_back(n);
    });
    RuzeRazo::RegReceiveMsgCb([e](std::int64_t, const nim_ruzerazo::RuzeRazoMessage& msg) {
      std::lock_guard lock(e->mutex);
      e->Note();
      e->received.push_back(msg);
    });
    RuzeRazo::RegSendMsgAckCb([e](std::int64_t, int code, const nim_ruzerazo::RuzeRazoMessage& m) {
      std::lock_guard lock(e->mutex);
      e->Note();
      e->acks.emplace_back(code, m);
    });
  }

  // Undoes SetUp in reverse order, the chat rooms before the client they work on. The fixture's
  // members are destroyed afterwards, so events_ and the environment values are still there while
  // both clean up.
  void TearDown() override {
    RuzeRazo::Cleanup();
    nim::Client::Cleanup();
  }

  // Keeps the ScopedEnv in env_, so the value lasts until the fixture is destroyed and not just
  // until this call returns. A test may call it again to replace a value from SetUp.
  void Set(const char* name, const std::string& value) {
    env_.push_back(std::make_unique<ScopedEnv>(name, value.c_str()));
  }

  // The session token doubles as the account id: tests compare it with account_id_ and pass it as
  // a kick or query target. Asking twice for the same mobile must give the same token, as the
  // member query by ids relies on.
  std::string Token(const std::string& mobile) {
    SignedClient http(*service_, std::string(talvo::service::protocol::kAppSigningKey));
    return http.SessionToken(mobile);
  }

  // The SDK logs in as the account; its session token.
  std::string LogIn(const std::string& mobile) {
    const std::string token = Token(mobile);
    // Login reports several steps, and the wait should end on the last. A code other than 200 ends
    // it at once; a 200 counts only at step 3, so a 200 at step 1 or 2 is passed over.
    Result<nim::LoginRes> end;
    EXPECT_TRUE(nim::Client::Login(kAppKey, token, kImPassword, [&end](const nim::LoginRes& r) {
      if (r.res_code_ != 200 || r.login_step_ == 3) end.Set(r);
    }));
    EXPECT_EQ(end.Wait().res_code_, 200);
    return token;
  }

  // A bare link of another account, logged in.
  std::unique_ptr<ImLinkTestClient> Peer(const std::string& token) {
    // EXPECT is used here and in the other helpers that return a value, because gtest's ASSERT
    // macros only work in functions returning void.
    auto peer = std::make_unique<ImLinkTestClient>();
    std::string error;
    EXPECT_TRUE(peer->Connect({service_->address(), service_->cert_path().string()}, &error));
    EXPECT_EQ(Code(peer->Login(token, im::kClientPc, "peer")), 200);
    return peer;
  }

  // Sends one request and blocks until its answer comes. The room id is written into data here, so
  // callers leave it out; data is taken by value, so the caller's object stays as it was.
  static Json::Value PeerRequest(ImLinkTestClient& peer, const std::string& type,
                                 std::int64_t chat_room_id, Json::Value data = {}) {
    if (data.isNull()) data = Json::Value(Json::objectValue);
    data[room::kKeyRoomId] = Json::Int64(chat_room_id);
    return peer.WaitForAnswer(peer.SendRequest(type, data));
  }

  // Entering takes two requests: one for an entry token, one that spends it. The token's own code
  // is not looked at; if it was refused, a null token is sent and the caller sees the code of the
  // enter.
  static int PeerEnter(ImLinkTestClient& peer, std::int64_t chat_room_id, const std::string& nick) {
    const Json::Value token = PeerRequest(peer, room::kTypeToken, chat_room_id);
    Json::Value data(Json::objectValue);
    data[room::kKeyToken] = token[im::kKeyData][room::kKeyToken];
    data[room::kKeyNick] = nick;
    data[room::kKeyAvatar] = "";
    data[room::kKeyExt] = "";
    data[room::kKeyNotifyExt] = "";
    return Code(PeerRequest(peer, room::kTypeEnter, chat_room_id, data));
  }

  // Matches on the type, the notification id and the first target, so notices about other members
  // are passed over. The result is null when no such notice comes, which the tests check with
  // isNull.
  static Json::Value PeerNotice(ImLinkTestClient& peer, int id, const std::string& target) {
    return peer.WaitFor([&](const Json::Value& frame) {
      const Json::Value& n = frame[im::kKeyData][room::kKeyNotification];
      return frame[im::kKeyType].asString() == room::kTypeNotice &&
             n[room::kNotifyId].asInt() == id && n[room::kNotifyTargets][0].asString() == target;
    });
  }

  // The SDK's entry token for the room: (code, token).
  static std::pair<int, std::string> RequestToken(std::int64_t chat_room_id) {
    // Turns the callback into a blocking call: the lambda fills result from the SDK's side and
    // Wait returns it. A refusal comes back as its code, with an empty token in the blacklisted
    // case.
    Result<std::pair<int, std::string>> result;
    nim::PluginIn::RuzeRazoRequestEnterAsync(
        chat_room_id, [&result](int code, const std::string& token) { result.Set({code, token}); });
    return result.Wait();
  }

  // The SDK enters with a fresh token; the step-5 result.
  RoomEvents::Enter Enter(std::int64_t chat_room_id, const std::string& nick,
                          const std::string& notify_ext = "") {
    const auto [code, token] = RequestToken(chat_room_id);
    EXPECT_EQ(code, 200);
    return EnterWith(chat_room_id, token, nick, notify_ext);
  }

  // Takes the token as given, so tests can also try a used or invented one. It expects Enter
  // itself to accept the call; a refusal by the service arrives later, as the code of the step-5
  // record.
  RoomEvents::Enter EnterWith(std::int64_t chat_room_id, const std::string& token,
                              const std::string& nick, const std::string& notify_ext = "") {
    nim_ruzerazo::RuzeRazoEnterInfo info;
    info.nick_ = nick;
    info.avatar_ = "https://img/" + nick;
    info.ext_ = "{\"nickname\":\"" + nick + "\"}";
    info.notify_ext_ = notify_ext;
    // Counted before Enter, because callbacks may arrive before it returns. The search starts at
    // this index, so an earlier result is not taken for this one: with five records already there,
    // it looks from index 5 on.
    const std::size_t before = events_.Copy(events_.enters).size();
    EXPECT_TRUE(RuzeRazo::Enter(chat_room_id, token, info));
    // Value-initialised, so if no result comes in time the code is 0 and a caller's check for 200,
    // 403 or 415 fails as well.
    RoomEvents::Enter result{};
    EXPECT_TRUE(WaitUntil([&] {
      const auto enters = events_.Copy(events_.enters);
      for (std::size_t i = before; i < enters.size(); ++i) {
        if (enters[i].step == kNIMRuzeRazoEnterStepResult) {
          result = enters[i];
          return true;
        }
      }
      return false;
    }));
    return result;
  }

  // Counts over the whole history, so a condition reported before the call satisfies it at once.
  // Pass nth = 2 to wait for a second occurrence. It says nothing about order between conditions;
  // compare the links list for that.
  bool WaitForLink(std::int64_t chat_room_id, int condition, std::size_t nth = 1) {
    return WaitUntil([&] {
      std::size_t seen = 0;
      for (const auto& [id, c] : events_.Copy(events_.links)) {
        if (id == chat_room_id && c == condition) ++seen;
      }
      return seen >= nth;
    }, std::chrono::seconds(20));
  }

  // The reason of the room's first exit notice; -1 when none comes.
  int WaitForExit(std::int64_t chat_room_id) {
    // The result of WaitUntil can be ignored here, as a timeout leaves -1 in place. Like
    // WaitForLink, this searches from the start, so an exit recorded earlier is returned
    // immediately.
    int reason = -1;
    WaitUntil([&] {
      for (const auto& [id, r] : events_.Copy(events_.exits)) {
        if (id == chat_room_id) {
          reason = r;
          return true;
        }
      }
      return false;
    }, std::chrono::seconds(20));
    return reason;
  }

  std::vector<std::unique_ptr<ScopedEnv>> env_;
  RoomEvents events_;
};

TEST_F(NimRuzerazoTest, EnterReportsItsStepsAndTheOthersSeeTheMemberComeTalkAndGo) {
  auto owner = Peer(Token("13800000008"));
  ASSERT_EQ(PeerEnter(*owner, kRadioRoom, "晚安姐姐"), 200);
  const std::string me = LogIn("13800000006");

  const RoomEvents::Enter result = Enter(kRadioRoom, "月老", "{\"enter\":1}");
  EXPECT_EQ(result.code, 200);
  EXPECT_EQ(result.info.id_, kRadioRoom);
  EXPECT_EQ(result.info.name_, "晚安电台");
  // The newcomer is already counted: the owner's peer plus the SDK's user make 2.
  EXPECT_EQ(result.info.online_count_, 2);
  EXPECT_EQ(result.me.account_id_, me);
  EXPECT_EQ(result.me.nick_, "月老");
  EXPECT_EQ(result.me.type_, nim_ruzerazo::kMemberTemporary);
  EXPECT_EQ(result.me.ext_, "{\"nickname\":\"月老\"}");
  // This is the first Enter of the test and step 5 has been seen, so the list holds exactly its
  // steps, in the order they were reported.
  std::vector<int> steps;
  for (const auto& enter : events_.Copy(events_.enters)) steps.push_back(enter.step);
  EXPECT_EQ(steps, (std::vector<int>{1, 2, 3, 4, 5}));

  // The nick and the notify extension given to Enter must reach the owner unchanged in the 301.
  const Json::Value in = PeerNotice(*owner, room::kNotifyMemberIn, me);
  ASSERT_FALSE(in.isNull());
  EXPECT_EQ(in[im::kKeyData][room::kKeyNotification][room::kNotifyOperatorNick].asString(), "月老");
  EXPECT_EQ(in[im::kKeyData][room::kKeyNotification][room::kNotifyExt].asString(),
            "{\"enter\":1}");
  // Index 0 is the SDK user's own 301, because the owner was in the room before it and that
  // arrival was not announced to it.
  ASSERT_TRUE(WaitUntil([&] { return !events_.Copy(events_.notifications).empty(); }));
  const auto own = events_.Copy(events_.notifications)[0];
  EXPECT_EQ(own.id_, nim_ruzerazo::kNotificationMemberIn) << "the newcomer hears of itself";
  EXPECT_EQ(own.target_ids_, std::vector<std::string>{me});
  EXPECT_EQ(own.target_nick_, std::vector<std::string>{"月老"});

  // Messages both ways.
  Json::Value msg(Json::objectValue);
  msg[room::kKeyMsg][room::kMsgType] = 0;
  msg[room::kKeyMsg][room::kMsgAttach] = "";
  msg[room::kKeyMsg][room::kMsgBody] = "晚上好";
  msg[room::kKeyMsg][room::kMsgClientId] = "p-1";
  msg[room::kKeyMsg][room::kMsgExt] = "";
  ASSERT_EQ(Code(PeerRequest(*owner, room::kTypeSendMsg, kRadioRoom, msg)), 200);
  ASSERT_TRUE(WaitUntil([&] { return !events_.Copy(events_.received).empty(); }));
  // The peer sent neither a nick nor a time. The nick is the one it entered the room with, so both
  // were filled in on the way.
  const auto got = events_.Copy(events_.received)[0];
  EXPECT_EQ(got.from_nick_, "晚安姐姐");
  EXPECT_EQ(got.msg_body_, "晚上好");
  EXPECT_GT(got.timetag_, 0);

  RuzeRazo::SendMsg(kRadioRoom, RuzeRazo::CreateRoomMessage(nim_ruzerazo::kMsgTypeCustom, "c-1",
                                                            "{\"data\":{},\"type\":316}", ""));
  // The outcome of SendMsg comes through the ack callback, which returns the message with the
  // sender's id filled in. The custom payload travels in the attach field, not in the body.
  ASSERT_TRUE(WaitUntil([&] { return !events_.Copy(events_.acks).empty(); }));
  const auto ack = events_.Copy(events_.acks)[0];
  EXPECT_EQ(ack.first, 200);
  EXPECT_EQ(ack.second.from_id_, me);
  EXPECT_EQ(ack.second.msg_attach_, "{\"data\":{},\"type\":316}");
  // The answer to a peer's own send can be told from a relayed message by its code, so frames that
  // have one are skipped.
  const Json::Value relayed = owner->WaitFor([](const Json::Value& frame) {
    return frame[im::kKeyType].asString() == room::kTypeSendMsg && !frame.isMember(im::kKeyCode);
  });
  EXPECT_EQ(relayed[im::kKeyData][room::kKeyMsg][room::kMsgClientId].asString(), "c-1");

  // Member queries.
  Result<std::vector<nim_ruzerazo::RuzeRazoMemberInfo>> temporary, fixed, by_ids;
  // The same room is asked for temporary members, for fixed ones and for given ids. The requests
  // are all sent before the first Wait.
  nim_ruzerazo::RuzeRazoGetMembersParameters query;
  query.type_ = nim_ruzerazo::kMemberKindTemporary;
  RuzeRazo::GetMembersOnlineAsync(kRadioRoom, query, [&](std::int64_t, int code, const auto& list) {
    EXPECT_EQ(code, 200);
    temporary.Set(list);
  });
  query.type_ = nim_ruzerazo::kMemberKindFixed;
  RuzeRazo::GetMembersOnlineAsync(kRadioRoom, query, [&](std::int64_t, int code, const auto& list) {
    EXPECT_EQ(code, 200);
    fixed.Set(list);
  });
  // Two ids are asked for and one member is expected below: the unknown "nobody" is left out of
  // the list and adds no empty entry.
  const std::string owner_token = Token("13800000008");
  RuzeRazo::GetMembersByIdsOnlineAsync(kRadioRoom, {owner_token, "nobody"},
                                       [&](std::int64_t, int, const auto& list) { by_ids.Set(list); });
  const auto temporary_list = temporary.Wait();
  // Just the SDK's user; the owner is present as well but belongs to the fixed list.
  ASSERT_EQ(temporary_list.size(), 1u);
  EXPECT_EQ(temporary_list[0].account_id_, me);
  EXPECT_EQ(temporary_list[0].online_state_, 1);
  // The owner, present, then the room's admin (13800000001), away.
  const auto fixed_list = fixed.Wait();
  ASSERT_EQ(fixed_list.size(), 2u);
  EXPECT_EQ(fixed_list[0].type_, nim_ruzerazo::kMemberCreator);
  EXPECT_EQ(fixed_list[0].online_state_, 1);
  EXPECT_EQ(fixed_list[1].type_, nim_ruzerazo::kMemberAdmin);
  EXPECT_EQ(fixed_list[1].online_state_, 0);
  ASSERT_EQ(by_ids.Wait().size(), 1u);

  // A voluntary exit is confirmed by an exit notice with its own reason, while the remaining
  // member gets a 302 naming the one who left.
  RuzeRazo::Exit(kRadioRoom);
  EXPECT_EQ(WaitForExit(kRadioRoom), kNIMRuzeRazoExitReasonExit);
  EXPECT_FALSE(PeerNotice(*owner, room::kNotifyMemberOut, me).isNull());

  // The set is read under the lock directly, since Copy takes vectors. One id in it means one
  // thread served the callbacks, and the second check shows it was not the test's own.
  std::lock_guard lock(events_.mutex);
  EXPECT_EQ(events_.threads.size(), 1u) << "every chat-room callback on one SDK thread";
  EXPECT_EQ(events_.threads.count(std::this_thread::get_id()), 0u);
}

TEST_F(NimRuzerazoTest, TokensAndEntersAreRefusedWithTheServicesCodes) {
  LogIn("13800000003");
  EXPECT_EQ(RequestToken(123).first, 404);
  EXPECT_EQ(RequestToken(5000000006).first, 404) << "a closed room";
  const auto blacklisted = RequestToken(kBlindDateRoom);
  EXPECT_EQ(blacklisted.first, 403);
  EXPECT_TRUE(blacklisted.second.empty());
  // The blacklist's 403 is expected even with an invented token, not the 404 that a spent token
  // gets below.
  EXPECT_EQ(EnterWith(kBlindDateRoom, "made-up", "阿澈").code, 403);

  const auto [code, token] = RequestToken(kRadioRoom);
  ASSERT_EQ(code, 200);
  EXPECT_EQ(EnterWith(kRadioRoom, token, "阿澈").code, 200);
  // Leaves the room first, so the second enter is a new entry with the same token and its refusal
  // is down to the token.
  RuzeRazo::Exit(kRadioRoom);
  EXPECT_EQ(EnterWith(kRadioRoom, token, "阿澈").code, 404) << "a token is used once";

  // A zero room id or an empty token is turned down by the return value. EnterWith would not do
  // here: it expects true and then waits for a step-5 result.
  EXPECT_FALSE(RuzeRazo::Enter(0, "token", {}));
  EXPECT_FALSE(RuzeRazo::Enter(kRadioRoom, "", {}));
}

// There is no LogIn here. Enter still returns true, as EnterWith expects, and the 415 arrives in
// the step-5 callback; the token's text plays no part.
TEST_F(NimRuzerazoTest, WithoutALinkTheTokenAndTheEnterFailWith415) {
  EXPECT_EQ(RequestToken(kRadioRoom).first, 415);
  EXPECT_EQ(EnterWith(kRadioRoom, "whatever", "nobody").code, 415);
}

TEST_F(NimRuzerazoTest, AdminsSetAttributesAndKickWithTheirExtensionAndPlainMembersMayNot) {
  const std::string owner_token = Token("13800000012");
  const std::string other_token = Token("13800000010");
  auto owner = Peer(owner_token);
  auto other = Peer(other_token);
  ASSERT_EQ(PeerEnter(*owner, kAfternoonRoom, "午后主播"), 200);
  ASSERT_EQ(PeerEnter(*other, kAfternoonRoom, "丘比特"), 200);
  const std::string me = LogIn("13800000007");
  ASSERT_EQ(Enter(kAfternoonRoom, "树洞君").code, 200);

  // Must come before the promotion below: the same kick by the same user gives 403 now and 200
  // once the user is an admin.
  Result<int> refused;
  RuzeRazo::KickMemberAsync(kAfternoonRoom, other_token, "",
                            [&](std::int64_t, int code) { refused.Set(code); });
  EXPECT_EQ(refused.Wait(), 403) << "a plain member may not kick";

  // The owner promotes the SDK's user over the bare link, which gives it the right to the
  // attribute change and the kick that follow.
  Json::Value make_admin(Json::objectValue);
  make_admin[room::kKeyAccount] = me;
  make_admin[room::kKeyAttribute] = room::kAttributeAdmin;
  make_admin[room::kKeyOpt] = true;
  ASSERT_EQ(Code(PeerRequest(*owner, room::kTypeSetAttribute, kAfternoonRoom, make_admin)), 200);

  // Each call has a Result of its own, so the same request can be made twice. The first changes
  // the member and gets 200 with the new type; the second finds nothing to change and gets
  // kResUnchanged.
  auto set_normal = [&] {
    Result<std::pair<int, nim_ruzerazo::RuzeRazoMemberInfo>> result;
    RuzeRazo::SetMemberAttributeOnlineAsync(
        kAfternoonRoom, other_token, nim_ruzerazo::kMemberAttributeNormal, true,
        [&](std::int64_t, int code, const auto& member) { result.Set({code, member}); });
    return result.Wait();
  };
  const auto first = set_normal();
  EXPECT_EQ(first.first, 200);
  EXPECT_EQ(first.second.type_, nim_ruzerazo::kMemberNormal);
  EXPECT_EQ(set_normal().first, nim_ruzerazo::kResUnchanged);

  Result<int> kicked;
  // The extension passed with the kick must turn up in the notice that the other members receive,
  // which the owner's link checks.
  RuzeRazo::KickMemberAsync(kAfternoonRoom, other_token, "{\"by\":\"admin\"}",
                            [&](std::int64_t, int code) { kicked.Set(code); });
  EXPECT_EQ(kicked.Wait(), 200);
  const Json::Value out = PeerNotice(*owner, room::kNotifyKicked, other_token);
  ASSERT_FALSE(out.isNull());
  EXPECT_EQ(out[im::kKeyData][room::kKeyNotification][room::kNotifyExt].asString(),
            "{\"by\":\"admin\"}");
  // The SDK's user hears of the kick too. The id is compared first, so the target's nick is read
  // just for kick notices; it is the nick the peer entered with.
  ASSERT_TRUE(WaitUntil([&] {
    for (const auto& n : events_.Copy(events_.notifications)) {
      if (n.id_ == nim_ruzerazo::kNotificationKicked && n.target_nick_[0] == "丘比特") return true;
    }
    return false;
  }));

  // The owner kicks the SDK's user: its exit notice says why.
  Json::Value kick(Json::objectValue);
  kick[room::kKeyAccount] = me;
  kick[room::kKeyNotifyExt] = "";
  ASSERT_EQ(Code(PeerRequest(*owner, room::kTypeKick, kAfternoonRoom, kick)), 200);
  EXPECT_EQ(WaitForExit(kAfternoonRoom), kNIMRuzeRazoExitReasonKickByManager);
}

TEST_F(NimRuzerazoTest, ALostLinkIsCondition1ThenTheSdkEntersAgainAfterTheRelogin) {
  auto owner = Peer(Token("13800000008"));
  ASSERT_EQ(PeerEnter(*owner, kRadioRoom, "晚安姐姐"), 200);
  const std::string me = LogIn("13800000011");
  ASSERT_EQ(Enter(kRadioRoom, "小音符").code, 200);
  ASSERT_FALSE(PeerNotice(*owner, room::kNotifyMemberIn, me).isNull());

  // Cuts the link of the SDK's account from the service's side. The owner is on another account,
  // so its link stays up and can watch the member go out and come back.
  ASSERT_EQ(service_->Ctl({"cut", "13800000011"}), 0);
  EXPECT_FALSE(PeerNotice(*owner, room::kNotifyMemberOut, me).isNull());
  ASSERT_TRUE(WaitForLink(kRadioRoom, kNIMRuzeRazoLinkConditionDeadAndRetry));
  ASSERT_TRUE(WaitForLink(kRadioRoom, kNIMRuzeRazoLinkConditionAlive));
  EXPECT_FALSE(PeerNotice(*owner, room::kNotifyMemberIn, me).isNull()) << "in again";
  // The two waits above would pass in either order, so the list itself is checked. With exactly
  // two entries, one of them Alive, finding DeadAndRetry first fixes the order.
  const auto links = events_.Copy(events_.links);
  ASSERT_EQ(links.size(), 2u);
  EXPECT_EQ(links[0].second, kNIMRuzeRazoLinkConditionDeadAndRetry) << "1 comes before 0";
  std::string members;
  // The control command knows the radio room as 100004, not by its chat-room id 5000000004. It
  // confirms on the service's side that the member is back, beyond what the SDK reports.
  ASSERT_EQ(service_->Ctl({"room-members", "100004"}, &members), 0);
  EXPECT_NE(members.find(me), std::string::npos);

  // The relogins fail for good: the SDK gives the room up.
  ASSERT_EQ(service_->Ctl({"refuse", "13800000011", "302", "5"}), 0);
  // The refusal is set up before this cut: with a back-off of 20 ms, a relogin could otherwise
  // succeed before the refusal was in place.
  ASSERT_EQ(service_->Ctl({"cut", "13800000011"}), 0);
  EXPECT_TRUE(WaitForLink(kRadioRoom, kNIMRuzeRazoLinkConditionDead));
  // Giving up is reported as a link condition alone; an exit notice is for a room that was left or
  // that turned the member out.
  EXPECT_TRUE(events_.Copy(events_.exits).empty());
}

TEST_F(NimRuzerazoTest, ARefusedReentryGivesTheExitWithTheServicesReason) {
  // Replaces the 20 ms from SetUp, under which the SDK could be back in the room before the test
  // had closed it.
  Set("TALVO_IM_DEBUG_RELOGIN_BACKOFF_MS", "3000");
  LogIn("13800000009");
  ASSERT_EQ(Enter(kGamingRoom, "开黑队长").code, 200);
  ASSERT_EQ(service_->Ctl({"cut", "13800000009"}), 0);
  // Waiting for this condition makes sure the SDK has noticed the loss before the room is closed,
  // so what follows is a refused re-entry and not a room closed under a live member.
  ASSERT_TRUE(WaitForLink(kGamingRoom, kNIMRuzeRazoLinkConditionDeadAndRetry));
  // Closed while the link is down (the relogin waits three seconds).
  ASSERT_EQ(service_->Ctl({"room-close", "100005"}), 0);
  // The exit can come only after the three-second back-off, well within the 20 seconds WaitForExit
  // allows. The control command again uses the short number, 100005 for room 5000000005.
  EXPECT_EQ(WaitForExit(kGamingRoom), kNIMRuzeRazoExitReasonRoomInvalid);
  // Alive stands for being back in the room, not merely logged in again, so a relogin followed by
  // a refused enter must not report it.
  for (const auto& [id, condition] : events_.Copy(events_.links)) {
    EXPECT_NE(condition, kNIMRuzeRazoLinkConditionAlive);
  }
}

TEST_F(NimRuzerazoTest, FramesThatMakeNoSenseAreDroppedAndTheRoomServesOn) {
  auto owner = Peer(Token("13800000008"));
  ASSERT_EQ(PeerEnter(*owner, kRadioRoom, "晚安姐姐"), 200);
  LogIn("13800000001");
  ASSERT_EQ(Enter(kRadioRoom, "小鹿主持").code, 200);
  // Each frame breaks one thing: an absent room id, an id or reason of the wrong type, no
  // notification, a room not entered, a message that is an array, an unknown type. The last is
  // different: its id 399 is a valid number and only its target list is malformed, so it must
  // still be delivered.
  for (const char* text :
       {R"({"type":"room_notice","data":{"notification":{"id":301}}})",
        R"({"type":"room_notice","data":{"room_id":5000000004,"notification":{"id":"x"}}})",
        R"({"type":"room_notice","data":{"room_id":5000000004}})",
        R"({"type":"room_exited","data":{"room_id":5000000004,"reason":"gone"}})",
        R"({"type":"room_exited","data":{"room_id":777,"reason":1}})",
        R"({"type":"room_msg","data":{"room_id":5000000004,"msg":[1]}})",
        R"({"type":"room_mystery","data":{"room_id":5000000004}})",
        R"({"type":"room_notice","data":{"room_id":5000000004,"notification":{"id":399,"target":7}}})"}) {
    ASSERT_EQ(service_->Ctl({"send", "13800000001", text}), 0);
  }
  // A genuine event sent after the bad frames. Waiting for its 302 shows the room still works, and
  // gives the frames before it time to be handled, so the checks for empty lists below mean
  // something.
  ASSERT_EQ(Code(PeerRequest(*owner, room::kTypeExit, kRadioRoom)), 200);  // a 302 follows
  ASSERT_TRUE(WaitUntil([&] {
    for (const auto& n : events_.Copy(events_.notifications)) {
      if (n.id_ == nim_ruzerazo::kNotificationMemberOut) return true;
    }
    return false;
  }));
  const auto notifications = events_.Copy(events_.notifications);
  // The own 301, the 399 with a malformed target list (left empty), the owner's 302.
  bool saw_unknown = false;
  // Searches by id and not by position, so the check does not depend on how many notifications
  // arrived around the 399.
  for (const auto& n : notifications) {
    if (n.id_ == 399) {
      saw_unknown = true;
      EXPECT_TRUE(n.target_ids_.empty());
    }
  }
  EXPECT_TRUE(saw_unknown) << "an unknown id is the program's to ignore";
  EXPECT_TRUE(events_.Copy(events_.exits).empty()) << "no exit from a malformed notice";
  EXPECT_TRUE(events_.Copy(events_.received).empty());
}

}  // namespace
}  // namespace talvo_test
