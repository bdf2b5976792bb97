// The voice session's state on a hand-driven clock with scripted links and a recording media
// sink: the login and what it hands the engine, publications and plays, notices, refusals,
// restore after a lost link with back-off, the ping, logout, and frames that make no sense.
#include <gtest/gtest.h>
#include <json/json.h>

#include <optional>
#include <string>
#include <vector>

#include "fake_link_env.h"
#include "platform/media/protocol/media_packet.h"
#include "platform/media/protocol/voice_control.h"
#include "platform/voicelink/session_core.h"

namespace {

namespace vc = voice_control;
using talvo_test::FakeLinkEnv;
using voicelink::SessionCore;

// Milliseconds on the hand-driven clock. The cap of 300 is not 50 doubled some number of times, so
// the back-off test can see it at work: after 50, 100 and 200 the next step would be 400 and is
// cut to 300.
constexpr int kConnectMs = 100;
constexpr int kAnswerMs = 200;
constexpr int kPingMs = 1000;
constexpr int kFirstBackoffMs = 50;
constexpr int kMaxBackoffMs = 300;
const std::string kKeyHex = "000102030405060708090a0b0c0d0e0f";
// Serves as the user of the Zego logins and as the prefix of the stream ids published after them,
// such as this token followed by "1".
const std::string kToken(32, 'a');

// Writes the engine calls as text in the order they come, so that a test compares a whole sequence
// at once and an extra, missing or misplaced call fails it.
class RecordingSink : public voicelink::MediaSink {
 public:
  // Accepts every session, so the tests follow the path where the engine opened. The key is turned
  // back into hex, which lets a test compare it with the kKeyHex that went into the login answer.
  bool OpenSession(const media::SessionParams& params) override {
    calls.push_back("open " + std::to_string(params.session_id) + " " + params.relay_host + ":" +
                    std::to_string(params.relay_port) + " " +
                    media_protocol::SessionKeyToHex(params.key));
    return true;
  }
  void CloseSession() override { calls.push_back("close"); }
  // Mono leaves no mark: "publish 21" states that the stream was not stereo, and "publish 11
  // stereo" that it was.
  void StartPublishing(std::uint32_t stream, bool stereo) override {
    calls.push_back("publish " + std::to_string(stream) + (stereo ? " stereo" : ""));
  }
  void StopPublishing() override { calls.push_back("stop publish"); }
  bool StartPlaying(std::uint32_t stream) override {
    calls.push_back("play " + std::to_string(stream));
    return true;
  }
  void StopPlaying(std::uint32_t stream) override {
    calls.push_back("stop play " + std::to_string(stream));
  }
  std::vector<std::string> calls;
};

// Repeats the type and rid of the request, since the core pairs an answer with its pending request
// by them. An answer under a rid that nobody asked for is dropped, as the last test shows with
// 999.
std::string Answer(const Json::Value& request, int code, const Json::Value& data = {}) {
  return im_link::BuildFrame(request["type"].asString(), request["rid"].asInt64(), code, data);
}

// A rid of 0 and no code set a notice apart from an answer: the service sends it unasked.
std::string Notice(const char* type, const Json::Value& data) {
  return im_link::BuildFrame(type, 0, std::nullopt, data);
}

Json::Value LoginData(std::uint32_t session, const std::vector<std::string>& streams) {
  Json::Value data(Json::objectValue);
  data[vc::kKeySessionId] = session;
  data[vc::kKeySessionKey] = kKeyHex;
  data[vc::kKeyRelayPort] = 4000;
  data[vc::kKeyStreams] = vc::StringsJson(streams);
  return data;
}

// Publish and play answers have the same shape: the number by which the engine knows the stream,
// in place of the textual id used towards the service.
Json::Value StreamData(std::uint32_t number) {
  Json::Value data(Json::objectValue);
  data[vc::kKeyStream] = number;
  return data;
}

// Drives one core from both ends: the test calls it as the application would and plays the service
// through the scripted link, then reads what came out as event lines, sink calls, sent frames and
// the snapshot.
class SessionCoreTest : public testing::Test {
 protected:
  SessionCoreTest() {
    timing_.connect_timeout_ms = kConnectMs;
    timing_.answer_timeout_ms = kAnswerMs;
    timing_.ping_interval_ms = kPingMs;
    timing_.reconnect_first_ms = kFirstBackoffMs;
    timing_.reconnect_max_ms = kMaxBackoffMs;
    voicelink::SessionEvents events;
    // The code comes first and the room's streams follow in the order given, as in "login 0 s1
    // s2". A failed login gives the code alone.
    events.login = [this](int code, const std::vector<std::string>& streams) {
      std::string line = "login " + std::to_string(code);
      for (const auto& id : streams) line += " " + id;
      events_.push_back(line);
    };
    events.publish = [this](const std::string& id, int code) {
      events_.push_back("publish " + id + " " + std::to_string(code));
    };
    events.play = [this](const std::string& id, int code) {
      events_.push_back("play " + id + " " + std::to_string(code));
    };
    // One line for each stream, so a list of two gives two lines and the checks do not depend on
    // how the streams were grouped.
    events.streams_added = [this](const std::vector<std::string>& ids) {
      for (const auto& id : ids) events_.push_back("added " + id);
    };
    events.streams_removed = [this](const std::vector<std::string>& ids) {
      for (const auto& id : ids) events_.push_back("removed " + id);
    };
    events.link = [this](bool up) { events_.push_back(up ? "link up" : "link down"); };
    events.ended = [this](const std::string& reason) { events_.push_back("ended " + reason); };
    events.logout = [this] { events_.push_back("logout"); };
    // Built last because it takes the timing and the events filled in above. The target goes in as
    // a function instead of a value, so a test can still take the address away after the core
    // exists.
    core_.emplace(env_, &sink_, std::move(events),
                  [this](const std::string& line) { log_.push_back(line); },
                  [this] { return target_; }, timing_, &snapshot_);
  }

