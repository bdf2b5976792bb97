// The SDK's one-to-one message core on a hand-driven clock, with the link's requests answered by
// the test: a send waits for a link, is resent over a new one with the same client id, is given
// up with 408 after 10 s or when the login ends; each login syncs receipts, offline batches and
// roaming before it hands over a live message; every message is handed over once, confirmed to
// the service once written, and the sync point never passes a message a dying link lost.
#include <gtest/gtest.h>
#include <json/json.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "fake_link_env.h"
#include "platform/base/json_reader.h"
#include "platform/nim/c_api/nim_talk_def.h"
#include "platform/nim/common/json_text.h"
#include "platform/nim/protocol/im_link_frame.h"
#include "platform/nim/protocol/im_talk_protocol.h"
#include "platform/nim/sdk/talk/talk_core.h"
#include "platform/nim/sdk/talk/talk_notices.h"
#include "scoped_env.h"
#include "scoped_temp_dir.h"
#include "wait_until.h"

namespace {

namespace talk = im_talk;
using talvo_test::FakeLinkEnv;
using talvo_test::WaitUntil;

// What the core told the program, in order: "ack <code> <id>", "live <id>", "batch <ids>",
// "status <talk_id>".
std::vector<std::string>* g_told = nullptr;

struct Request {
  std::string type;
  Json::Value data;
  std::function<void(int, const Json::Value&)> answer;
};

Json::Value Delivered(const std::string& id, const std::string& from, std::int64_t time) {
  Json::Value msg(Json::objectValue);
  msg[talk::kMsgToType] = 0;
  msg[talk::kMsgToAccid] = "me";
  msg[talk::kMsgFromId] = from;
  msg[talk::kMsgClientId] = id;
  msg[talk::kMsgType] = 0;
  msg[talk::kMsgBody] = "hi";
  msg[talk::kMsgTime] = Json::Int64(time);
  msg[talk::kMsgFeature] = 0;
  return msg;
}

Json::Value Outgoing(const std::string& id) {
  Json::Value msg(Json::objectValue);
  msg[talk::kMsgToAccid] = "peer";
  msg[talk::kMsgClientId] = id;
  msg[talk::kMsgType] = 0;
  msg[talk::kMsgBody] = "hello";
  return msg;
}

class TalkCoreTest : public testing::Test {
 protected:
  void SetUp() override {
    g_told = &told_;
    nim_sdk::TalkNotices::Update([](nim_sdk::TalkNoticeSlots& slots) {
      slots.ack = [](const char* json, const void*) {
        const Json::Value ack = nim_common::ParseJsonObject(json);
        g_told->push_back("ack " + std::to_string(ack[kNIMSendAckKeyRescode].asInt()) + " " +
                          ack[kNIMSendAckKeyMsgId].asString());
      };
      slots.receive = [](const char* json, const char*, const void*) {
        g_told->push_back("live " +
                          nim_common::ParseJsonObject(json)["content"][talk::kMsgClientId].asString());
      };
      slots.receive_msgs = [](const char* json, const char*, const void*) {
        Json::Value array;
        Json::Reader().parse(json, array);
        std::string ids;
        for (const auto& notice : array) ids += " " + notice["content"][talk::kMsgClientId].asString();
        g_told->push_back("batch" + ids);
      };
      slots.status = [](int, const char* json, const void*) {
        g_told->push_back("status " + nim_common::ParseJsonObject(json)["talk_id"].asString());
      };
    });
    core_ = std::make_unique<nim_sdk::TalkCore>(
        env_, [this](const std::string& type, const Json::Value& data,
                     std::function<void(int, const Json::Value&)> answer) {
          // Confirmations are answered at once and kept apart: the tests look at them alone.
          if (type == talk::kTypeStored) {
            for (const auto& time : data[talk::kKeyTimes]) stored_.push_back(time.asInt64());
            answer(200, Json::Value(Json::objectValue));
            return;
          }
          requests_.push_back({type, data, std::move(answer)});
        });
    core_->OnLogin("me");
  }

  void TearDown() override {
    core_.reset();
    nim_sdk::TalkNotices::Clear();
    g_told = nullptr;
  }

