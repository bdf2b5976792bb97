// Two clients of one voice room hear each other through the room session's voice road: each a
// voice_peer process that logs in, enters the room through RuzeRazoManager (whose road makes the
// program's Zego or Agora engine) and takes a seat; tones are found in the other's play-out.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include "voice_room_suite.h"

namespace talvo_test {
namespace {

struct RoomCase {
  const char* name;
  const char* room;
  const char* second_room;
  const char* speaker;   // A
  const char* listener;  // B
};

class VoiceRoomRoadTest : public VoiceRoomTest, public ::testing::WithParamInterface<RoomCase> {
 protected:
  bool zego() const { return std::string(GetParam().name) == "zego"; }
  // A's speaking marks at `peer`: Zego by token, Agora by user number.
  std::function<bool(const Json::Value&)> Marks(const Json::Value& who) const {
    if (zego()) return Named("speak_token", who["token"].asString());
    return Named("speak_uid", who["wek_no"].asString());
  }
  // What the room hears of `who` speaking: Zego message 319 naming the token; Agora: the volume
  // reports, which come as the marks.
  std::function<bool(const Json::Value&)> HeardSpeaking(const Json::Value& who) const {
    if (!zego()) return Marks(who);
    const std::string token = who["token"].asString();
    return [token](const Json::Value& e) {
      const std::string text = e["text"].asString();
      return IsEvent(e, "msg") && text.find("\"type\":319") != std::string::npos &&
             text.find(token) != std::string::npos;
    };
  }
};

TEST_P(VoiceRoomRoadTest, ASeatedSpeakerIsHeardMarkedAndSilencedByMuteSeatAndLeave) {
  const RoomCase& c = GetParam();
  auto a = StartPeer({.name = "a", .input = "tone:1000"});
  auto b = StartPeer({.name = "b"});
  const Json::Value me_a = LogIn(*a, c.speaker);
  const Json::Value me_b = LogIn(*b, c.listener);
  Enter(*a, c.room);
  Enter(*b, c.room);

  // Off the seats nothing is sent. B takes a seat in silence, A with the tone.
  Do(*b, "seat");
  const std::int64_t seated = DoneAt(*a, "seat");
  EXPECT_TRUE(WaitUntil([&] { return b->ToneNow(1000) > kHeard; }, 2s)) << b->ToneNow(1000) << b->OutputText();
  EXPECT_LT(a->ToneNow(1000), kSilent) << "nobody hears himself";

  // A is marked each second and the room hears of it.
  ASSERT_TRUE(WaitUntil([&] { return a->Count(Marks(me_a)) >= 3; }, 5s)) << a->OutputText();
  const std::vector<std::int64_t> marks = Times(*a, Marks(me_a));
  // On failure, when each mark and each level report (Zego's, from the same timer run, before
  // the mark's post to the UI thread) came after the seat.
  auto after_seat = [seated](const std::vector<std::int64_t>& times) {
    std::string text;
    for (std::int64_t at : times) text += " " + std::to_string(at - seated);
    return text;
  };
  const std::string timeline = "marks at" + after_seat(marks) + " ms, level reports at" +
                               after_seat(Times(*a, [](const Json::Value& e) { return IsEvent(e, "sound_level"); })) +
                               " ms after the seat";
  EXPECT_LT(marks[0] - seated, 2500) << timeline;
  // The marks come from a timer that is set again for a second after each run, then wait their
  // turn on the UI thread. A run that a loaded machine holds back lengthens its gap by as much,
  // and that time is never made up: under the sanitizer build beside busy cores one Agora gap
  // took 1,769 ms and the next 1,266. So one gap tells how late the peer ran; the shortest, of
  // a run that came about on time, tells the period. No gap is near zero: one timer, not two.
  std::int64_t shortest = INT64_MAX;
  for (std::size_t i = 1; i < marks.size(); ++i) {
    EXPECT_GT(marks[i] - marks[i - 1], 500) << "one a second: " << timeline;
    shortest = std::min(shortest, marks[i] - marks[i - 1]);
  }
  EXPECT_LT(shortest, 1700) << "one a second: " << timeline;
  EXPECT_FALSE(b->WaitFor(HeardSpeaking(me_a), 3s).isNull()) << b->OutputText();
  // B, on his seat in silence, is marked nowhere and names himself to nobody.
  EXPECT_EQ(b->Count(Marks(me_b)), 0) << b->OutputText();
  EXPECT_EQ(a->Count(HeardSpeaking(me_b)), 0) << a->OutputText();
  if (zego()) {
    EXPECT_EQ(b->Count([](const Json::Value& e) { return IsEvent(e, "sound_level"); }), 0);
  }

  // Muted: silent at once, and no marks while muted (for longer than the marks' second).
  FallsSilent(*a, *b, "mute", 1000);
  const std::int64_t muted = Times(*a, [](const Json::Value& e) {
                               return IsEvent(e, "done") && e["command"].asString() == "mute";
                             }).back();
  // What A said before the mute may still reach B for a while: B's report of the level it
  // played over its last 200 ms, A's sound-level message on its way through the service. After
  // that, B hears nothing of A speaking for longer than the reports' second. Event times are
  // compared, not counts: B's reports of A speaking again after the unmute come at any moment.
  ASSERT_TRUE(PlayedFor(*b, 1500ms));
  const std::int64_t quiet_from = NowMs();
  ASSERT_TRUE(PlayedFor(*b, 1200ms));
  const std::int64_t unmute_asked = NowMs();
  Do(*a, "unmute");
  for (std::int64_t at : Times(*a, Marks(me_a))) {
    EXPECT_FALSE(at > muted + 300 && at < unmute_asked) << "a mark while muted at " << at - muted << " ms";
  }
  EXPECT_TRUE(WaitUntil([&] { return b->ToneNow(1000) > kHeard; }, 2s)) << b->ToneNow(1000);
  // Once the tone is back at B, B's events from before the unmute are all in its output.
  for (std::int64_t at : Times(*b, HeardSpeaking(me_a))) {
    EXPECT_FALSE(at >= quiet_from && at < unmute_asked) << "B heard A speak while muted at " << at - muted << " ms";
  }

  // Off the seat: silent at once; back on it, heard again.
  FallsSilent(*a, *b, "unseat", 1000);
  Do(*a, "seat");
  EXPECT_TRUE(WaitUntil([&] { return b->ToneNow(1000) > kHeard; }, 2s)) << b->ToneNow(1000);

  // Leaving the room: silent at once, A's play-out closed, and nothing of the engine afterwards.
  // The Agora SDK's release returns at once and ends its media on a thread of its own: A's
  // output end is given a second to close, then must stand still.
  FallsSilent(*a, *b, "leave", 1000);
  ASSERT_TRUE(PlayedFor(*b, 1000ms));
  const std::size_t played_after_leave = a->Played();
  ASSERT_TRUE(PlayedFor(*b, 500ms));
  EXPECT_EQ(a->Played(), played_after_leave) << "A's output end still runs";
  EXPECT_EQ(Late(*a), 0) << a->OutputText();

  // A second room works: the session makes the next engine.
  Do(*b, "leave");
  Enter(*b, c.second_room);
  Enter(*a, c.second_room);
  Do(*a, "seat");
  EXPECT_TRUE(WaitUntil([&] { return b->ToneNow(1000) > kHeard; }, 2s)) << b->ToneNow(1000) << b->OutputText();
  EXPECT_FALSE(a->WaitFor(Marks(me_a), 3s).isNull());
}

TEST_P(VoiceRoomRoadTest, TwoSeatedSpeakersEachHearTheOtherOnly) {
  const RoomCase& c = GetParam();
  auto a = StartPeer({.name = "a", .input = "tone:700"});
  auto b = StartPeer({.name = "b", .input = "tone:1100"});
  LogIn(*a, c.speaker);
  LogIn(*b, c.listener);
  Enter(*a, c.room);
  Enter(*b, c.room);
  Do(*a, "seat");
  Do(*b, "seat");
  EXPECT_TRUE(WaitUntil([&] { return b->ToneNow(700) > kHeard && a->ToneNow(1100) > kHeard; }, 2s))
      << "b hears 700: " << b->ToneNow(700) << ", a hears 1100: " << a->ToneNow(1100);
  EXPECT_LT(a->ToneNow(700), kSilent);
  EXPECT_LT(b->ToneNow(1100), kSilent);
}

INSTANTIATE_TEST_SUITE_P(Engines, VoiceRoomRoadTest,
                         ::testing::Values(RoomCase{"zego", kZegoRoom, kZegoSecondRoom, "13800000001", "13800000003"},
                                           RoomCase{"agora", kAgoraRoom, kAgoraSecondRoom, "13800000006",
                                                    "13800000009"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace talvo_test
