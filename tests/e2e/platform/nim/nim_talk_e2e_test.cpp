// libnim's one-to-one messages through the program's wrapper (nim::Talk, nim::MsgLog,
// nim::Session) against a real talvo-service on loopback, with bare IM links as the other
// people: send, acknowledge and receipts; offline delivery once; roaming into a fresh folder;
// the sender's other clients; black lists; resend over a new link and the 10 s time-out;
// frames and messages that make no sense; a damaged store. Users: name cards, the lists synced
// at login and their changes, robots, teams, downloads into the account's folder; what the
// service told kept in the account's store and answered from it without a link.
#include <gtest/gtest.h>
#include <json/json.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "e2e/platform/nim/wrapper_service_suite.h"
#include "e2e/service/signed_client.h"
#include "e2e/service_fixture.h"
#include "im_link_test_client.h"
#include "platform/base/framework_thread.h"
#include "platform/nim/c_api/nim_session_def.h"
#include "platform/nim/protocol/im_link_frame.h"
#include "platform/nim/protocol/im_link_protocol.h"
#include "platform/nim/protocol/im_talk_protocol.h"
#include "platform/nim/sdk/config/link_config.h"
#include "platform/nim/wrapper/nim_client.h"
#include "platform/nim/wrapper/nim_http.h"
#include "platform/nim/wrapper/nim_msglog.h"
#include "platform/nim/wrapper/nim_session.h"
#include "platform/nim/wrapper/nim_nos.h"
#include "platform/nim/wrapper/nim_talk.h"
#include "platform/nim/wrapper/nim_user.h"
#include "platform/nim/wrapper/post_to_ui.h"
#include "platform/nim/wrapper/sdk_entry.h"
#include "scoped_env.h"
#include "scoped_temp_dir.h"
#include "service/protocol.h"
#include "wait_until.h"

namespace talvo_test {
namespace {

namespace im = im_link;
namespace talk = im_talk;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

const std::string kAppKey(talvo::service::protocol::kImAppKey);
const std::string kImPassword(talvo::service::protocol::kImPassword);
// Both the first start and the restart in the encryption test pass this same key to the SDK, so
// what was stored before the restart can be read after it.
constexpr char kDbKey[] = "5f2b9c0e7d4a1836b0c9e2f4a7d15c3e";

// What the wrapper handed to the UI thread, in order.
struct TalkEvents {
  // Guards the lists and the counter below. It is not recursive: Copy, Count and BatchMessages
  // take it themselves, so none of them may be called with it already held.
  std::mutex mutex;
  std::vector<nim::SendMessageArc> acks;
  // Pushed in the same handler call as acks, so index i here is the arrival time of acks[i]. The
  // 408 test measures its ten seconds with it.
  std::vector<Clock::time_point> ack_times;
  std::vector<nim::IMMessage> received;
  // One inner vector for each callback call, so a test can tell how many calls were made as well
  // as how many messages came.
  std::vector<std::vector<nim::IMMessage>> batches;
  std::vector<nim::MessageStatusChangedResult> statuses;
  std::vector<nim::SessionData> session_changes;
  std::vector<int> session_totals;
  std::vector<std::list<nim::UserNameCard>> card_changes;
  std::vector<nim::SpecialRelationshipChangeEvent> relations;
  std::vector<std::list<nim::RobotInfo>> robots;
  std::vector<nim::FriendChangeEvent> friends;
  // The handlers also add "friends" when a friend list is synced, and one test adds "changes". A
  // single relation or friend change adds nothing here, so the list shows the sequence of a login
  // without later edits mixed in.
  std::vector<std::string> order;  // "relations", "robots", "batch", "live" as they came
  int off_ui_thread = 0;

  // Takes no lock of its own: the handlers call it after locking the mutex. It counts calls on
  // other threads instead of failing at once, and tests expect the total to be 0 at their end.
  void Note() {
    if (nbase::ThreadManager::QueryThreadId() != nim::kUiThreadId) ++off_ui_thread;
  }
  // Hands back a copy so that a test can walk it while handlers go on appending. The reference may
  // be bound without the lock, because the elements are read only after it is taken.
  template <typename T>
  std::vector<T> Copy(const std::vector<T>& list) {
    std::lock_guard lock(mutex);
    return list;
  }
  template <typename T>
  std::size_t Count(const std::vector<T>& list) {
    std::lock_guard lock(mutex);
    return list.size();
  }
  // How the service splits messages over batches is not fixed, so tests wait for a sum of
  // messages: 25 offline messages satisfy the wait whether they came in one call or in several.
  std::size_t BatchMessages() {
    std::lock_guard lock(mutex);
    std::size_t n = 0;
    for (const auto& batch : batches) n += batch.size();
    return n;
  }
};

// A slot for one asynchronous answer: the callback calls Set and the test calls Wait. Most tests
// capture it by reference, so it must outlive the callback. The value stays after Wait, so several
// Wait calls in a row read the same answer; a second Set replaces it.
template <typename T>
struct Result {
  std::mutex mutex;
  bool done = false;
  T value{};
  void Set(T v) {
    std::lock_guard lock(mutex);
    value = std::move(v);
    done = true;
  }
  // A time-out is reported by the EXPECT, and the test then goes on with the default value. That
  // separates a real answer of 0, such as the team count of a non-member, from no answer at all.
  T Wait() {
    EXPECT_TRUE(WaitUntil([&] {
      std::lock_guard lock(mutex);
      return done;
    }));
    std::lock_guard lock(mutex);
    return value;
  }
};

// Parse errors are not passed on. A caller that looks for a field in text that did not parse fails
// on its own comparison.
Json::Value ParseJson(const std::string& text) {
  Json::Value value;
  Json::CharReaderBuilder builder;
  std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  std::string errors;
  reader->parse(text.data(), text.data() + text.size(), &value, &errors);
  return value;
}

// A message in wire form for the bare links, with to-type and type both 0. Sender, time and
// feature are left out, since they are the service's to stamp. Tests of refused messages start
// from this valid form and spoil one field.
Json::Value Text(const std::string& to, const std::string& id, const std::string& body) {
  Json::Value msg(Json::objectValue);
  msg[talk::kMsgToType] = 0;
  msg[talk::kMsgToAccid] = to;
  msg[talk::kMsgClientId] = id;
  msg[talk::kMsgType] = 0;
  msg[talk::kMsgBody] = body;
  return msg;
}

// Each test gets its own data folder and event record, while the service comes from the suite.
// Tests that mute, follow or rename on the service set it back before they end, so later tests
// with the same accounts do not depend on the order they run in.
class NimTalkTest : public WrapperServiceSuite {
 protected:
  // The address and certificate have to be in the environment before the SDK starts, because the
  // transport keeps the address it started with. The short back-off makes a relogin after a cut
  // link a matter of milliseconds.
  void SetUp() override {
    Set(nim_sdk::kServiceAddrEnv, service_->address());
    Set(nim_sdk::kServiceCaEnv, service_->cert_path().string());
    Set("TALVO_IM_DEBUG_RELOGIN_BACKOFF_MS", "20");
    Set("TALVO_IM_DEBUG_HEARTBEAT_MS", "1000");
    UseFolder(folder_.path());
    StartSdk();
  }

  // The handlers hold a pointer to events_, so the SDK is shut down here, while the fixture's
  // members still exist, and not left to run into their destruction.
  void TearDown() override {
    nim::Client::Cleanup();
    // The transport keeps the service address it started with; a repeated suite has another.
    nim_http::Uninit();
  }

  // Also called by tests that restart the SDK after Cleanup. The handlers are registered again on
  // the same events_, so counts go on from the earlier run and do not begin at zero.
  void StartSdk() {
    nim::SdkConfig config;
    config.login_max_retry_times_ = 5;
    config.database_encrypt_key_ = kDbKey;
    ASSERT_TRUE(nim::Client::Init(kAppKey, "ZiDedaVevu/", "", config));
    // The handlers outlive this call, so they capture a copy of this pointer; the record it points
    // to lives as long as the fixture.
    TalkEvents* e = &events_;
    nim::Talk::RegSendMsgCb([e](const nim::SendMessageArc& arc) {
      std::lock_guard lock(e->mutex);
      e->Note();
      e->acks.push_back(arc);
      e->ack_times.push_back(Clock::now());
    });
    nim::Talk::RegReceiveCb([e](const nim::IMMessage& msg) {
      std::lock_guard lock(e->mutex);
      e->Note();
      e->received.push_back(msg);
      e->order.push_back("live");
    });
    nim::Talk::RegReceiveMessagesCb([e](const std::list<nim::IMMessage>& msgs) {
      std::lock_guard lock(e->mutex);
      e->Note();
      e->batches.emplace_back(msgs.begin(), msgs.end());
      e->order.push_back("batch");
    });
    nim::User::RegUserNameCardChangedCb([e](const std::list<nim::UserNameCard>& cards) {
      std::lock_guard lock(e->mutex);
      e->Note();
      e->card_changes.push_back(cards);
    });
    nim::User::RegSpecialRelationshipChangedCb([e](const nim::SpecialRelationshipChangeEvent& event) {
      std::lock_guard lock(e->mutex);
      e->Note();
      e->relations.push_back(event);
      // Only the full list from a login is put in the sequence. A later mute or black change is
      // kept in relations alone.
      if (event.type_ == nim::kNIMUserSpecialRelationshipChangeTypeSyncMuteAndBlackList)
        e->order.push_back("relations");
    });
    nim::Friend::RegChangeCb([e](const nim::FriendChangeEvent& event) {
      std::lock_guard lock(e->mutex);
      e->Note();
      e->friends.push_back(event);
      if (event.type_ == nim::kNIMFriendChangeTypeSyncList) e->order.push_back("friends");
    });
    // Every notice is kept, and since robots come after the relation and friend lists in a login,
    // a rising count here tells a test that those lists have been handled.
    nim::Robot::RegChangedCallback([e](int, int, const std::list<nim::RobotInfo>& robots) {
      std::lock_guard lock(e->mutex);
      e->Note();
      e->robots.push_back(robots);
      e->order.push_back("robots");
    });
    nim::Talk::RegRecallMsgsCallback([](int, const std::list<nim::RecallMsgNotify>&) {});
    nim::MsgLog::RegMessageStatusChanged([e](const nim::MessageStatusChangedResult& result) {
      std::lock_guard lock(e->mutex);
      e->Note();
      e->statuses.push_back(result);
    });
    nim::Session::RegChangeCb([e](int, const nim::SessionData& data, int total) {
      std::lock_guard lock(e->mutex);
      e->Note();
      e->session_changes.push_back(data);
      e->session_totals.push_back(total);
    });
  }