  // Logs in (Zego) and answers with `streams`; the login frame the service saw.
  Json::Value LogIn(const std::vector<std::string>& streams = {}) {
    core_->Login(voicelink::LoginParams::Zego(vc::kZegoAppId, vc::kZegoAppSign.data(),
                                              vc::kZegoAppSign.size(), kToken, "100001"));
    // The login frame goes out once the link is open, so LastSent has nothing to give before this.
    env_.last_link().Open();
    const Json::Value login = env_.last_link().LastSent();
    // Answered without moving the clock, so the tests can count ping and back-off times from the
    // login itself. The session number is 7 here; the restore test uses 9 to tell the two apart.
    env_.last_link().Receive(Answer(login, vc::kCodeOk, LoginData(7, streams)));
    return login;
  }
  // Answers the last request of the current link.
  void AnswerLast(int code, const Json::Value& data = {}) {
    // Works only while the request is the newest frame on the link. Where several requests are
    // open, or one may be followed by another frame, the tests keep the request and answer that
    // instead.
    env_.last_link().Receive(Answer(env_.last_link().LastSent(), code, data));
  }
  // Looks at the newest link alone, so after a reconnect the frames of the lost link are not
  // counted.
  std::vector<Json::Value> Sent(const char* type) {
    std::vector<Json::Value> frames;
    for (const auto& frame : env_.last_link().SentFrames()) {
      if (frame["type"].asString() == type) frames.push_back(frame);
    }
    return frames;
  }
  // Taking also empties the list, so the next check sees just what happened since. The tests call
  // it and drop the result to skip events they do not care about.
  std::vector<std::string> TakeEvents() { return std::exchange(events_, {}); }
  std::vector<std::string> TakeCalls() { return std::exchange(sink_.calls, {}); }

