// Voice sessions (platform/voicelink) with media engines against a real talvo-service on
// loopback: two clients of a Zego room and of an Agora room hear each other's tone, a service
// that is down refuses the login, and a service restarted mid-room comes back with the login,
// the publication and the plays restored, and the sound with them.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "e2e/service/voice/voice_suite.h"
#include "goertzel.h"
#include "platform/media/media_engine.h"
#include "platform/media/wav_file.h"
#include "platform/voicelink/voice_session.h"
#include "platform/wslink/link_target.h"
#include "scoped_temp_dir.h"
#include "wait_until.h"

namespace talvo_test {
namespace {

namespace vc = voice_control;
using namespace std::chrono_literals;

constexpr double kHeard = 2000;  // amplitude of a tone that is there (sent at -6 dBFS)
constexpr double kAbsent = 300;

// The amplitude of `hz` in the last 100 ms written to a WAV output (0 while it is too short).
double RecentTone(const std::string& wav_path, double hz) {
  std::string error;
  const auto wav = media::ReadWav(wav_path, &error);
  constexpr std::size_t kWindow = 4800;
  if (!wav || wav->samples.size() < kWindow) return 0;
  return ToneAmplitude(
      std::span<const std::int16_t>(wav->samples.data() + wav->samples.size() - kWindow, kWindow), hz);
}

// One client: a media engine with a tone (or silence) in and a WAV file out, and a voice session
// that plays every stream of the room as it hears of it, as the Zego SDK's user does.
class Peer {
 public:
  Peer(const ServiceFixture& service, const std::string& wav_path, double tone_hz)
      : wav_path_(wav_path) {
    media::EngineOptions options;
    if (tone_hz > 0) {
      options.ends.input.kind = media::InputEnd::Kind::kTone;
      options.ends.input.tone_hz = tone_hz;
    } else {
      options.ends.input.kind = media::InputEnd::Kind::kSilence;
    }
    options.ends.output = {media::OutputEnd::Kind::kFile, wav_path};
    options.log = [](const std::string&) {};
    engine_ = media::MediaEngine::Create(std::move(options));

    voicelink::SessionOptions session;
    session.engine = engine_.get();
    session.target = wslink::MakeTarget(service.address(), service.cert_path().string(),
                                        vc::kLinkHost, vc::kLinkPort, vc::kLinkPath);
    session.timing.reconnect_first_ms = 100;
    session.timing.reconnect_max_ms = 400;
    session.log = [this](const std::string& line) { Record("log " + line); };
    session.events.login = [this](int code, const std::vector<std::string>& streams) {
      Record("login " + std::to_string(code));
      for (const auto& id : streams) session_->Play(id);
    };
    session.events.publish = [this](const std::string& /*stream_id*/, int code) {
      Record("publish " + std::to_string(code));
    };
    session.events.play = [this](const std::string& /*stream_id*/, int code) {
      Record("play " + std::to_string(code));
    };
    session.events.streams_added = [this](const std::vector<std::string>& ids) {
      for (const auto& id : ids) {
        Record("added " + id);
        session_->Play(id);
      }
    };
    session.events.streams_removed = [this](const std::vector<std::string>& ids) {
      for (const auto& id : ids) Record("removed " + id);
    };
    session.events.link = [this](bool up) { Record(up ? "link up" : "link down"); };
    session.events.ended = [this](const std::string& reason) { Record("ended " + reason); };
    session.events.logout = [this] { Record("logout"); };
    session_ = voicelink::VoiceSession::Create(std::move(session));
  }

  voicelink::VoiceSession& session() { return *session_; }
  media::MediaEngine& engine() { return *engine_; }
  double Tone(double hz) const { return RecentTone(wav_path_, hz); }

  // Waits for an event line (counting from the start) seen `times` times in all.
  bool Saw(const std::string& line, int times = 1, std::chrono::milliseconds timeout = 10s) {
    std::unique_lock lock(mutex_);
    return cv_.wait_for(lock, timeout, [&] { return Count(line) >= times; });
  }
  int Seen(const std::string& line) {
    std::lock_guard lock(mutex_);
    return Count(line);
  }
  std::string Events() {
    std::lock_guard lock(mutex_);
    std::string all;
    for (const auto& line : events_) all += line + "\n";
    return all;
  }

 private:
  void Record(const std::string& line) {
    std::lock_guard lock(mutex_);
    events_.push_back(line);
    cv_.notify_all();
  }
  int Count(const std::string& line) const {
    return static_cast<int>(std::count(events_.begin(), events_.end(), line));
  }