  // The roaming test calls this between a logout and a login without restarting the SDK, so it
  // counts on the folder being looked up at login and not just once at start.
  void UseFolder(const std::filesystem::path& dir) { Set("XDG_DATA_HOME", dir.string()); }

  // The object is kept in env_ so that the setting lasts beyond this call; a plain local would end
  // it on return. A later Set of the same name takes over, as the time-out test does with the
  // back-off.
  void Set(const char* name, const std::string& value) {
    env_.push_back(std::make_unique<ScopedEnv>(name, value.c_str()));
  }

  // The session token doubles as the IM account id: tests log in with it, address messages to it
  // and find it as the folder name. An empty one is reported but does not stop the test, because a
  // function that returns a value cannot use ASSERT.
  std::string Token(const std::string& mobile) {
    SignedClient http(*service_, std::string(talvo::service::protocol::kAppSigningKey));
    const std::string token = http.SessionToken(mobile);
    EXPECT_FALSE(token.empty()) << mobile;
    return token;
  }

  // Logs the SDK in and waits for the login's sync to be over (the session list answers after
  // every change the sync made).
  void LogIn(const std::string& account) {
    // The callback runs once for each login step. Step 3 with code 200 ends the wait, and so does
    // any other code at any step. Messages and lists of the sync can still arrive afterwards, so
    // tests that need them also wait on events_.
    Result<int> done;
    ASSERT_TRUE(nim::Client::Login(kAppKey, account, kImPassword, [&done](const nim::LoginRes& res) {
      if (res.res_code_ != 200 || res.login_step_ == 3) done.Set(res.res_code_);
    }));
    ASSERT_EQ(done.Wait(), 200);
  }

  // Waits for the callback so that the next step, such as a login in another folder or reading the
  // store file, starts after the logout is over. The code itself is not checked.
  void LogOut() {
    Result<int> done;
    nim::Client::Logout(3, [&done](int code) { done.Set(code); });
    done.Wait();
  }

  // A logged-in link that bypasses the wrapper, so a test sees raw frames. One account can hold
  // links of different client types side by side, as the phone and web pairs show; a second link
  // of the same type pushes the first one out.
  std::unique_ptr<ImLinkTestClient> Peer(const std::string& account, int client_type,
                                         const std::string& device) {
    auto peer = std::make_unique<ImLinkTestClient>();
    std::string error;
    EXPECT_TRUE(peer->Connect({service_->address(), service_->cert_path().string()}, &error))
        << error;
    const Json::Value answer = peer->Login(account, client_type, device);
    EXPECT_EQ(answer[im::kKeyCode].asInt(), 200);
    return peer;
  }

  // The peer's send; the answer frame.
  static Json::Value PeerSend(ImLinkTestClient& peer, const Json::Value& msg) {
    Json::Value data(Json::objectValue);
    data[talk::kKeyMsg] = msg;
    return peer.WaitForAnswer(peer.SendRequest(talk::kTypeSend, data));
  }

  // If no frame comes in time the frame is null and so is the message taken out of it. Its client
  // id then reads as empty text and the comparison fails without a crash.
  static Json::Value NextMessage(ImLinkTestClient& peer, milliseconds timeout = milliseconds(10000)) {
    return peer.WaitForFrame(talk::kTypeMsg, timeout)[im::kKeyData][talk::kKeyMsg];
  }

  // Returns up to limit messages, newest first. An anchor of 0 starts at the newest; any other
  // anchor is a message time, and the page holds the messages older than it, without the one at
  // that time.
  nim::QueryMsglogResult History(const std::string& session, int limit, int64_t anchor = 0) {
    Result<nim::QueryMsglogResult> result;
    EXPECT_TRUE(nim::MsgLog::QueryMsgAsync(
        session, nim::kNIMSessionTypeP2P, limit, anchor,
        [&result](int, const std::string&, nim::NIMSessionType, const nim::QueryMsglogResult& r) {
          result.Set(r);
        }));
    return result.Wait();
  }

  nim::SessionDataList Sessions() {
    Result<nim::SessionDataList> result;
    EXPECT_TRUE(nim::Session::QueryAllRecentSessionAsync(
        [&result](int, const nim::SessionDataList& list) { result.Set(list); }));
    return result.Wait();
  }

  // n counts from the start of the test, not from the last send: after two sends the second wait
  // must ask for 2. The default time-out of 10 s is too short for a send that is expected to time
  // out itself.
  bool WaitForAcks(std::size_t n, milliseconds timeout = milliseconds(10000)) {
    return WaitUntil([&] { return events_.Count(events_.acks) >= n; }, timeout);
  }

  ScopedTempDir folder_;
  TalkEvents events_;
  std::vector<std::unique_ptr<ScopedEnv>> env_;
};

// Follows one conversation through both sides: three sends, their acknowledgements, the copy at
// the receiver, the log, a receipt from B, an answer from B and a receipt from A. Later parts
// reuse the times and ids of the earlier ones, so the steps cannot be reordered.
TEST_F(NimTalkTest, SentMessagesAreAcknowledgedDeliveredLoggedAndReadReceipted) {
  const std::string a = Token("13800000001");
  const std::string b = Token("13800000003");
  auto peer_b = Peer(b, im::kClientAndroid, "b-phone");
  LogIn(a);

  Json::Value ext(Json::objectValue);
  ext["name"] = "Ann";
  ext["avatar"] = "https://img.talvo.example/a.png";
  nim::MessageSetting setting;
  setting.server_ext_ = ext;
  nim::IMMessage text = nim::Talk::CreateTextMessage(b, "hello 你好", setting);
  // The text message is a convenient base, as it already has the receiver, a fresh client id and
  // the extension. Only type, body and attachment are then changed for the sticker and the tip.
  nim::IMMessage sticker = nim::Talk::CreateTextMessage(b, "", setting);
  sticker.type_ = nim::kNIMMessageTypeCustom;
  sticker.attach_ = R"({"type":3,"data":{"catalog":"ajmd","chartlet":"ajmd001"}})";
  nim::IMMessage tip = nim::Talk::CreateTextMessage(b, "a tip", setting);
  tip.type_ = nim::kNIMMessageTypeTips;
  // All three go out without waiting for an acknowledgement in between, which makes the order
  // checked below mean something.
  for (const nim::IMMessage* msg : {&text, &sticker, &tip}) {
    ASSERT_TRUE(nim::Talk::SendMsg(msg->ToJsonString()));
  }
  ASSERT_TRUE(WaitForAcks(3));
  const auto acks = events_.Copy(events_.acks);
  ASSERT_EQ(acks.size(), 3u);
  const std::string ids[] = {text.client_msg_id_, sticker.client_msg_id_, tip.client_msg_id_};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(acks[i].rescode_, 200);
    EXPECT_EQ(acks[i].msg_id_, ids[i]) << "in order";
    EXPECT_EQ(acks[i].talk_id_, b);
    if (i > 0) {
      // Strictly greater, since time is what receipts and history pages cut by. If the tip had the
      // sticker's time, a receipt for the sticker would mark the tip as read too.
      EXPECT_GT(acks[i].msg_timetag_, acks[i - 1].msg_timetag_) << "rising server time";
    }
  }

  // The receiver gets them in order, as the service stamped them, with the sender's extension.
  for (int i = 0; i < 3; ++i) {
    const Json::Value msg = NextMessage(*peer_b);
    EXPECT_EQ(msg[talk::kMsgClientId].asString(), ids[i]);
    EXPECT_EQ(msg[talk::kMsgFromId].asString(), a);
    EXPECT_EQ(msg[talk::kMsgFeature].asInt(), talk::kFeatureLive);
    EXPECT_EQ(msg[talk::kMsgTime].asInt64(), acks[i].msg_timetag_);
    EXPECT_EQ(ParseJson(msg[talk::kMsgServerExt].asString())["name"].asString(), "Ann");
  }