  FakeLinkEnv env_;
  RecordingSink sink_;
  voicelink::SessionSnapshot snapshot_;
  voicelink::SessionTiming timing_;
  // Empty stands for no usable address, which fails a login with kCodeNoAddress before a link is
  // made.
  std::optional<wslink::LinkTarget> target_ =
      wslink::LinkTarget{"127.0.0.1", "9443", vc::kLinkHost, vc::kLinkPath, "/ca.pem"};
  std::vector<std::string> events_;
  std::vector<std::string> log_;
  // Declared last so that it is destroyed first: it holds references to the environment, the sink
  // and the snapshot, and its callbacks write to events_ and log_, all of which must outlive it.
  std::optional<SessionCore> core_;
};

TEST_F(SessionCoreTest, ALoginOpensTheMediaSessionWithWhatTheServiceAnswers) {
  const Json::Value login = LogIn({"s1", "s2"});
  EXPECT_EQ(env_.last_link().target.server_name, vc::kLinkHost);
  // The frame limit is not among the values target_ is given, so this checks what the core hands
  // to the link, not just what the test put in.
  EXPECT_EQ(env_.last_link().target.max_message_bytes, vc::kMaxFrameBytes);
  const Json::Value& data = login["data"];
  EXPECT_EQ(login["type"].asString(), vc::kTypeLogin);
  EXPECT_EQ(data[vc::kKeyEngine].asString(), vc::kEngineZego);
  // Application ids travel as text for both engines, so Zego's number is compared in its decimal
  // form.
  EXPECT_EQ(data[vc::kKeyAppId].asString(), std::to_string(vc::kZegoAppId));
  // Just the length is checked: 64 characters for Zego, while an Agora login below carries an
  // empty sign.
  EXPECT_EQ(data[vc::kKeySign].asString().size(), 64u);
  EXPECT_EQ(data[vc::kKeyUser].asString(), kToken);
  EXPECT_EQ(data[vc::kKeyRoom].asString(), "100001");
  EXPECT_EQ(TakeCalls(), (std::vector<std::string>{"open 7 127.0.0.1:4000 " + kKeyHex}));
  EXPECT_EQ(TakeEvents(), (std::vector<std::string>{"login 0 s1 s2"}));
  EXPECT_TRUE(snapshot_.logged_in());

  // No logout comes in between. The core has to let go of the first link and close its media
  // session by itself, or two sessions would share one sink.
  core_->Login(voicelink::LoginParams::Agora(vc::kAgoraAppId, 66006, "100002"));
  EXPECT_TRUE(env_.links()[0]->closed_by_owner) << "a new login drops the earlier one";
  EXPECT_EQ(TakeCalls(), (std::vector<std::string>{"close"}));
  env_.last_link().Open();
  const Json::Value agora = env_.last_link().LastSent()["data"];
  EXPECT_EQ(agora[vc::kKeyEngine].asString(), vc::kEngineAgora);
  EXPECT_EQ(agora[vc::kKeyAppId].asString(), vc::kAgoraAppId);
  EXPECT_EQ(agora[vc::kKeySign].asString(), "");
  EXPECT_EQ(agora[vc::kKeyUser].asString(), "66006");
}

// Each case breaks the login at another step and must end in one login event with its own code.
// The same core runs through all of them, so a failure must also leave it ready for the next
// login.
TEST_F(SessionCoreTest, AFirstLoginThatFailsIsReportedOnceAndNotRetried) {
  struct Case {
    const char* what;
    std::function<void(FakeLinkEnv&)> fail;
    int code;
  };
  const Case cases[] = {
      {"refused", [](FakeLinkEnv& env) {
         env.last_link().Open();
         env.last_link().Receive(Answer(env.last_link().LastSent(), vc::kCodeRoomRefused));
       }, vc::kCodeRoomRefused},
      {"link failed", [](FakeLinkEnv& env) { env.last_link().Fail(wslink::kFailLinkFailed); },
       vc::kCodeLinkFailed},
      {"no link in time", [](FakeLinkEnv& env) { env.Advance(kConnectMs); }, vc::kCodeTimeout},
      {"no answer in time", [](FakeLinkEnv& env) {
         // Opening at once takes the connect time-out out of play, so the 200 ms spent in silence
         // can only be the wait for the answer.
         env.last_link().Open();
         env.Advance(kAnswerMs);
       }, vc::kCodeTimeout},
      {"an answer without a key", [](FakeLinkEnv& env) {
         env.last_link().Open();
         // Everything but the key is valid, so the refusal comes from the missing key alone. The
         // code is ok and the answer still counts as bad, and no media session may be opened on
         // it.
         Json::Value data = LoginData(7, {});
         data.removeMember(vc::kKeySessionKey);
         env.last_link().Receive(Answer(env.last_link().LastSent(), vc::kCodeOk, data));
       }, vc::kCodeBadAnswer},
      {"an answer with streams not a list", [](FakeLinkEnv& env) {
         env.last_link().Open();
         Json::Value data = LoginData(7, {});
         data[vc::kKeyStreams] = "s1";
         env.last_link().Receive(Answer(env.last_link().LastSent(), vc::kCodeOk, data));
       }, vc::kCodeBadAnswer},
  };
  for (const Case& c : cases) {
    core_->Login(voicelink::LoginParams::Zego(vc::kZegoAppId, vc::kZegoAppSign.data(), 32, kToken, "1"));
    c.fail(env_);
    EXPECT_EQ(TakeEvents(), (std::vector<std::string>{"login " + std::to_string(c.code)})) << c.what;
    // Counted after the failure, then the clock runs for 3000 ms, ten times the longest back-off,
    // so that a retry would have shown itself as another link.
    const std::size_t links = env_.links().size();
    env_.Advance(10 * kMaxBackoffMs);
    EXPECT_EQ(env_.links().size(), links) << c.what << ": no retry";
    EXPECT_TRUE(TakeCalls().empty()) << c.what;
    // A connect, answer or ping timer left behind would fire into a later login, so all of them
    // must be cancelled on failure.
    EXPECT_EQ(env_.pending_timers(), 0u) << c.what;
  }
  // Without an address the event is there as soon as Login returns; the clock does not move.
  target_.reset();
  core_->Login(voicelink::LoginParams::Agora(vc::kAgoraAppId, 1, "1"));
  EXPECT_EQ(TakeEvents(), (std::vector<std::string>{"login " + std::to_string(vc::kCodeNoAddress)}));
}

TEST_F(SessionCoreTest, PublishingAndPlayingHandTheStreamNumbersToTheEngine) {
  core_->Publish("early", false);
  core_->Play("early");
  EXPECT_EQ(TakeEvents(), (std::vector<std::string>{"publish early 2005", "play early 2005"}))
      << "nothing without a login";

  LogIn({"s1"});
  TakeEvents();
  TakeCalls();
  const std::string mine = kToken + "1";
  core_->Publish(mine, true);
  EXPECT_EQ(Sent(vc::kTypePublish).back()["data"][vc::kKeyStreamId].asString(), mine);
  AnswerLast(vc::kCodeOk, StreamData(11));
  core_->Play("s1");
  AnswerLast(vc::kCodeOk, StreamData(12));
  // The room's list does not hold s9, yet the core asks all the same and leaves the decision to
  // the service. Its refusal, 1008, reaches the play event and the engine hears nothing.
  core_->Play("s9");
  AnswerLast(vc::kCodeNoStream);
  EXPECT_EQ(TakeCalls(), (std::vector<std::string>{"publish 11 stereo", "play 12"}));
  EXPECT_EQ(TakeEvents(), (std::vector<std::string>{"publish " + mine + " 0", "play s1 0",
                                                    "play s9 1008"}));
  EXPECT_EQ(snapshot_.published(), 11u);
  EXPECT_EQ(snapshot_.playing(), (std::map<std::string, std::uint32_t>{{"s1", 12}}));

  // Asking again for what is already there answers at once, without a frame.
  const std::size_t sent = env_.last_link().sent.size();
  // Both streams are already confirmed, so the frame count must stay as it is while the events
  // still report success.
  core_->Play("s1");
  core_->Publish(mine, true);
  EXPECT_EQ(env_.last_link().sent.size(), sent);
  EXPECT_EQ(TakeEvents(), (std::vector<std::string>{"play s1 0", "publish " + mine + " 0"}));

  // A refused publication is not published.
  core_->Publish(kToken + "2", false);
  // There is one publication at a time. The old one ends when the new one is asked for, not when
  // it is granted, so a refusal leaves nothing published.
  EXPECT_EQ(TakeCalls(), (std::vector<std::string>{"stop publish"})) << "the earlier one stops";
  // Two frames went out, unpublish for the old id and then publish for the new one. The order
  // matters to the next line, which refuses the last frame.
  EXPECT_EQ(Sent(vc::kTypeUnpublish).back()["data"][vc::kKeyStreamId].asString(), mine);
  AnswerLast(vc::kCodeStreamTaken);
  EXPECT_EQ(TakeEvents(), (std::vector<std::string>{"publish " + kToken + "2 1009"}));
  EXPECT_TRUE(TakeCalls().empty());

  // Stopping: the engine stops at once, the service hears of it.
  core_->StopPlaying("s1");
  // The engine is told by number, 12, and the service by id, s1. The core must look the number up
  // before it forgets the play.
  EXPECT_EQ(TakeCalls(), (std::vector<std::string>{"stop play 12"}));
  EXPECT_EQ(Sent(vc::kTypeStopPlay).back()["data"][vc::kKeyStreamId].asString(), "s1");
  EXPECT_TRUE(snapshot_.playing().empty());
  // An answer to a play stopped meanwhile does nothing.
  core_->Play("s1");
  // Kept before the stop, so that the late answer is built from the play request whatever the core
  // sends after it.
  const Json::Value play = env_.last_link().LastSent();
  core_->StopPlaying("s1");
  env_.last_link().Receive(Answer(play, vc::kCodeOk, StreamData(12)));
  EXPECT_TRUE(TakeCalls().empty());
  EXPECT_TRUE(TakeEvents().empty());
}

TEST_F(SessionCoreTest, NoticesReportStreamsAndARemovedStreamStopsPlaying) {
  LogIn();
  // The play is asked for before the service has announced s1, and the notice arrives while it is
  // still pending. Notices are not answered, so the play stays the last frame sent and AnswerLast
  // still fits it.
  core_->Play("s1");
  env_.last_link().Receive(Notice(vc::kTypeStreamsAdded, [] {
    Json::Value d(Json::objectValue);
    d[vc::kKeyStreams] = vc::StringsJson({"s1", "s2"});
    return d;
  }()));
  AnswerLast(vc::kCodeOk, StreamData(5));
  TakeEvents();
  TakeCalls();
  Json::Value removed(Json::objectValue);
  removed[vc::kKeyStreams] = vc::StringsJson({"s1"});
  env_.last_link().Receive(Notice(vc::kTypeStreamsRemoved, removed));
  // The notice alone stops the stream in the engine, under the number 5 from the play answer; the
  // application did not ask for it.
  EXPECT_EQ(TakeCalls(), (std::vector<std::string>{"stop play 5"}));
  EXPECT_EQ(TakeEvents(), (std::vector<std::string>{"removed s1"}));
  EXPECT_TRUE(snapshot_.playing().empty());

  // The service ends the session: everything stops, nothing is retried.
  Json::Value ended(Json::objectValue);
  ended[vc::kKeyReason] = vc::kReasonKeepAlive;
  env_.last_link().Receive(Notice(vc::kTypeEnded, ended));
  EXPECT_EQ(TakeEvents(), (std::vector<std::string>{std::string("ended ") + vc::kReasonKeepAlive}));
  EXPECT_EQ(TakeCalls(), (std::vector<std::string>{"close"}));
  EXPECT_FALSE(snapshot_.logged_in());
  // An ended session differs from a lost link: nothing of it is wanted any more, so 3000 ms must
  // pass without a new link.
  const std::size_t links = env_.links().size();
  env_.Advance(10 * kMaxBackoffMs);
  EXPECT_EQ(env_.links().size(), links);
}

TEST_F(SessionCoreTest, ALostLinkIsRestoredWithBackOffAndTheRoomComesBackQuietly) {
  LogIn({"s1", "s2"});
  const std::string mine = kToken + "1";
  core_->Publish(mine, false);
  AnswerLast(vc::kCodeOk, StreamData(11));
  core_->Play("s1");
  AnswerLast(vc::kCodeOk, StreamData(12));
  TakeEvents();
  TakeCalls();

  // The media session closes and the snapshot empties at once, but the core remembers the room,
  // the publication and the plays, since it has to ask for them again.
  env_.last_link().Fail(wslink::kFailLinkFailed);
  EXPECT_EQ(TakeEvents(), (std::vector<std::string>{"link down"}));
  EXPECT_EQ(TakeCalls(), (std::vector<std::string>{"close"}));
  EXPECT_FALSE(snapshot_.logged_in());
  EXPECT_EQ(snapshot_.published(), 0u);
  // Publishing, playing and a play asked meanwhile are all wanted still.
  core_->Play("s2");
  // Attempts at 50, then 100, 200, 300 (the cap), 300 after each failure.
  const long long lost_at = env_.now_ms();
  std::vector<long long> waits;
  for (int attempt = 0; attempt < 5; ++attempt) {
    const std::size_t links = env_.links().size();
    // Steps of 1 ms find the exact moment of the attempt. The loop gives up after 300 steps, the
    // cap, so an attempt that comes later than that fails the assertion below.
    for (int ms = 0; ms < kMaxBackoffMs && env_.links().size() == links; ++ms) env_.Advance(1);
    ASSERT_EQ(env_.links().size(), links + 1) << attempt;
    waits.push_back(env_.connect_times().back());
    // Fails in the same millisecond in which the link was asked for, so the distance to the next
    // attempt is the back-off and nothing else.
    env_.last_link().Fail(wslink::kFailLinkFailed);
  }
  std::vector<long long> gaps;
  long long previous = lost_at;
  for (long long at : waits) {
    // With attempts at 50, 150, 350, 650 and 950 ms after the loss, the differences are 50, 100,
    // 200, 300 and 300.
    gaps.push_back(at - previous);
    previous = at;
  }
  EXPECT_EQ(gaps, (std::vector<long long>{50, 100, 200, 300, 300}));
  EXPECT_TRUE(TakeEvents().empty()) << "one link down, no more";

  env_.Advance(kMaxBackoffMs);
  // The first login made one link, the loop five, and this is the seventh.
  ASSERT_EQ(env_.links().size(), 7u);
  env_.last_link().Open();
  EXPECT_EQ(env_.last_link().LastSent()["type"].asString(), vc::kTypeLogin);
  env_.last_link().Receive(Answer(env_.last_link().LastSent(), vc::kCodeOk, LoginData(9, {"s1", "s3"})));
  // s2 went while the link was away, s3 came; the publication and s1 are asked for again.
  EXPECT_EQ(TakeEvents(), (std::vector<std::string>{"removed s2", "link up", "added s3"}));
  // The requests follow the login answer, not the opened link: the service must have let the user
  // into the room before streams can be asked for.
  ASSERT_EQ(Sent(vc::kTypePublish).size(), 1u);
  ASSERT_EQ(Sent(vc::kTypePlay).size(), 1u) << "s2 is gone, only s1";
  // Publish and play are both open now, so each is answered through its own frame. The numbers 21
  // and 22 differ from the former 11 and 12, which shows that the engine gets the new ones and not
  // those remembered.
  for (const auto& frame : env_.last_link().SentFrames()) {
    if (frame["type"].asString() == vc::kTypePublish) env_.last_link().Receive(Answer(frame, 0, StreamData(21)));
    if (frame["type"].asString() == vc::kTypePlay) env_.last_link().Receive(Answer(frame, 0, StreamData(22)));
  }
  EXPECT_EQ(TakeCalls(), (std::vector<std::string>{"open 9 127.0.0.1:4000 " + kKeyHex, "publish 21", "play 22"}));
  EXPECT_TRUE(TakeEvents().empty()) << "the restore brings no login, publish or play events";
  EXPECT_EQ(snapshot_.published(), 21u);

  // A restore the service refuses ends the session.
  env_.last_link().Fail(wslink::kFailLinkFailed);
  // One first step of 50 ms is enough here although the last wait was 300: a successful restore
  // puts the back-off back to its start.
  env_.Advance(kFirstBackoffMs);
  env_.last_link().Open();
  env_.last_link().Receive(Answer(env_.last_link().LastSent(), vc::kCodeRoomRefused));
  // The code of the refusal becomes the text of the reason. It comes as an ended event and not as
  // a login event, since the application's own login was reported long before.
  EXPECT_EQ(TakeEvents(), (std::vector<std::string>{"link down", "ended 1003"}));
  env_.Advance(10 * kMaxBackoffMs);
  EXPECT_EQ(env_.pending_timers(), 0u);
}

TEST_F(SessionCoreTest, ASilentServiceCountsAsALostLink) {
  LogIn();
  TakeEvents();
  env_.Advance(kPingMs);
  EXPECT_EQ(Sent(vc::kTypePing).size(), 1u);
  env_.last_link().Receive(Answer(Sent(vc::kTypePing).back(), vc::kCodeOk));
  env_.Advance(3 * kPingMs);
  EXPECT_TRUE(TakeEvents().empty()) << "each ping answered in time";
  // The test itself answers just the ping at 1000 ms. At 4000 ms the link still counts as up and
  // by 5000 ms it is lost, so silence well beyond the 200 ms answer time-out is tolerated first.
  env_.Advance(kPingMs);
  EXPECT_EQ(TakeEvents(), (std::vector<std::string>{"link down"}));
}

TEST_F(SessionCoreTest, LogoutCompletesOnceWhetherAnsweredOrNot) {
  core_->Logout();
  EXPECT_EQ(TakeEvents(), (std::vector<std::string>{"logout"})) << "idle: at once";

  LogIn();
  TakeEvents();
  TakeCalls();
  core_->Logout();
  EXPECT_EQ(env_.last_link().LastSent()["type"].asString(), vc::kTypeLogout);
  // The media session closes when logout is asked for, before the service has answered, so a slow
  // or silent service cannot keep the audio running.
  EXPECT_EQ(TakeCalls(), (std::vector<std::string>{"close"}));
  AnswerLast(vc::kCodeOk);
  EXPECT_EQ(TakeEvents(), (std::vector<std::string>{"logout"}));
  EXPECT_FALSE(snapshot_.logged_in());

  LogIn();
  TakeEvents();
  core_->Logout();
  // The time-out stands in for the answer, so whoever waits for the logout event gets it either
  // way, and once.
  env_.Advance(kAnswerMs);
  EXPECT_EQ(TakeEvents(), (std::vector<std::string>{"logout"})) << "no answer: after the time-out";
  EXPECT_EQ(env_.pending_timers(), 0u);
}

TEST_F(SessionCoreTest, FramesThatMakeNoSenseAreLoggedAndDropped) {
  LogIn({"s1"});
  TakeEvents();
  TakeCalls();
  core_->Play("s1");
  // The play stays pending through all the frames below, and none of them may use it up. One even
  // carries its rid, but without a code it is no answer.
  const Json::Value play = env_.last_link().LastSent();
  for (const std::string& text : {
           std::string("not json"),
           std::string("[1]"),
           im_link::BuildFrame(vc::kTypePlay, 999, 0, StreamData(3)),  // no such request
           im_link::BuildFrame(vc::kTypePlay, play["rid"].asInt64(), std::nullopt, StreamData(3)),
           Notice("teleport", Json::Value(Json::objectValue)),
           Notice(vc::kTypeStreamsAdded, Json::Value(Json::objectValue)),
           Notice(vc::kTypeEnded, Json::Value(Json::objectValue)),
       }) {
    env_.last_link().Receive(text);
  }
  EXPECT_TRUE(TakeEvents().empty());
  EXPECT_TRUE(TakeCalls().empty());
  // Seven frames and at least one log line for each; the core may log other things too.
  EXPECT_GE(log_.size(), 7u);
  // The request is still answered normally afterwards; a play answer without a number is not
  // believed and the link is made again.
  env_.last_link().Receive(Answer(play, vc::kCodeOk, Json::Value(Json::objectValue)));
  // The link event comes alone: the play itself is reported neither as done nor as failed.
  EXPECT_EQ(TakeEvents(), (std::vector<std::string>{"link down"}));
}

}  // namespace