  // Answers the oldest request still waiting, which must be of `type`.
  void Answer(const std::string& type, int code, const Json::Value& data = Json::Value(Json::objectValue)) {
    ASSERT_FALSE(requests_.empty()) << "no request waits for " << type;
    Request request = std::move(requests_.front());
    requests_.erase(requests_.begin());
    ASSERT_EQ(request.type, type);
    request.answer(code, data);
  }

  // A login whose sync finds nothing.
  void LogInQuietly() {
    core_->OnLoggedIn();
    Answer(talk::kTypeReceipts, 200);
    Answer(talk::kTypeOffline, 200);
    Answer(talk::kTypeRoam, 200);
  }

  static Json::Value Batch(const std::vector<Json::Value>& msgs, bool more) {
    Json::Value data(Json::objectValue);
    data[talk::kKeyMsgs] = Json::Value(Json::arrayValue);
    for (const auto& msg : msgs) data[talk::kKeyMsgs].append(msg);
    data[talk::kKeyMore] = more;
    return data;
  }

  static Json::Value Live(const Json::Value& msg) {
    Json::Value data(Json::objectValue);
    data[talk::kKeyMsg] = msg;
    return data;
  }

  int StatusOf(const std::string& id) {
    return (*core_->store().FindMessage(id))[talk::kMsgLogStatus].asInt();
  }