  // The log holds them newest first, sent; the session's last message is the tip.
  auto log = History(b, 10);
  ASSERT_EQ(log.msglogs_.size(), 3u);
  EXPECT_EQ(log.msglogs_.front().client_msg_id_, tip.client_msg_id_);
  for (const auto& msg : log.msglogs_) {
    EXPECT_EQ(msg.status_, nim::kNIMMsgLogStatusSent);
    EXPECT_EQ(msg.local_talk_id_, b);
    EXPECT_EQ(msg.msg_setting_.server_ext_["avatar"].asString(), ext["avatar"].asString());
  }
  EXPECT_EQ(log.msglogs_.back().content_, "hello 你好");
  auto sessions = Sessions();
  ASSERT_EQ(sessions.sessions_.size(), 1u);
  EXPECT_EQ(sessions.sessions_.front().id_, b);
  EXPECT_EQ(sessions.sessions_.front().msg_id_, tip.client_msg_id_);
  EXPECT_EQ(sessions.sessions_.front().unread_count_, 0);
  // Sent is not read: this must be false until a receipt from B covers the message.
  EXPECT_FALSE(nim::MsgLog::QueryMessageBeReaded(log.msglogs_.front()));

  // B reads up to the sticker: A's log shows 7 on the first two, the tip stays 6.
  Json::Value receipt(Json::objectValue);
  // Each side names the other: B puts A's id in the receipt, and A is told of the change under B's
  // id. The time means "read up to and including". With times t0 < t1 < t2, a receipt for t1
  // covers the text and the sticker and leaves the tip.
  receipt[talk::kKeyTalkId] = a;
  receipt[talk::kKeyTime] = Json::Int64(acks[1].msg_timetag_);
  EXPECT_EQ(peer_b->WaitForAnswer(peer_b->SendRequest(talk::kTypeReceipt, receipt))[im::kKeyCode].asInt(), 200);
  // One receipt makes one notice with one result, although it changes two messages; the result
  // carries the time up to which they were read.
  ASSERT_TRUE(WaitUntil([&] { return events_.Count(events_.statuses) == 1; }));
  const auto status = events_.Copy(events_.statuses).front();
  ASSERT_EQ(status.results_.size(), 1u);
  EXPECT_EQ(status.results_.front().talk_id_, b);
  EXPECT_EQ(status.results_.front().status_, nim::kNIMMsgLogStatusReceipt);
  EXPECT_EQ(status.results_.front().msg_timetag_, acks[1].msg_timetag_);
  log = History(b, 10);
  std::vector<int> statuses;
  for (const auto& msg : log.msglogs_) statuses.push_back(msg.status_);
  // Newest first, so the tip with status 6 leads and the sticker and the text follow with 7.
  EXPECT_EQ(statuses, (std::vector<int>{6, 7, 7}));
  EXPECT_TRUE(nim::MsgLog::QueryMessageBeReaded(log.msglogs_.back()));
  EXPECT_FALSE(nim::MsgLog::QueryMessageBeReaded(log.msglogs_.front()));

  // B answers: A's receive callback, one unread; A's receipt reaches B.
  EXPECT_EQ(PeerSend(*peer_b, Text(a, "b-1", "hi Ann"))[im::kKeyCode].asInt(), 200);
  ASSERT_TRUE(WaitUntil([&] { return events_.Count(events_.received) == 1; }));
  const nim::IMMessage got = events_.Copy(events_.received).front();
  EXPECT_EQ(got.content_, "hi Ann");
  EXPECT_EQ(got.sender_accid_, b);
  EXPECT_EQ(got.feature_, nim::kNIMMessageFeatureDefault);
  EXPECT_EQ(got.status_, nim::kNIMMsgLogStatusUnread);
  EXPECT_EQ(Sessions().unread_count_, 1);
  // The local mark has to change from unsent to sent with SendReceiptAsync. The same message
  // object is asked about again after the receipt has reached B.
  EXPECT_FALSE(nim::MsgLog::QueryReceiptSent(got));
  Result<nim::MessageStatusChangedResult> sent;
  ASSERT_TRUE(nim::MsgLog::SendReceiptAsync(
      got.ToJsonString(), [&sent](const nim::MessageStatusChangedResult& r) { sent.Set(r); }));
  EXPECT_EQ(sent.Wait().rescode_, 200);
  const Json::Value told = peer_b->WaitForFrame(talk::kTypeReceipt)[im::kKeyData];
  EXPECT_EQ(told[talk::kKeyTalkId].asString(), a);
  // B learns the time of its own message, as the service stamped it, and so can tell how far A has
  // read.
  EXPECT_EQ(told[talk::kKeyTime].asInt64(), got.timetag_);
  EXPECT_TRUE(nim::MsgLog::QueryReceiptSent(got));