  std::string wav_path_;
  std::mutex mutex_;
  std::condition_variable cv_;
  std::vector<std::string> events_;
  std::unique_ptr<media::MediaEngine> engine_;
  std::unique_ptr<voicelink::VoiceSession> session_;  // gone before the engine
};

class VoiceSessionTest : public VoiceSuite {
 protected:
  voicelink::LoginParams Zego(const VoiceAccount& account) {
    return voicelink::LoginParams::Zego(vc::kZegoAppId, vc::kZegoAppSign.data(),
                                        vc::kZegoAppSign.size(), account.token, kZegoRoom);
  }
  voicelink::LoginParams Agora(const VoiceAccount& account, const std::string& room) {
    return voicelink::LoginParams::Agora(vc::kAgoraAppId,
                                         static_cast<std::uint32_t>(std::stoul(account.wek_no)), room);
  }
  ScopedTempDir dir_;
};

// Each speaker is heard at the other only with its own tone.
void ExpectBothHearEachOther(Peer& a, Peer& b, double a_hz, double b_hz) {
  EXPECT_TRUE(WaitUntil([&] { return b.Tone(a_hz) > kHeard && a.Tone(b_hz) > kHeard; }, 3s))
      << "A's tone at B: " << b.Tone(a_hz) << ", B's at A: " << a.Tone(b_hz) << "\nA:\n"
      << a.Events() << "B:\n" << b.Events();
  EXPECT_LT(b.Tone(b_hz), kAbsent) << "B does not hear itself";
  EXPECT_LT(a.Tone(a_hz), kAbsent) << "A does not hear itself";
}

TEST_F(VoiceSessionTest, TwoClientsOfAZegoRoomHearEachOther) {
  const VoiceAccount owner = Account("13800000001");
  const VoiceAccount guest = Account("13800000003");
  ASSERT_TRUE(EnterRoom(guest, kZegoRoom));
  Peer a(*service_, dir_.path() + "a.wav", 700);
  Peer b(*service_, dir_.path() + "b.wav", 1100);
  a.session().Login(Zego(owner));
  ASSERT_TRUE(a.Saw("login 0")) << a.Events();
  EXPECT_TRUE(a.session().IsLoggedIn());
  a.session().Publish(owner.token + "13350000000000001", false);
  ASSERT_TRUE(a.Saw("publish 0")) << a.Events();
  EXPECT_NE(a.session().PublishedStream(), 0u);

  b.session().Login(Zego(guest));
  ASSERT_TRUE(b.Saw("login 0")) << b.Events();
  ASSERT_TRUE(b.Saw("play 0")) << "the stream listed at login is played\n" << b.Events();
  b.session().Publish(guest.token + "13350000000000002", false);
  ASSERT_TRUE(b.Saw("publish 0")) << b.Events();
  ASSERT_TRUE(a.Saw("play 0")) << "the stream added later is played\n" << a.Events();
  EXPECT_EQ(b.session().PlayingStreams().count(owner.token + "13350000000000001"), 1u);
  ExpectBothHearEachOther(a, b, 700, 1100);

  // A stops: B hears of it, stops playing it and goes silent.
  a.session().StopPublishing();
  ASSERT_TRUE(b.Saw("removed " + owner.token + "13350000000000001")) << b.Events();
  EXPECT_TRUE(WaitUntil([&] { return b.session().PlayingStreams().empty(); }, 2s));
  EXPECT_TRUE(WaitUntil([&] { return b.Tone(700) < kAbsent; }, 2s)) << b.Tone(700);

  // Another's stream id is refused.
  a.session().Publish(guest.token + "5", false);
  EXPECT_TRUE(a.Saw("publish " + std::to_string(vc::kCodeBadStreamId))) << a.Events();

  b.session().Logout();
  ASSERT_TRUE(b.Saw("logout")) << b.Events();
  EXPECT_FALSE(b.engine().HasSession());
  EXPECT_FALSE(b.session().IsLoggedIn());
  b.session().Play(owner.token + "13350000000000001");
  EXPECT_TRUE(b.Saw("play " + std::to_string(vc::kCodeLoggedOut))) << b.Events();
  a.session().Logout();
  ASSERT_TRUE(a.Saw("logout"));
}

TEST_F(VoiceSessionTest, TwoClientsOfAnAgoraRoomHearEachOther) {
  const VoiceAccount owner = Account("13800000006");
  const VoiceAccount guest = Account("13800000008");
  ASSERT_TRUE(EnterRoom(guest, kAgoraRoom));
  Peer a(*service_, dir_.path() + "a.wav", 700);
  Peer b(*service_, dir_.path() + "b.wav", 1100);
  a.session().Login(Agora(owner, kAgoraRoom));
  b.session().Login(Agora(guest, kAgoraRoom));
  ASSERT_TRUE(a.Saw("login 0")) << a.Events();
  ASSERT_TRUE(b.Saw("login 0")) << b.Events();
  a.session().Publish(owner.wek_no, false);
  b.session().Publish(guest.wek_no, false);
  ASSERT_TRUE(a.Saw("publish 0")) << a.Events();
  ASSERT_TRUE(b.Saw("publish 0")) << b.Events();
  ASSERT_TRUE(a.Saw("play 0")) << a.Events();
  ASSERT_TRUE(b.Saw("play 0")) << b.Events();
  // The Agora SDK names speakers by uid: the stream id is the uid, its number the engine's.
  EXPECT_EQ(b.session().PlayingStreams().count(owner.wek_no), 1u);
  ExpectBothHearEachOther(a, b, 700, 1100);

  // The same uid cannot join the room twice.
  Peer again(*service_, dir_.path() + "again.wav", 0);
  again.session().Login(Agora(owner, kAgoraRoom));
  EXPECT_TRUE(again.Saw("login " + std::to_string(vc::kCodeUidInUse))) << again.Events();
}

TEST_F(VoiceSessionTest, ARoomNotEnteredIsRefused) {
  const VoiceAccount stranger = Account("13800000009");
  Peer a(*service_, dir_.path() + "a.wav", 0);
  a.session().Login(Zego(stranger));
  EXPECT_TRUE(a.Saw("login " + std::to_string(vc::kCodeRoomRefused))) << a.Events();
  EXPECT_FALSE(a.engine().HasSession());
}

// A service of the test's own, restarted on the same port and data folder.
TEST(VoiceSessionRestartTest, AServiceDownRefusesTheLoginAndARestartedOneComesBackWithTheSound) {
  curl_global_init(CURL_GLOBAL_DEFAULT);
  ScopedTempDir dir;
  const std::filesystem::path data = dir.path() + "service";
  auto service = std::make_unique<ServiceFixture>(data);
  ASSERT_TRUE(service->Start()) << service->error();
  const std::uint16_t port = service->port();
  SignedClient client(*service, std::string(talvo::service::protocol::kAppSigningKey));
  const VoiceAccount owner = LoginVoiceAccount(client, "13800000001");
  const VoiceAccount guest = LoginVoiceAccount(client, "13800000003");
  ASSERT_TRUE(RoomCall(client, talvo::service::protocol::kPathEnterRoom, guest, kZegoRoom));
  const auto zego = [](const VoiceAccount& account) {
    return voicelink::LoginParams::Zego(vc::kZegoAppId, vc::kZegoAppSign.data(),
                                        vc::kZegoAppSign.size(), account.token, kZegoRoom);
  };

  Peer a(*service, dir.path() + "a.wav", 1000);
  Peer b(*service, dir.path() + "b.wav", 0);
  ASSERT_EQ(service->Stop(), 0);
  // Down: the login fails and is not retried.
  a.session().Login(zego(owner));
  ASSERT_TRUE(a.Saw("login " + std::to_string(vc::kCodeLinkFailed))) << a.Events();

  service = std::make_unique<ServiceFixture>(data, port);
  ASSERT_TRUE(service->Start()) << service->error();
  a.session().Login(zego(owner));
  b.session().Login(zego(guest));
  ASSERT_TRUE(a.Saw("login 0")) << a.Events();
  ASSERT_TRUE(b.Saw("login 0")) << b.Events();
  const std::string stream_id = owner.token + "13350000000000009";
  a.session().Publish(stream_id, false);
  ASSERT_TRUE(b.Saw("play 0")) << b.Events();
  ASSERT_TRUE(WaitUntil([&] { return b.Tone(1000) > kHeard; }, 3s)) << b.Tone(1000);

  // The service goes away and comes back on the same port and data.
  ASSERT_EQ(service->Stop(), 0);
  ASSERT_TRUE(a.Saw("link down")) << a.Events();
  ASSERT_TRUE(b.Saw("link down")) << b.Events();
  EXPECT_FALSE(b.engine().HasSession());
  service = std::make_unique<ServiceFixture>(data, port);
  ASSERT_TRUE(service->Start()) << service->error();
  ASSERT_TRUE(a.Saw("link up", 1, 15s)) << a.Events();
  ASSERT_TRUE(b.Saw("link up", 1, 15s)) << b.Events();
  // No second login, publish or play event for the restore.
  EXPECT_EQ(a.Seen("login 0"), 1);
  EXPECT_EQ(a.Seen("publish 0"), 1);
  EXPECT_TRUE(WaitUntil([&] { return b.session().PlayingStreams().count(stream_id) == 1; }, 5s))
      << b.Events();
  const std::uint64_t before = b.engine().Stats().frames_received;
  EXPECT_TRUE(WaitUntil([&] {
    return b.engine().Stats().frames_received > before + 25 && b.Tone(1000) > kHeard;
  }, 5s)) << "the sound resumes: " << b.Tone(1000) << "\n" << b.Events();

  // A cut link comes back too.
  ASSERT_EQ(service->Ctl({"voice-cut", owner.mobile}), 0);
  ASSERT_TRUE(a.Saw("link down", 2)) << a.Events();
  ASSERT_TRUE(a.Saw("link up", 2)) << a.Events();
  ASSERT_TRUE(b.Saw("added " + stream_id)) << b.Events();
  const std::uint64_t after_cut = b.engine().Stats().frames_received;
  EXPECT_TRUE(WaitUntil([&] {
    return b.engine().Stats().frames_received > after_cut + 25 && b.Tone(1000) > kHeard;
  }, 5s)) << b.Events();
  EXPECT_EQ(service->Stop(), 0);
}

}  // namespace
}  // namespace talvo_test