  ScopedTempDir home_;
  ScopedEnv xdg_{"XDG_DATA_HOME", home_.path().c_str()};
  FakeLinkEnv env_;
  std::vector<Request> requests_;
  std::vector<std::int64_t> stored_;  // server times confirmed, in order
  std::vector<std::string> told_;
  std::unique_ptr<nim_sdk::TalkCore> core_;
};

TEST_F(TalkCoreTest, ASendWaitsForTheLinkAndIsResentWithItsIdAfterALostOne) {
  core_->Send(Outgoing("s1"));
  EXPECT_TRUE(requests_.empty()) << "no link yet";
  EXPECT_EQ(StatusOf("s1"), kNIMMsgLogStatusSending);
  env_.Advance(2000);
  core_->OnLoggedIn();
  ASSERT_EQ(requests_.front().type, talk::kTypeSend);
  EXPECT_EQ(requests_.front().data[talk::kKeyMsg][talk::kMsgClientId].asString(), "s1");
  EXPECT_FALSE(requests_.front().data[talk::kKeyMsg].isMember(talk::kMsgLogStatus))
      << "local fields stay local";
  Answer(talk::kTypeSend, 415);  // the link went first
  core_->OnLost();
  requests_.clear();
  env_.Advance(3000);
  core_->OnLoggedIn();
  ASSERT_EQ(requests_.front().type, talk::kTypeSend);
  EXPECT_EQ(requests_.front().data[talk::kKeyMsg][talk::kMsgClientId].asString(), "s1");
  Json::Value answer(Json::objectValue);
  answer[talk::kKeyTime] = Json::Int64(777);
  Answer(talk::kTypeSend, 200, answer);
  EXPECT_EQ(told_, (std::vector<std::string>{"ack 200 s1"}));
  EXPECT_EQ(StatusOf("s1"), kNIMMsgLogStatusSent);
  EXPECT_EQ((*core_->store().FindMessage("s1"))[talk::kMsgTime].asInt64(), 777);
  env_.Advance(10000);
  EXPECT_EQ(told_.size(), 1u) << "no time-out after the acknowledgement";
}

TEST_F(TalkCoreTest, AnUnansweredSendFailsWith408AtTenSecondsAndALateAnswerChangesNothing) {
  LogInQuietly();
  core_->Send(Outgoing("s1"));
  env_.Advance(9999);
  EXPECT_TRUE(told_.empty());
  env_.Advance(1);
  EXPECT_EQ(told_, (std::vector<std::string>{"ack 408 s1"}));
  EXPECT_EQ(StatusOf("s1"), kNIMMsgLogStatusSendFailed);
  Answer(talk::kTypeSend, 200);
  EXPECT_EQ(told_.size(), 1u);
  EXPECT_EQ(StatusOf("s1"), kNIMMsgLogStatusSendFailed);
}

TEST_F(TalkCoreTest, CodesOfTheServiceSetTheStatusAndTheEndOfTheLoginFailsTheRest) {
  LogInQuietly();
  for (const char* id : {"black", "nobody", "waiting", "waiting2"}) core_->Send(Outgoing(id));
  Answer(talk::kTypeSend, talk::kCodeBlacklisted);
  Answer(talk::kTypeSend, talk::kCodeNoAccount);
  core_->OnEnded();
  EXPECT_EQ(told_, (std::vector<std::string>{"ack 7101 black", "ack 10404 nobody",
                                             "ack 408 waiting", "ack 408 waiting2"}));
  EXPECT_EQ(StatusOf("black"), kNIMMsgLogStatusRefused);
  EXPECT_EQ(StatusOf("nobody"), kNIMMsgLogStatusSendFailed);
  EXPECT_EQ(StatusOf("waiting"), kNIMMsgLogStatusSendFailed);
  env_.Advance(20000);
  EXPECT_EQ(told_.size(), 4u);
}

TEST_F(TalkCoreTest, AMalformedSendIsRefusedAtOnceAndKeptNowhere) {
  Json::Value bad = Outgoing("bad");
  bad[talk::kMsgType] = "text";
  core_->Send(bad);
  EXPECT_EQ(told_, (std::vector<std::string>{"ack 414 bad"}));
  EXPECT_FALSE(core_->store().FindMessage("bad"));
  EXPECT_TRUE(requests_.empty());
}

TEST_F(TalkCoreTest, TheLoginSyncsInOrderAndHoldsLiveMessagesUntilItIsOver) {
  core_->OnLoggedIn();
  core_->OnNotice({talk::kTypeMsg, 0, std::nullopt, Live(Delivered("live1", "ann", 400))});
  EXPECT_TRUE(told_.empty()) << "held during the sync";

  Json::Value receipts(Json::objectValue);
  Json::Value receipt(Json::objectValue);
  receipt[talk::kKeyTalkId] = "ann";
  receipt[talk::kKeyTime] = Json::Int64(50);
  receipts[talk::kKeyReceipts].append(receipt);
  Answer(talk::kTypeReceipts, 200, receipts);
  Answer(talk::kTypeOffline, 200,
         Batch({Delivered("o1", "ann", 100), Delivered("o2", "bob", 110)}, true));
  Answer(talk::kTypeOffline, 200, Batch({Delivered("o3", "ann", 120)}, false));
  ASSERT_EQ(requests_.front().type, talk::kTypeRoam);
  EXPECT_EQ(requests_.front().data[talk::kKeySince].asInt64(), 0)
      << "from the sync point, which offline messages do not move";
  Answer(talk::kTypeRoam, 200,
         Batch({Delivered("o1", "ann", 100), Delivered("r1", "cid", 130),
                Delivered("live1", "ann", 400)},
               false));
  EXPECT_EQ(told_, (std::vector<std::string>{"status ann", "batch o1 o2", "batch o3", "batch r1",
                                             "live live1"}));
  EXPECT_EQ(core_->store().TotalUnread(), 4) << "offline and live are unread, roaming is not";
  EXPECT_EQ(core_->store().SyncPoint(), 400);

  // The same message again, live: handed over no more.
  core_->OnNotice({talk::kTypeMsg, 0, std::nullopt, Live(Delivered("o2", "bob", 110))});
  EXPECT_EQ(told_.size(), 5u);
}

// A message deleted between the sync's offline page and its roaming page (which holds it too)
// stays deleted, and is still confirmed so the service stops giving it; after the sync a
// deletion is final by the sync point.
TEST_F(TalkCoreTest, AMessageDeletedDuringTheSyncIsNotBroughtBackByItsLaterPages) {
  core_->OnLoggedIn();
  Answer(talk::kTypeReceipts, 200);
  Answer(talk::kTypeOffline, 200, Batch({Delivered("o1", "ann", 100), Delivered("o2", "ann", 110)}, false));
  ASSERT_TRUE(core_->store().FindMessage("o2"));
  EXPECT_TRUE(core_->DeleteMessage("ann", "o2"));
  EXPECT_FALSE(core_->DeleteMessage("ann", "o2")) << "gone already";
  Answer(talk::kTypeRoam, 200, Batch({Delivered("o1", "ann", 100), Delivered("o2", "ann", 110)}, false));
  EXPECT_FALSE(core_->store().FindMessage("o2"));
  EXPECT_TRUE(core_->store().FindMessage("o1"));
  env_.Advance(50);
  EXPECT_EQ(stored_, (std::vector<std::int64_t>{100, 110}));

  // The next sync keeps no memory of it: a message of that id given again then is new.
  core_->OnLost();
  core_->OnLoggedIn();
  Answer(talk::kTypeReceipts, 200);
  Answer(talk::kTypeOffline, 200, Batch({Delivered("o2", "ann", 110)}, false));
  EXPECT_TRUE(core_->store().FindMessage("o2"));
}

TEST_F(TalkCoreTest, ALostLinkDuringTheSyncDropsItsAnswersAndTheNextLoginSyncsAgain) {
  core_->OnLoggedIn();
  Answer(talk::kTypeReceipts, 200);
  core_->OnLost();
  Answer(talk::kTypeOffline, 200, Batch({Delivered("stale", "ann", 100)}, false));
  EXPECT_TRUE(told_.empty()) << "an answer of the old link's sync";
  EXPECT_TRUE(requests_.empty());
  core_->OnLoggedIn();
  Answer(talk::kTypeReceipts, 200);
  Answer(talk::kTypeOffline, 200, Batch({Delivered("fresh", "ann", 100)}, false));
  Answer(talk::kTypeRoam, 200);
  EXPECT_EQ(told_, (std::vector<std::string>{"batch fresh"}));
}

// A link that goes answers the sync's request with 415 before its loss is told: the live
// message held meanwhile is not handed over then, ahead of the messages the service still
// keeps; the next login's sync hands them over in their order.
TEST_F(TalkCoreTest, ALinkLostDuringTheSyncHandsOverNothingAheadOfWhatTheServiceKeeps) {
  core_->OnLoggedIn();
  Answer(talk::kTypeReceipts, 200);
  core_->OnNotice({talk::kTypeMsg, 0, std::nullopt, Live(Delivered("m148", "ann", 1480))});
  Answer(talk::kTypeOffline, 415);
  EXPECT_TRUE(told_.empty());
  core_->OnLost();
  core_->OnLoggedIn();
  Answer(talk::kTypeReceipts, 200);
  Answer(talk::kTypeOffline, 200,
         Batch({Delivered("m0", "ann", 100), Delivered("m148", "ann", 1480)}, false));
  Answer(talk::kTypeRoam, 200);
  EXPECT_EQ(told_, (std::vector<std::string>{"batch m0 m148"}));

  // Another failure on a link that stays ends the sync as before: live messages go on.
  core_->OnLost();
  core_->OnLoggedIn();
  Answer(talk::kTypeReceipts, 408);
  core_->OnNotice({talk::kTypeMsg, 0, std::nullopt, Live(Delivered("m200", "ann", 2000))});
  EXPECT_EQ(told_.back(), "live m200");
}

TEST_F(TalkCoreTest, MalformedDeliveriesAreDroppedWithoutHarm) {
  LogInQuietly();
  Json::Value no_time = Delivered("t", "ann", 1);
  no_time.removeMember(talk::kMsgTime);
  core_->OnNotice({talk::kTypeMsg, 0, std::nullopt, Live(no_time)});
  Json::Value not_object(Json::objectValue);
  not_object[talk::kKeyMsg] = "text";
  core_->OnNotice({talk::kTypeMsg, 0, std::nullopt, not_object});
  core_->OnNotice({talk::kTypeReceipt, 0, std::nullopt, Json::Value(Json::objectValue)});
  EXPECT_TRUE(told_.empty());
  EXPECT_FALSE(core_->OnNotice({"room_msg", 0, std::nullopt, Json::Value(Json::objectValue)}))
      << "not a message frame";
  core_->OnLoggedIn();
  Json::Value odd(Json::objectValue);
  odd[talk::kKeyReceipts] = "none";
  Answer(talk::kTypeReceipts, 200, odd);
  Json::Value mixed = Batch({Delivered("ok", "ann", 5)}, false);
  mixed[talk::kKeyMsgs].append("junk");
  mixed[talk::kKeyMsgs].append(Json::Value(Json::arrayValue));
  Answer(talk::kTypeOffline, 200, mixed);
  Answer(talk::kTypeRoam, 200);
  EXPECT_EQ(told_, (std::vector<std::string>{"batch ok"}));
}

// Each message the service pushed or gave is confirmed once the burst holding it is written,
// never before; one held already is dropped by its id and confirmed again; a message of the
// account's other client is not the service's to keep for this one.
TEST_F(TalkCoreTest, MessagesAreConfirmedOnlyOnceWrittenAndAgainWhenGivenAgain) {
  LogInQuietly();
  core_->OnNotice({talk::kTypeMsg, 0, std::nullopt, Live(Delivered("m1", "ann", 500))});
  Json::Value own = Delivered("mine", "me", 501);
  own[talk::kMsgToAccid] = "ann";
  own[talk::kMsgFeature] = talk::kFeatureOwnOtherClient;
  core_->OnNotice({talk::kTypeMsg, 0, std::nullopt, Live(own)});
  EXPECT_TRUE(stored_.empty()) << "not written yet";
  EXPECT_TRUE(core_->store().InTransaction());
  env_.Advance(50);
  EXPECT_FALSE(core_->store().InTransaction());
  EXPECT_EQ(stored_, (std::vector<std::int64_t>{500}));

  // Given again at the next login (the confirmation was lost with the link): dropped, confirmed.
  core_->OnLost();
  core_->OnLoggedIn();
  Answer(talk::kTypeReceipts, 200);
  Json::Value poison = Delivered("bad", "ann", 502);
  poison.removeMember(talk::kMsgClientId);
  Answer(talk::kTypeOffline, 200, Batch({Delivered("m1", "ann", 500), poison}, false));
  Answer(talk::kTypeRoam, 200);
  env_.Advance(50);
  EXPECT_EQ(stored_, (std::vector<std::int64_t>{500, 500, 502})) << "a malformed one is not given forever";
  EXPECT_EQ(told_, (std::vector<std::string>{"live m1", "live mine"})) << "handed over once";

  // Written without a link: nothing to confirm on; the next login's sync gives them again.
  core_->OnNotice({talk::kTypeMsg, 0, std::nullopt, Live(Delivered("m2", "ann", 600))});
  core_->OnLost();
  env_.Advance(50);
  EXPECT_EQ(stored_.size(), 3u);
  EXPECT_TRUE(core_->store().FindMessage("m2"));

  // A logout does not wait for the burst: written and confirmed before the logout goes out.
  LogInQuietly();
  core_->OnNotice({talk::kTypeMsg, 0, std::nullopt, Live(Delivered("m3", "ann", 700))});
  core_->OnLoggingOut();
  EXPECT_FALSE(core_->store().InTransaction());
  EXPECT_EQ(stored_.back(), 700);
}

// What a dying link lost (a live message at 200 between the 100 stored and what came after) is
// never passed over by the sync point: not by the next login's offline messages, nor by an
// acknowledgement that comes before that link's roaming; roaming then brings it.
TEST_F(TalkCoreTest, TheSyncPointNeverPassesWhatADyingLinkLost) {
  LogInQuietly();
  core_->OnNotice({talk::kTypeMsg, 0, std::nullopt, Live(Delivered("m100", "ann", 100))});
  EXPECT_EQ(core_->store().SyncPoint(), 100) << "in order on a link that roamed";
  core_->Send(Outgoing("s1"));
  Answer(talk::kTypeSend, 415);
  core_->OnLost();  // "m200" was on its way

  core_->OnLoggedIn();
  Json::Value time(Json::objectValue);
  time[talk::kKeyTime] = Json::Int64(350);
  Answer(talk::kTypeSend, 200, time);  // the resend, acknowledged before the sync
  Answer(talk::kTypeReceipts, 200);
  Answer(talk::kTypeOffline, 200, Batch({Delivered("o300", "bob", 300)}, false));
  ASSERT_EQ(requests_.front().type, talk::kTypeRoam);
  EXPECT_EQ(requests_.front().data[talk::kKeySince].asInt64(), 100);
  Answer(talk::kTypeRoam, 200,
         Batch({Delivered("m200", "ann", 200), Delivered("o300", "bob", 300)}, false));
  EXPECT_EQ(told_, (std::vector<std::string>{"live m100", "ack 200 s1", "batch o300", "batch m200"}));
  EXPECT_EQ(core_->store().SyncPoint(), 300);
}

// Times the JSON library reads but a signed 64-bit number cannot hold, wherever the core reads
// one (a receipt, the receipts of a login, a send's answer, a delivered message, a receipt the
// program sends): dropped or taken as no time, never thrown on.
TEST_F(TalkCoreTest, TimesPastSigned64BitsAreDroppedNeverThrownOn) {
  for (const char* huge : {"9223372036854775808", "18446744073709551615", "1e19", "1e300"}) {
    SCOPED_TRACE(huge);
    told_.clear();
    const Json::Value time = *nbase::ReadJson(huge);
    core_->OnLoggedIn();
    Json::Value receipts(Json::objectValue);
    Json::Value receipt(Json::objectValue);
    receipt[talk::kKeyTalkId] = "ann";
    receipt[talk::kKeyTime] = time;
    receipts[talk::kKeyReceipts].append(receipt);
    Answer(talk::kTypeReceipts, 200, receipts);
    Json::Value odd = Delivered("odd", "ann", 1);
    odd[talk::kMsgTime] = time;
    Answer(talk::kTypeOffline, 200, Batch({odd}, false));
    Answer(talk::kTypeRoam, 200, Batch({odd}, false));
    core_->OnNotice({talk::kTypeMsg, 0, std::nullopt, Live(odd)});
    core_->OnNotice({talk::kTypeReceipt, 0, std::nullopt, receipt});
    EXPECT_TRUE(told_.empty());
    EXPECT_FALSE(core_->store().FindMessage("odd"));

    core_->Send(Outgoing(std::string("s-") + huge));
    Json::Value answer(Json::objectValue);
    answer[talk::kKeyTime] = time;
    Answer(talk::kTypeSend, 200, answer);
    EXPECT_EQ(told_, (std::vector<std::string>{std::string("ack 200 s-") + huge}));

    Json::Value read = Delivered("r", "ann", 1);
    read[talk::kMsgTime] = time;
    int code = 0;
    core_->SendReceipt(read, [&](int c, const std::string&) { code = c; });
    EXPECT_EQ(code, talk::kCodeBadMessage);
    EXPECT_FALSE(nim_sdk::TalkCore::IsReadByPeer(read));
    EXPECT_FALSE(nim_sdk::TalkCore::IsReceiptSent(read));
    core_->OnLost();
  }
}

// The program registers its handlers from more than one thread (its UI thread, the services
// that start with a login): a registration made while another is under way is kept.
TEST(TalkNoticesTest, ARegistrationDuringAnotherIsKept) {
  using nim_sdk::TalkNoticeSlots;
  using nim_sdk::TalkNotices;
  TalkNotices::Clear();
  std::atomic<bool> inside{false};
  std::atomic<bool> second_done{false};
  std::thread first([&] {
    TalkNotices::Update([&](TalkNoticeSlots& slots) {
      inside = true;
      // The second waits for this one to end; were it let in, it would be done meanwhile.
      WaitUntil([&] { return second_done.load(); }, std::chrono::milliseconds(200));
      slots.ack = [](const char*, const void*) {};
    });
  });
  ASSERT_TRUE(WaitUntil([&] { return inside.load(); }, std::chrono::seconds(10)));
  std::thread second([&] {
    TalkNotices::Update([](TalkNoticeSlots& slots) {
      slots.receive = [](const char*, const char*, const void*) {};
    });
    second_done = true;
  });
  first.join();
  second.join();
  const TalkNoticeSlots slots = TalkNotices::Get();
  EXPECT_TRUE(slots.ack);
  EXPECT_TRUE(slots.receive) << "the second registration was lost";
  TalkNotices::Clear();
}

}  // namespace