  // Reading the session clears its unread count.
  Result<int> read;
  // Clearing the unread count is separate from sending a receipt: the receipt above went out while
  // the session still counted one unread message.
  ASSERT_TRUE(nim::MsgLog::BatchStatusReadAsync(
      b, nim::kNIMSessionTypeP2P,
      [&read](int code, const std::string&, nim::NIMSessionType) { read.Set(code); }));
  EXPECT_EQ(read.Wait(), 200);
  EXPECT_EQ(Sessions().unread_count_, 0);
  EXPECT_EQ(events_.off_ui_thread, 0);
}

// Walks one set of messages through three logins of B: offline in the first, nothing again in the
// second with the same folder, roaming in the third with an empty folder. The counts in events_
// run on through all three.
TEST_F(NimTalkTest, OfflineMessagesArriveOnceAndAFreshFolderRoamsThem) {
  const std::string a = Token("13800000004");
  const std::string b = Token("13800000013");
  auto peer_a = Peer(a, im::kClientAndroid, "a-phone");
  auto peer_a_web = Peer(a, im::kClientWeb, "a-web");
  std::vector<std::string> ids;
  for (int i = 0; i < 25; ++i) {
    ids.push_back("offline-" + std::to_string(i));
    // Each send is answered before the next begins, so the service has all 25 in this order before
    // B logs in. 25 is chosen to be more than one page of 20.
    ASSERT_EQ(PeerSend(*peer_a, Text(b, ids.back(), "m" + std::to_string(i)))[im::kKeyCode].asInt(), 200);
  }
  // A's other client hears of each (feature 3).
  for (int i = 0; i < 25; ++i) {
    const Json::Value msg = NextMessage(*peer_a_web);
    EXPECT_EQ(msg[talk::kMsgClientId].asString(), ids[i]);
    EXPECT_EQ(msg[talk::kMsgFeature].asInt(), talk::kFeatureOwnOtherClient);
  }

  LogIn(b);
  ASSERT_TRUE(WaitUntil([&] { return events_.BatchMessages() >= 25; }));
  auto sessions = Sessions();
  ASSERT_EQ(sessions.sessions_.size(), 1u);
  EXPECT_EQ(sessions.sessions_.front().id_, a);
  // Offline messages count as unread, in contrast to the roaming ones at the end of this test.
  EXPECT_EQ(sessions.unread_count_, 25);
  {
    const auto batches = events_.Copy(events_.batches);
    std::vector<std::string> got;
    for (const auto& batch : batches) {
      for (const auto& msg : batch) {
        got.push_back(msg.client_msg_id_);
        EXPECT_EQ(msg.feature_, nim::kNIMMessageFeatureLeaveMsg);
      }
    }
    EXPECT_EQ(got, ids) << "once each, in order";
  }
  const auto page1 = History(a, 20);
  ASSERT_EQ(page1.msglogs_.size(), 20u);
  EXPECT_EQ(page1.msglogs_.front().client_msg_id_, ids[24]);
  // Page one holds ids[24] down to ids[5]. Its oldest time is the anchor, and being exclusive it
  // gives ids[4] down to ids[0], the remaining five, with none repeated.
  const auto page2 = History(a, 20, page1.msglogs_.back().timetag_);
  ASSERT_EQ(page2.msglogs_.size(), 5u);
  EXPECT_EQ(page2.msglogs_.back().client_msg_id_, ids[0]);

  // A second login of the same folder brings nothing again.
  LogOut();
  // Taken before the second login. A repeated delivery would add a batch and make the comparison
  // below fail, and the same number later marks where the roaming batches begin.
  const std::size_t batches_before = events_.Count(events_.batches);
  LogIn(b);
  // A live message gives the wait something to end on: that nothing was delivered again could not
  // be waited for by itself.
  EXPECT_EQ(PeerSend(*peer_a, Text(b, "after", "live"))[im::kKeyCode].asInt(), 200);
  ASSERT_TRUE(WaitUntil([&] { return events_.Count(events_.received) == 1; }))
      << events_.Count(events_.batches) << " batches, before " << batches_before;
  EXPECT_EQ(events_.Count(events_.batches), batches_before);
  // 25 from the first login, kept in the store over the logout, plus the live one.
  EXPECT_EQ(Sessions().unread_count_, 26);

  // A fresh folder: the 26 come as roaming, read.
  LogOut();
  ScopedTempDir fresh;
  UseFolder(fresh.path());
  LogIn(b);
  // The record still holds the 25 offline messages, and the live one was told through another
  // callback. The fresh folder receives all 26, so the total to wait for is 25 + 26 = 51.
  ASSERT_TRUE(WaitUntil([&] { return events_.BatchMessages() >= 25 + 26; }));
  const auto batches = events_.Copy(events_.batches);
  std::size_t roamed = 0;
  // Starts behind the batches of the first login, which carry the offline feature and would fail
  // the check.
  for (std::size_t i = batches_before; i < batches.size(); ++i) {
    for (const auto& msg : batches[i]) {
      EXPECT_EQ(msg.feature_, nim::kNIMMessageFeatureRoamMsg);
      ++roamed;
    }
  }
  EXPECT_EQ(roamed, 26u);
  EXPECT_EQ(History(a, 100).msglogs_.size(), 26u);
  EXPECT_EQ(Sessions().unread_count_, 0);
}

// A login's sync tells a session change for each peer in a row: with the UI thread busy meanwhile,
// they come in one call, after the batch of messages told before them (nothing reordered).
TEST_F(NimTalkTest, SessionChangesToldInARowComeInOneCallInOrder) {
  const std::string b = Token("13800000014");
  std::set<std::string> peers;
  // Each peer sends one message while B is offline, so B's login has three sessions to tell, each
  // with one unread message.
  for (const char* mobile : {"13800000001", "13800000003", "13800000004"}) {
    const std::string peer = Token(mobile);
    peers.insert(peer);
    auto link = Peer(peer, im::kClientAndroid, "phone");
    // The set has just grown by the insert, so the ids are run-1, run-2 and run-3.
    ASSERT_EQ(PeerSend(*link, Text(b, "run-" + std::to_string(peers.size()), "hi"))[im::kKeyCode].asInt(), 200);
  }
  std::mutex mutex;
  std::vector<std::vector<std::string>> calls;
  TalkEvents* e = &events_;
  // The handler keeps the first mutex while it adds "changes" under the second. Once the test
  // holds the first one and sees a call, the entry in order is there too. The test takes the two
  // in the same order, so they cannot block each other.
  nim::Session::RegChangesCb([&, e](const std::vector<nim::SessionChange>& changes) {
    std::vector<std::string> ids;
    for (const nim::SessionChange& change : changes) ids.push_back(change.data_.id_);
    std::lock_guard lock(mutex);
    calls.push_back(ids);
    std::lock_guard order(e->mutex);
    e->order.push_back("changes");
  });
  // The UI thread held until the SDK has stored the sync's messages (asked on the SDK's thread).
  std::mutex held;
  // The posted task stops the UI thread at this mutex until it is unlocked here. Whatever the SDK
  // tells meanwhile queues up behind it, which is the condition for several session changes to be
  // told in one call.
  std::unique_lock<std::mutex> hold(held);
  ASSERT_TRUE(nbase::ThreadManager::PostTask(nim::kUiThreadId, [&held] { std::lock_guard wait(held); }));
  Result<int> logged_in;
  // LogIn cannot be used here: it waits for a callback that runs on the UI thread, which is held.
  // The login is started now and its result is awaited after the release.
  ASSERT_TRUE(nim::Client::Login(kAppKey, b, kImPassword, [&logged_in](const nim::LoginRes& res) {
    if (res.res_code_ != 200 || res.login_step_ == 3) logged_in.Set(res.res_code_);
  }));
  // The C function is called directly because the wrapper would post its answer to the held UI
  // thread. This callback runs on the SDK's thread and can answer at once.
  auto query = nim::Entry<nim_session_query_all_recent_session_async_func>("nim_session_query_all_recent_session_async");
  ASSERT_NE(query, nullptr);
  const bool stored = WaitUntil([&] {
    Result<int> unread;
    // A C callback cannot capture, so the result slot travels as the user data pointer. That
    // pointer comes back as const, which is why the cast is needed before Set.
    query("", [](int total, const char*, const char*, const void* user_data) {
      static_cast<Result<int>*>(const_cast<void*>(user_data))->Set(total);
    }, &unread);
    // One unread message from each of three peers. A total of 3 means the sync's messages are
    // stored and the three changes have been caused.
    return unread.Wait() == 3;
  });
  // Released before the first assert on the outcome, so the UI thread runs again whether or not
  // the wait succeeded. Only now can the login callback arrive.
  hold.unlock();
  ASSERT_TRUE(stored);
  ASSERT_EQ(logged_in.Wait(), 200);
  ASSERT_TRUE(WaitUntil([&] {
    std::lock_guard lock(mutex);
    return !calls.empty();
  }));
  std::lock_guard lock(mutex);
  // One call with three entries: fewer entries would mean a lost change, more calls that they were
  // told one by one. The set comparison leaves their order among themselves open.
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(std::set<std::string>(calls[0].begin(), calls[0].end()), peers);
  EXPECT_EQ(calls[0].size(), 3u);
  const auto order = events_.Copy(events_.order);
  const auto batch = std::find(order.begin(), order.end(), "batch");
  const auto changes = std::find(order.begin(), order.end(), "changes");
  EXPECT_TRUE(batch != order.end() && batch < changes) << "the messages first, as told";
}

TEST_F(NimTalkTest, ABlacklistedSenderIsRefusedAndNothingReachesTheReceiver) {
  const std::string a = Token("13800000006");
  const std::string b = Token("13800000007");
  auto peer_b = Peer(b, im::kClientAndroid, "b-phone");
  // The first number is the owner of the list and the second the account put on it: B blacklists
  // A. The last argument sets or clears the entry.
  ASSERT_EQ(service_->Ctl({"black", "13800000007", "13800000006", "1"}), 0);
  LogIn(a);
  const nim::IMMessage refused = nim::Talk::CreateTextMessage(b, "let me in");
  ASSERT_TRUE(nim::Talk::SendMsg(refused.ToJsonString()));
  ASSERT_TRUE(WaitForAcks(1));
  EXPECT_EQ(events_.Copy(events_.acks).front().rescode_, 7101);
  // The refused message stays in the sender's own log with a status of its own, although the
  // service keeps nothing of it.
  auto log = History(b, 5);
  ASSERT_EQ(log.msglogs_.size(), 1u);
  EXPECT_EQ(log.msglogs_.front().status_, nim::kNIMMsgLogStatusRefused);

  ASSERT_EQ(service_->Ctl({"black", "13800000007", "13800000006", "0"}), 0);
  const nim::IMMessage allowed = nim::Talk::CreateTextMessage(b, "thanks");
  ASSERT_TRUE(nim::Talk::SendMsg(allowed.ToJsonString()));
  ASSERT_TRUE(WaitForAcks(2));
  EXPECT_EQ(events_.Copy(events_.acks)[1].rescode_, 200);
  // The first thing B ever gets is the allowed one; the refused one was kept nowhere.
  EXPECT_EQ(NextMessage(*peer_b)[talk::kMsgClientId].asString(), allowed.client_msg_id_);
  Json::Value roam(Json::objectValue);
  // Asks for everything from the beginning, so a refused message kept by the service would show up
  // here even if it had not been pushed to B.
  roam[talk::kKeySince] = 0;
  const Json::Value all = peer_b->WaitForAnswer(peer_b->SendRequest(talk::kTypeRoam, roam));
  for (const Json::Value& msg : all[im::kKeyData][talk::kKeyMsgs])
    EXPECT_NE(msg[talk::kMsgClientId].asString(), refused.client_msg_id_);
}

TEST_F(NimTalkTest, AMessageStoredLocallyIsLoggedWithItsStatusAndNeverSent) {
  const std::string a = Token("13800000012");
  const std::string b = Token("13800000013");
  auto peer_b = Peer(b, im::kClientAndroid, "b-phone");
  LogIn(a);
  // Built by hand and without sender or time, to show that the store fills both in: the account
  // that is logged in and the moment of storing.
  nim::IMMessage tip;
  tip.receiver_accid_ = b;
  tip.client_msg_id_ = nim::Talk::NewClientMsgId();
  tip.type_ = nim::kNIMMessageTypeTips;
  tip.content_ = "only here";
  tip.status_ = nim::kNIMMsgLogStatusRefused;
  // The slot is shared with the callback here, since it is local to the lambda and each call needs
  // a new one.
  auto store = [](const nim::IMMessage& msg) {
    auto code = std::make_shared<Result<int>>();
    EXPECT_TRUE(nim::MsgLog::StoreLocalAsync(msg, [code](int c, const std::string&) { code->Set(c); }));
    return code->Wait();
  };
  EXPECT_EQ(store(tip), 200);
  EXPECT_EQ(store(tip), 417) << "once per client id";
  nim::IMMessage nonsense = tip;
  // An empty client id is refused with 414 and not with 417: it is an invalid message, not a
  // duplicate of the tip.
  nonsense.client_msg_id_.clear();
  EXPECT_EQ(store(nonsense), 414);
  const nim::IMMessage text = nim::Talk::CreateTextMessage(b, "sent");
  ASSERT_TRUE(nim::Talk::SendMsg(text.ToJsonString()));
  ASSERT_TRUE(WaitForAcks(1));
  // The first thing B gets is the text: the stored tip never left.
  EXPECT_EQ(NextMessage(*peer_b)[talk::kMsgClientId].asString(), text.client_msg_id_);
  const auto log = History(b, 5);
  ASSERT_EQ(log.msglogs_.size(), 2u);
  // The tip was stored before the text was sent, so it is the older of the two and comes last.
  EXPECT_EQ(log.msglogs_.back().client_msg_id_, tip.client_msg_id_);
  EXPECT_EQ(log.msglogs_.back().status_, nim::kNIMMsgLogStatusRefused);
  EXPECT_EQ(log.msglogs_.back().sender_accid_, a);
  EXPECT_GT(log.msglogs_.back().timetag_, 0) << "an unset time is the time it was stored";
  EXPECT_EQ(log.msglogs_.back().content_, "only here");
}

// Each round cuts the link right before a send. The message has to wait for the relogin, go out
// then, and neither get lost nor arrive a second time, even if it was on its way when the link
// went down.
TEST_F(NimTalkTest, AMessageSentWhileTheLinkIsDownGoesOutOnceAfterTheRelogin) {
  const std::string a = Token("13800000008");
  const std::string b = Token("13800000009");
  auto peer_b = Peer(b, im::kClientAndroid, "b-phone");
  LogIn(a);
  std::vector<std::string> ids;
  for (int round = 0; round < 3; ++round) {
    ASSERT_EQ(service_->Ctl({"cut", "13800000008"}), 0);
    const nim::IMMessage msg = nim::Talk::CreateTextMessage(b, "round " + std::to_string(round));
    ids.push_back(msg.client_msg_id_);
    ASSERT_TRUE(nim::Talk::SendMsg(msg.ToJsonString()));
    // The wait for this round's acknowledgement also makes sure the link is up again, so the next
    // cut has something to cut.
    ASSERT_TRUE(WaitForAcks(ids.size()));
  }
  const auto acks = events_.Copy(events_.acks);
  ASSERT_EQ(acks.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(acks[i].rescode_, 200);
    EXPECT_EQ(acks[i].msg_id_, ids[i]);
    EXPECT_EQ(NextMessage(*peer_b)[talk::kMsgClientId].asString(), ids[i]);
  }
  // Nothing came twice.
  EXPECT_TRUE(peer_b->WaitForFrame(talk::kTypeMsg, milliseconds(300)).isNull());
  for (const auto& msg : History(b, 10).msglogs_) EXPECT_EQ(msg.status_, nim::kNIMMsgLogStatusSent);
}

TEST_F(NimTalkTest, ASendNobodyAnswersFailsWith408AfterTenSeconds) {
  const std::string a = Token("13800000010");
  const std::string b = Token("13800000011");
  // Set after the SDK has started but before the login, so the value must be read at login or
  // later. The delays double: 1.5 s, then 3 s, then 6 s, which gives the moments named below.
  Set("TALVO_IM_DEBUG_RELOGIN_BACKOFF_MS", "1500");
  LogIn(a);
  // Relogins come 1.5 s, 4.5 s and 10.5 s after the cut: the first two are refused.
  ASSERT_EQ(service_->Ctl({"refuse", "13800000010", "503", "2"}), 0);
  ASSERT_EQ(service_->Ctl({"cut", "13800000010"}), 0);
  // Taken after the cut and just before the send, so the measured span does not include the time
  // the control commands took.
  const auto sent_at = Clock::now();
  const nim::IMMessage msg = nim::Talk::CreateTextMessage(b, "into the void");
  ASSERT_TRUE(nim::Talk::SendMsg(msg.ToJsonString()));
  // Longer than the 10 s the send is allowed to take; the default wait would end at about the same
  // moment as the answer comes.
  ASSERT_TRUE(WaitForAcks(1, milliseconds(15000)));
  const auto ack = events_.Copy(events_.acks).front();
  EXPECT_EQ(ack.rescode_, 408);
  // 100 ms are left below the ten seconds for timer inaccuracy. The lower bound matters: an early
  // 408 would mean that the SDK gave up before the limit.
  EXPECT_GE(events_.Copy(events_.ack_times).front() - sent_at, milliseconds(9900));
  const auto log = History(b, 5);
  ASSERT_EQ(log.msglogs_.size(), 1u);
  EXPECT_EQ(log.msglogs_.front().status_, nim::kNIMMsgLogStatusSendFailed);
}

// Checks three places in turn: what the service refuses from a client, what the SDK ignores from
// the service, and what the SDK refuses before sending. After each part the history is counted to
// show that nothing bad was kept.
TEST_F(NimTalkTest, MessagesThatMakeNoSenseAreRefusedWithACodeAndKeptNowhere) {
  const std::string a = Token("13800000012");
  const std::string b = Token("13800000011");
  auto peer_a = Peer(a, im::kClientAndroid, "a-phone");
  struct Case {
    const char* what;
    Json::Value msg;
    int code;
  };
  Json::Value mistyped = Text(b, "bad-1", "x");
  // A number sent as text: the right value in the wrong JSON type must be refused and not
  // converted.
  mistyped[talk::kMsgType] = "0";
  Json::Value incomplete = Text(b, "bad-2", "x");
  incomplete.removeMember(talk::kMsgToAccid);
  Json::Value no_id = Text(b, "", "x");
  // The body alone is one byte above the limit, so the message is too large however the rest is
  // counted.
  Json::Value oversized = Text(b, "bad-3", std::string(talk::kMaxMessageBytes + 1, 'x'));
  Json::Value notification = Text(b, "bad-4", "x");
  notification[talk::kMsgType] = 5;
  Json::Value ext_object = Text(b, "bad-5", "x");
  // On the wire the extension is a text that may contain JSON. A nested object in its place is a
  // type error, unlike text that merely does not parse, which is accepted further down.
  ext_object[talk::kMsgServerExt]["name"] = "an object, not its text";
  Json::Value nobody = Text("ffffffffffffffffffffffffffffffff", "bad-6", "x");
  const Case cases[] = {
      {"mistyped", mistyped, talk::kCodeBadMessage},
      {"incomplete", incomplete, talk::kCodeBadMessage},
      {"no client id", no_id, talk::kCodeBadMessage},
      {"oversized", oversized, talk::kCodeTooLarge},
      {"type 5", notification, talk::kCodeBadMessage},
      {"server_ext not a text", ext_object, talk::kCodeBadMessage},
      {"no such account", nobody, talk::kCodeNoAccount},
      {"not an object", Json::Value("text"), talk::kCodeBadMessage},
  };
  // All cases use the same link, so this also shows that a refusal does not end the connection.
  for (const Case& c : cases) {
    EXPECT_EQ(PeerSend(*peer_a, c.msg)[im::kKeyCode].asInt(), c.code) << c.what;
  }
  // A server extension and an attachment that are not JSON are kept as they are.
  Json::Value odd = Text(b, "odd-1", "x");
  // Valid types with content that cannot be parsed. Nothing between sender and receiver may reject
  // or rewrite these texts, and the wrapper presents the extension as a plain string value.
  odd[talk::kMsgServerExt] = "not json {";
  odd[talk::kMsgType] = 100;
  odd[talk::kMsgAttach] = "[[[";
  EXPECT_EQ(PeerSend(*peer_a, odd)[im::kKeyCode].asInt(), 200);

  LogIn(b);
  ASSERT_TRUE(WaitUntil([&] { return events_.BatchMessages() >= 1; }));
  const auto log = History(a, 10);
  ASSERT_EQ(log.msglogs_.size(), 1u) << "only the odd one was kept";
  EXPECT_EQ(log.msglogs_.front().msg_setting_.server_ext_.asString(), "not json {");
  EXPECT_EQ(log.msglogs_.front().attach_, "[[[");

  // The service's frames are checked too: a mistyped message is dropped, the next one comes.
  Json::Value bad_frame = Text(b, "frame-1", "x");
  bad_frame[talk::kMsgFromId] = a;
  // Each field but this one has the right type. The frame is pushed straight down B's link, past
  // the checks that the service makes on a client's send.
  bad_frame[talk::kMsgTime] = "yesterday";
  bad_frame[talk::kMsgFeature] = 0;
  Json::Value data(Json::objectValue);
  data[talk::kKeyMsg] = bad_frame;
  ASSERT_EQ(service_->Ctl({"send", "13800000011", im::BuildFrame(talk::kTypeMsg, 0, {}, data)}), 0);
  EXPECT_EQ(PeerSend(*peer_a, Text(b, "good-1", "fine"))[im::kKeyCode].asInt(), 200);
  // frame-1 was pushed first on the same link, so when good-1 is the only message received, the
  // other was dropped and not just late.
  ASSERT_TRUE(WaitUntil([&] { return events_.Count(events_.received) == 1; }));
  EXPECT_EQ(events_.Copy(events_.received).front().client_msg_id_, "good-1");
  // odd-1 and good-1; neither the refused sends nor the mistyped frame left a trace.
  EXPECT_EQ(History(a, 10).msglogs_.size(), 2u);

  // User frames too: a card query that is no list of texts is refused; user notices of the
  // wrong shape are dropped and the next good one is heard.
  for (const char* accounts : {R"("abc")", R"([1, 2])", R"({"a": 1})"}) {
    Json::Value ask(Json::objectValue);
    Json::Reader().parse(accounts, ask["accounts"]);
    EXPECT_EQ(peer_a->WaitForAnswer(peer_a->SendRequest("user_cards", ask))[im::kKeyCode].asInt(),
              talk::kCodeBadMessage)
        << accounts;
  }
  for (const char* notice : {R"({"type":"user_relation","data":{"type":"1","accid":"x","on":true}})",
                             R"({"type":"user_relation","data":{"type":7,"accid":"x","on":true}})",
                             R"({"type":"friend","data":{"type":1}})",
                             R"({"type":"user_card","data":{"cards":"none"}})",
                             R"({"type":"talk_receipt","data":{"talk_id":5}})"}) {
    ASSERT_EQ(service_->Ctl({"send", "13800000011", notice}), 0) << notice;
  }
  // A valid change sent after the malformed notices on the same link. Once it is heard, the
  // earlier ones have been dealt with, so the absence checks below need no waiting time.
  ASSERT_EQ(service_->Ctl({"mute", "13800000011", "13800000012", "1"}), 0);
  ASSERT_TRUE(WaitUntil([&] { return events_.Count(events_.relations) == 2; }))
      << "the login's sync, then the good change";
  EXPECT_EQ(events_.Copy(events_.relations).back().one_.accid_, a);
  EXPECT_TRUE(events_.Copy(events_.statuses).empty());
  EXPECT_TRUE(events_.Copy(events_.card_changes).empty());
  EXPECT_EQ(events_.Count(events_.friends), 1u) << "only the login's list";
  ASSERT_EQ(service_->Ctl({"mute", "13800000011", "13800000012", "0"}), 0);

  // The SDK refuses a malformed send itself, with the same codes, and keeps nothing.
  Json::Value local = Text(a, "", "no id");
  nim::Talk::SendMsg(Json::FastWriter().write(local));
  ASSERT_TRUE(WaitForAcks(1));
  EXPECT_EQ(events_.Copy(events_.acks).front().rescode_, talk::kCodeBadMessage);
  EXPECT_EQ(History(a, 10).msglogs_.size(), 2u);
}

TEST_F(NimTalkTest, ADamagedStoreIsLoggedAndLeftAsItIs) {
  const std::string a = Token("13800000007");
  const std::string b = Token("13800000012");
  // Data folder, then the folder name given to Init, then the account id: the file has to lie
  // where the login will look for its store, and be complete before that login.
  const std::filesystem::path dir = std::filesystem::path(folder_.path()) / "ZiDedaVevu" / a;
  std::filesystem::create_directories(dir);
  // 8192 equal bytes, neither a database header nor anything that the key could decrypt to one.
  const std::string garbage(8192, '\x5a');
  { std::ofstream(dir / "msg.db", std::ios::binary) << garbage; }
  LogIn(a);
  const nim::IMMessage msg = nim::Talk::CreateTextMessage(b, "still works");
  ASSERT_TRUE(nim::Talk::SendMsg(msg.ToJsonString()));
  ASSERT_TRUE(WaitForAcks(1));
  EXPECT_EQ(events_.Copy(events_.acks).front().rescode_, 200);
  EXPECT_EQ(History(b, 5).msglogs_.size(), 1u) << "kept in memory for this run";
  // The session is ended before the file is read again, so anything the SDK writes on logout would
  // be noticed too. The file must match byte for byte: it is neither repaired nor replaced.
  LogOut();
  std::ifstream in(dir / "msg.db", std::ios::binary);
  const std::string after((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(after, garbage);
}

TEST_F(NimTalkTest, TheStoreIsEncryptedAndSurvivesARestart) {
  const std::string a = Token("13800000003");
  const std::string b = Token("13800000006");
  LogIn(a);
  const nim::IMMessage msg = nim::Talk::CreateTextMessage(b, "a secret text");
  ASSERT_TRUE(nim::Talk::SendMsg(msg.ToJsonString()));
  ASSERT_TRUE(WaitForAcks(1));
  // Logout and Cleanup come before the file is read, so that the store is closed and its content
  // is on disk.
  LogOut();
  nim::Client::Cleanup();
  const std::filesystem::path file = std::filesystem::path(folder_.path()) / "ZiDedaVevu" / a / "msg.db";
  std::ifstream in(file, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Needed for the two searches below, which would also succeed on an empty file.
  ASSERT_FALSE(bytes.empty());
  EXPECT_EQ(bytes.find("a secret text"), std::string::npos);
  // An unencrypted SQLite file begins with this text, so its absence shows that the header is
  // encrypted along with the messages.
  EXPECT_EQ(bytes.find("SQLite format 3"), std::string::npos);

  StartSdk();
  LogIn(a);
  const auto log = History(b, 5);
  ASSERT_EQ(log.msglogs_.size(), 1u);
  EXPECT_EQ(log.msglogs_.front().content_, "a secret text");
  EXPECT_EQ(log.msglogs_.front().status_, nim::kNIMMsgLogStatusSent);
}

TEST_F(NimTalkTest, EachLoginBringsTheListsAndRobotsBeforeAnyMessage) {
  const std::string a = Token("13800000006");
  const std::string b = Token("13800000009");
  // Set before the login so that the synced list has an entry to check. Muting does not block: A's
  // message is still accepted with 200 and reaches B, unlike with the black list.
  ASSERT_EQ(service_->Ctl({"mute", "13800000009", "13800000006", "1"}), 0);
  auto peer_a = Peer(a, im::kClientAndroid, "a-phone");
  EXPECT_EQ(PeerSend(*peer_a, Text(b, "list-1", "waiting"))[im::kKeyCode].asInt(), 200);
  LogIn(b);
  // The message batch is expected last, so once it has arrived the four entries of the sequence
  // are complete and can be read without further waiting.
  ASSERT_TRUE(WaitUntil([&] { return events_.BatchMessages() >= 1; }));
  const auto order = events_.Copy(events_.order);
  ASSERT_GE(order.size(), 4u);
  EXPECT_EQ(order[0], "relations");
  EXPECT_EQ(order[1], "friends");
  EXPECT_EQ(order[2], "robots");
  EXPECT_EQ(order[3], "batch");
  const auto relations = events_.Copy(events_.relations);
  ASSERT_EQ(relations.front().all_.size(), 1u);
  EXPECT_EQ(relations.front().all_.front().accid_, a);
  EXPECT_TRUE(relations.front().all_.front().set_mute_);
  EXPECT_FALSE(relations.front().all_.front().set_black_);
  const auto robots = events_.Copy(events_.robots).front();
  ASSERT_EQ(robots.size(), 1u);
  EXPECT_FALSE(robots.front().icon_.empty());

  // The lists from memory; a change reaches the handler as one account's flag.
  Result<std::pair<int, std::list<nim::BlackMuteListInfo>>> mutes;
  ASSERT_TRUE(nim::User::GetMutelist([&mutes](int code, const std::list<nim::BlackMuteListInfo>& l) {
    mutes.Set({code, l});
  }));
  EXPECT_EQ(mutes.Wait().first, 200);
  EXPECT_EQ(mutes.Wait().second.size(), 1u);
  // The same pair as the mute above, now blacklisted too. The change names one account and its new
  // flag in one_, while the login's sync carried the whole list in all_.
  ASSERT_EQ(service_->Ctl({"black", "13800000009", "13800000006", "1"}), 0);
  ASSERT_TRUE(WaitUntil([&] { return events_.Count(events_.relations) == 2; }));
  const auto change = events_.Copy(events_.relations).back();
  EXPECT_EQ(change.type_, nim::kNIMUserSpecialRelationshipChangeTypeMarkBlack);
  EXPECT_EQ(change.one_.accid_, a);
  EXPECT_TRUE(change.one_.set_black_);
  Result<std::list<nim::BlackMuteListInfo>> blacks;
  ASSERT_TRUE(nim::User::GetBlacklist(
      [&blacks](int, const std::list<nim::BlackMuteListInfo>& l) { blacks.Set(l); }));
  ASSERT_EQ(blacks.Wait().size(), 1u);
  EXPECT_EQ(blacks.Wait().front().accid_, a);
  // Both entries are taken back, because other tests let these accounts write to each other.
  ASSERT_EQ(service_->Ctl({"black", "13800000009", "13800000006", "0"}), 0);
  ASSERT_EQ(service_->Ctl({"mute", "13800000009", "13800000006", "0"}), 0);
}

TEST_F(NimTalkTest, NameCardsComeWithoutTheMobileAndChangesReachTheAccountAndItsPeers) {
  const std::string a = Token("13800000008");
  const std::string b = Token("13800000010");
  LogIn(a);
  // A message makes B a peer of A.
  ASSERT_TRUE(nim::Talk::SendMsg(nim::Talk::CreateTextMessage(b, "hi").ToJsonString()));
  ASSERT_TRUE(WaitForAcks(1));
  auto peer_b = Peer(b, im::kClientAndroid, "b-phone");

  // Two real accounts with an unknown one between them, then 150 more unknown ones: 153 in all,
  // enough to need a second request. Cards come back in the order asked, so B's is first and A's
  // second.
  std::list<std::string> asked = {b, "ffffffffffffffffffffffffffffffff", a};
  for (int i = 0; i < 150; ++i) asked.push_back("nobody" + std::to_string(i));
  Result<std::list<nim::UserNameCard>> cards;
  ASSERT_TRUE(nim::User::GetUserNameCardOnline(
      asked, [&cards](const std::list<nim::UserNameCard>& list) { cards.Set(list); }));
  const auto got = cards.Wait();
  ASSERT_EQ(got.size(), 2u) << "unknown accounts have no card; 153 asked in two requests";
  EXPECT_EQ(got.front().GetAccId(), b);
  EXPECT_EQ(got.front().GetName(), "丘比特");
  EXPECT_TRUE(got.front().ExistValue(nim::kUserNameCardKeyName));
  EXPECT_TRUE(got.front().ExistValue(nim::kUserNameCardKeyIconUrl));
  EXPECT_FALSE(got.front().GetIconUrl().empty());

  // Two sides hear of the change: A, who is a peer through the message above, and B's own phone
  // link.
  ASSERT_EQ(service_->Ctl({"nickname", "13800000010", "新名字"}), 0);
  ASSERT_TRUE(WaitUntil([&] { return events_.Count(events_.card_changes) == 1; }))
      << "A is B's peer";
  const auto changed = events_.Copy(events_.card_changes).front();
  ASSERT_EQ(changed.size(), 1u);
  EXPECT_EQ(changed.front().GetName(), "新名字");
  const Json::Value pushed = peer_b->WaitForFrame("user_card")[im::kKeyData];
  EXPECT_EQ(pushed["cards"][0]["name"].asString(), "新名字");
  EXPECT_FALSE(pushed["cards"][0].isMember("mobile"));
  // Searches the whole notice, so the number is found under any key and not just under "mobile".
  EXPECT_EQ(pushed.toStyledString().find("13800000010"), std::string::npos);
  ASSERT_EQ(service_->Ctl({"nickname", "13800000010", "丘比特"}), 0);
}

TEST_F(NimTalkTest, AReceiptWaitsForTheNextLoginAndAResentIdIsNotDeliveredAgain) {
  const std::string a = Token("13800000011");
  const std::string b = Token("13800000004");
  LogIn(a);
  const nim::IMMessage msg = nim::Talk::CreateTextMessage(b, "read me later");
  ASSERT_TRUE(nim::Talk::SendMsg(msg.ToJsonString()));
  ASSERT_TRUE(WaitForAcks(1));
  // The time the service gave the message; the receipt below must name it, since read state is
  // decided by time.
  const int64_t sent_time = events_.Copy(events_.acks).front().msg_timetag_;
  // With A offline, the receipt and the messages that follow have to be kept by the service until
  // the next login.
  LogOut();

  auto peer_b = Peer(b, im::kClientAndroid, "b-phone");
  Json::Value receipt(Json::objectValue);
  receipt[talk::kKeyTalkId] = a;
  receipt[talk::kKeyTime] = Json::Int64(sent_time);
  EXPECT_EQ(peer_b->WaitForAnswer(peer_b->SendRequest(talk::kTypeReceipt, receipt))[im::kKeyCode].asInt(), 200);
  // The same client id twice: one message, answered twice with its first time.
  Json::Value twice = Text(a, "twice-1", "once only");
  const Json::Value first = PeerSend(*peer_b, twice);
  // The repeated id carries a different text. The service has to answer as if it were the first
  // send and keep the first body, which the last checks of this test confirm.
  twice[talk::kMsgBody] = "changed on the way";
  const Json::Value second = PeerSend(*peer_b, twice);
  EXPECT_EQ(second[im::kKeyCode].asInt(), 200);
  EXPECT_EQ(second[im::kKeyData][talk::kKeyTime].asInt64(), first[im::kKeyData][talk::kKeyTime].asInt64());
  // A message that must not wait: it roams, it is not offline.
  Json::Value no_offline = Text(a, "no-offline-1", "only while you are here");
  // Without the offline flag the message is still in the history, so it comes with the roaming
  // batches and carries the roaming feature.
  no_offline[talk::kMsgOffline] = false;
  EXPECT_EQ(PeerSend(*peer_b, no_offline)[im::kKeyCode].asInt(), 200);

  LogIn(a);
  // The roaming batches come last.
  ASSERT_TRUE(WaitUntil([&] {
    for (const auto& batch : events_.Copy(events_.batches)) {
      for (const auto& m : batch) {
        if (m.client_msg_id_ == "no-offline-1") return true;
      }
    }
    return false;
  }));
  ASSERT_EQ(events_.Count(events_.statuses), 1u) << "the receipt came before the messages";
  const auto status = events_.Copy(events_.statuses).front();
  ASSERT_EQ(status.results_.size(), 1u);
  EXPECT_EQ(status.results_.front().talk_id_, b);
  EXPECT_EQ(status.results_.front().status_, nim::kNIMMsgLogStatusReceipt);
  EXPECT_EQ(History(b, 5).msglogs_.back().status_, nim::kNIMMsgLogStatusReceipt);
  const auto batches = events_.Copy(events_.batches);
  std::map<std::string, nim::NIMMessageFeature> features;
  std::map<std::string, std::string> bodies;
  for (const auto& batch : batches) {
    for (const auto& m : batch) {
      // Offline and roaming could both bring the same message; each id may appear once over all
      // batches. The check is made before the entry is written, since the assignment would create
      // it.
      EXPECT_EQ(features.count(m.client_msg_id_), 0u) << "once: " << m.client_msg_id_;
      features[m.client_msg_id_] = m.feature_;
      bodies[m.client_msg_id_] = m.content_;
    }
  }
  // Offline wins over roaming for a message that qualifies for both.
  EXPECT_EQ(features["twice-1"], nim::kNIMMessageFeatureLeaveMsg);
  EXPECT_EQ(bodies["twice-1"], "once only");
  EXPECT_EQ(features["no-offline-1"], nim::kNIMMessageFeatureRoamMsg);
}

TEST_F(NimTalkTest, FriendsAreMutualFollowsAndTheirChangesArriveOnce) {
  const std::string a = Token("13800000007");
  const std::string b = Token("13800000011");
  // A follows B but not the other way round, so the first synced list must be empty.
  ASSERT_EQ(service_->Ctl({"follow", "13800000007", "13800000011", "1"}), 0);
  LogIn(a);
  // The friend events are numbered through the test: 1 the first sync, 2 the friendship, 3 the
  // alias, 4 the sync of the second login, 5 its end. An extra or repeated event would break a
  // later count.
  ASSERT_TRUE(WaitUntil([&] { return events_.Count(events_.friends) == 1; }));
  EXPECT_TRUE(events_.Copy(events_.friends).front().profiles_.empty()) << "one way is no friend";
  Result<nim::FriendProfile> none;
  ASSERT_TRUE(nim::Friend::GetFriendProfile(
      b, [&none](const std::string&, const nim::FriendProfile& p) { none.Set(p); }));
  // For an account that is no friend the callback still comes, with an empty profile.
  EXPECT_EQ(none.Wait().GetAccId(), "");

  ASSERT_EQ(service_->Ctl({"follow", "13800000011", "13800000007", "1"}), 0);
  ASSERT_TRUE(WaitUntil([&] { return events_.Count(events_.friends) == 2; }));
  auto added = events_.Copy(events_.friends).back();
  EXPECT_EQ(added.type_, nim::kNIMFriendChangeTypeRequest);
  EXPECT_EQ(added.verify_type_, nim::kNIMVerifyTypeAdd);
  EXPECT_EQ(added.accid_, b);
  Result<nim::FriendProfile> profile;
  ASSERT_TRUE(nim::Friend::GetFriendProfile(
      b, [&profile](const std::string&, const nim::FriendProfile& p) { profile.Set(p); }));
  EXPECT_EQ(profile.Wait().GetAccId(), b);
  EXPECT_EQ(profile.Wait().GetRelationship(), nim::kNIMFriendFlagNormal);

  ASSERT_EQ(service_->Ctl({"alias", "13800000007", "13800000011", "老友"}), 0);
  ASSERT_TRUE(WaitUntil([&] { return events_.Count(events_.friends) == 3; }));
  auto updated = events_.Copy(events_.friends).back();
  EXPECT_EQ(updated.type_, nim::kNIMFriendChangeTypeUpdate);
  ASSERT_EQ(updated.profiles_.size(), 1u);
  EXPECT_EQ(updated.profiles_.front().GetAlias(), "老友");
  EXPECT_NE(service_->Ctl({"alias", "13800000007", "13800000001", "x"}), 0) << "no friend";

  // The next login brings the list; unfollowing ends the friendship.
  LogOut();
  LogIn(a);
  ASSERT_TRUE(WaitUntil([&] { return events_.Count(events_.friends) == 4; }));
  auto synced = events_.Copy(events_.friends).back();
  EXPECT_EQ(synced.type_, nim::kNIMFriendChangeTypeSyncList);
  ASSERT_EQ(synced.profiles_.size(), 1u);
  EXPECT_EQ(synced.profiles_.front().GetAlias(), "老友");
  // B stops following while A goes on, and that is enough to end the friendship. A's own follow is
  // taken back only afterwards, as clean-up.
  ASSERT_EQ(service_->Ctl({"follow", "13800000011", "13800000007", "0"}), 0);
  ASSERT_TRUE(WaitUntil([&] { return events_.Count(events_.friends) == 5; }));
  EXPECT_EQ(events_.Copy(events_.friends).back().type_, nim::kNIMFriendChangeTypeDel);
  ASSERT_EQ(service_->Ctl({"follow", "13800000007", "13800000011", "0"}), 0);
  EXPECT_EQ(events_.off_ui_thread, 0);
}

TEST_F(NimTalkTest, OnlineStateSubscriptionsTellTheFirstClientInAndTheLastOut) {
  const std::string a = Token("13800000004");
  const std::string b = Token("13800000012");
  // The online handler writes from another thread into these locals, so each access goes through
  // this mutex, and the handler is taken off again before they go out of scope.
  std::mutex mutex;
  std::vector<nim::OnlineEvent> events;
  nim::SubscribeEvent::RegOnlineEventCb([&](const nim::OnlineEvent& event) {
    std::lock_guard lock(mutex);
    events.push_back(event);
  });
  auto count = [&] {
    std::lock_guard lock(mutex);
    return events.size();
  };
  LogIn(a);
  Result<std::pair<int, std::list<nim::OnlineEvent>>> subscribed;
  ASSERT_TRUE(nim::SubscribeEvent::SubscribeOnline(
      {b, "ffffffffffffffffffffffffffffffff"}, true,
      [&](int code, const std::list<nim::OnlineEvent>& now) { subscribed.Set({code, now}); }));
  // The answer to subscribing holds the present state, so a subscriber need not wait for a change
  // to learn that B is offline.
  const auto [code, now] = subscribed.Wait();
  EXPECT_EQ(code, 200);
  ASSERT_EQ(now.size(), 1u) << "unknown accounts are left out";
  EXPECT_FALSE(now.front().online_);

  auto phone = Peer(b, im::kClientAndroid, "b-phone");
  ASSERT_TRUE(WaitUntil([&] { return count() == 1; }));
  // The web link keeps B online while the phone is replaced by another and both are closed. None
  // of these steps may cause an event; the second one comes when the web link closes as the last.
  auto web = Peer(b, im::kClientWeb, "b-web");
  auto phone2 = Peer(b, im::kClientAndroid, "b-phone-2");  // pushes the first phone out
  phone->Close();
  phone2->Close();
  web->Close();
  ASSERT_TRUE(WaitUntil([&] { return count() == 2; }));
  {
    std::lock_guard lock(mutex);
    EXPECT_EQ(events[0].accid_, b);
    EXPECT_TRUE(events[0].online_);
    EXPECT_FALSE(events[1].online_) << "only when the last client went";
  }
  Result<int> unsubscribed;
  ASSERT_TRUE(nim::SubscribeEvent::SubscribeOnline(
      {b}, false, [&](int c, const std::list<nim::OnlineEvent>&) { unsubscribed.Set(c); }));
  EXPECT_EQ(unsubscribed.Wait(), 200);
  // B really comes online again, and its message shows that the link to A works. A count still at
  // 2 therefore means that the event was not sent, not that it had no time to arrive.
  auto again = Peer(b, im::kClientAndroid, "b-phone-3");
  EXPECT_EQ(PeerSend(*again, Text(a, "after-unsubscribe", "x"))[im::kKeyCode].asInt(), 200);
  ASSERT_TRUE(WaitUntil([&] { return events_.Count(events_.received) == 1; }));
  EXPECT_EQ(count(), 2u) << "nothing after unsubscribing";
  // The handler refers to the mutex and the list of this test by reference, so it is removed
  // before they are destroyed.
  nim::SubscribeEvent::RegOnlineEventCb(nullptr);
}

TEST_F(NimTalkTest, TeamsAreTheFirstThreeDemoUsersAndDownloadsStayInTheAccountsFolder) {
  const std::string a = Token("13800000001");
  LogIn(a);
  Result<std::list<nim::TeamInfo>> teams;
  ASSERT_TRUE(nim::Team::QueryAllMyTeamsInfoAsync(
      [&teams](int, const std::list<nim::TeamInfo>& list) { teams.Set(list); }));
  const auto mine = teams.Wait();
  ASSERT_EQ(mine.size(), 1u);
  EXPECT_EQ(mine.front().member_count_, 3);
  // Doubles as the address for the downloads below and as the value to compare with after the
  // restart.
  const std::string icon = mine.front().GetIcon();
  ASSERT_FALSE(icon.empty());

  const std::filesystem::path folder = std::filesystem::path(folder_.path()) / "ZiDedaVevu" / a;
  struct Case {
    const char* what;
    std::string saveas;
    int code;
  };
  // The second path begins with the account's folder as text, but two steps up from "photo" lead
  // to the folder above the account's, so a test of the prefix alone would accept it. The last one
  // has no absolute base at all. Both give 414, as does a path plainly elsewhere.
  const Case cases[] = {
      {"inside", (folder / "photo" / "talvo_robot").string(), 200},
      {"a robot named ../x", (folder / "photo" / ".." / ".." / "x").string(), 414},
      {"elsewhere", (std::filesystem::path(folder_.path()) / "x").string(), 414},
      {"relative", "photo/x", 414},
  };
  for (const Case& c : cases) {
    Result<std::pair<int, std::string>> done;
    Json::Value ext(Json::objectValue);
    ext["saveas_filepath"] = c.saveas;
    ASSERT_TRUE(nim::NOS::DownloadEx(icon, Json::FastWriter().write(ext),
                                     [&done](int code, const std::string& path) { done.Set({code, path}); }));
    const auto [code, path] = done.Wait();
    EXPECT_EQ(code, c.code) << c.what;
    if (c.code == 200) {
      EXPECT_EQ(path, c.saveas);
      EXPECT_GT(std::filesystem::file_size(path), 0u);
    } else {
      // A refused download reports no path, so a caller cannot mistake the requested path for a
      // file.
      EXPECT_TRUE(path.empty()) << c.what;
    }
  }
  // The place the "../.." path resolves to: the code alone would not prove that nothing was
  // written.
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(folder_.path()) / "ZiDedaVevu" / "x"));

  // Without a link the teams come from the account's store, once; a card query too, for what
  // the service told before.
  const std::string mate = Token("13800000003");
  Result<std::size_t> online_cards;
  ASSERT_TRUE(nim::User::GetUserNameCardOnline(
      {mate}, [&online_cards](const std::list<nim::UserNameCard>& l) { online_cards.Set(l.size()); }));
  // This online query is what puts the mate's card in the store; the offline queries further down
  // depend on it.
  EXPECT_EQ(online_cards.Wait(), 1u);
  LogOut();
  Result<int> stored;
  ASSERT_TRUE(nim::Team::QueryAllMyTeamsInfoAsync(
      [&stored](int count, const std::list<nim::TeamInfo>&) { stored.Set(count); }));
  EXPECT_EQ(stored.Wait(), 1);
  Result<std::size_t> offline_cards;
  ASSERT_TRUE(nim::User::GetUserNameCardOnline(
      {a, mate}, [&offline_cards](const std::list<nim::UserNameCard>& l) { offline_cards.Set(l.size()); }));
  // Two cards are asked for and one comes: A's own card was never queried in this test, so the
  // store has nothing for it.
  EXPECT_EQ(offline_cards.Wait(), 1u) << "only the card the service told";

  // The next run, its login refused: the store still answers, lists included.
  ASSERT_EQ(service_->Ctl({"mute", "13800000001", "13800000006", "1"}), 0);
  const std::size_t synced = events_.Count(events_.robots);
  LogIn(a);  // the login's sync stores the mute list, before the robots are told
  ASSERT_TRUE(WaitUntil([&] { return events_.Count(events_.robots) > synced; }));
  LogOut();
  // Taken back at the service after A has logged out. From here the service and the store
  // disagree, so a mute list with one entry can only come from the store.
  ASSERT_EQ(service_->Ctl({"mute", "13800000001", "13800000006", "0"}), 0);
  nim::Client::Cleanup();
  StartSdk();
  ASSERT_EQ(service_->Ctl({"refuse", "13800000001", "503", "1"}), 0);
  Result<int> refused;
  // LogIn asserts code 200 and cannot be used for a login that is meant to fail. The callback ends
  // the wait on the first code other than 200.
  ASSERT_TRUE(nim::Client::Login(kAppKey, a, kImPassword, [&refused](const nim::LoginRes& res) {
    if (res.res_code_ != 200 || res.login_step_ == 3) refused.Set(res.res_code_);
  }));
  EXPECT_EQ(refused.Wait(), 503);
  Result<std::list<nim::TeamInfo>> kept;
  ASSERT_TRUE(nim::Team::QueryAllMyTeamsInfoAsync(
      [&kept](int, const std::list<nim::TeamInfo>& list) { kept.Set(list); }));
  ASSERT_EQ(kept.Wait().size(), 1u);
  EXPECT_EQ(kept.Wait().front().GetIcon(), icon);
  Result<std::list<nim::BlackMuteListInfo>> muted;
  ASSERT_TRUE(nim::User::GetMutelist([&muted](int, const std::list<nim::BlackMuteListInfo>& l) { muted.Set(l); }));
  // Still one entry, though the service has none any more: the list as it stood at the last login
  // that succeeded.
  ASSERT_EQ(muted.Wait().size(), 1u);
  EXPECT_EQ(muted.Wait().front().accid_, Token("13800000006"));
  Result<std::list<nim::UserNameCard>> card;
  ASSERT_TRUE(nim::User::GetUserNameCardOnline({mate}, [&card](const std::list<nim::UserNameCard>& l) { card.Set(l); }));
  ASSERT_EQ(card.Wait().size(), 1u);
  EXPECT_EQ(card.Wait().front().GetName(), "阿澈");

  // Not a member: no team.
  LogIn(Token("13800000004"));
  Result<int> other;
  ASSERT_TRUE(nim::Team::QueryAllMyTeamsInfoAsync(
      [&other](int count, const std::list<nim::TeamInfo>&) { other.Set(count); }));
  EXPECT_EQ(other.Wait(), 0);
  EXPECT_EQ(events_.off_ui_thread, 0);
}

}  // namespace
}  // namespace talvo_test
