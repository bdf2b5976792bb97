// The voice session's state over its control link, on the session's thread: connect, login,
// the publication and the plays with their answers, the service's notices, the ping, and the
// restore after a lost link with back-off. Every method is called on that thread and every
// event and media call happens there. Tests drive it on a hand-driven clock with scripted links
// and a recording media sink.
//
// States: idle; connecting (link set-up, then the login's answer); logged in; waiting to
// reconnect (a logged-in link was lost); logging out (waiting for the logout's answer).
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/media/protocol/voice_control.h"
#include "platform/media/relay_link.h"
#include "platform/voicelink/voice_session.h"
#include "platform/wslink/link_env.h"

namespace voicelink {

// What the session asks of the media engine.
class MediaSink {
 public:
  virtual ~MediaSink() = default;
  virtual bool OpenSession(const media::SessionParams& params) = 0;
  virtual void CloseSession() = 0;
  virtual void StartPublishing(std::uint32_t stream, bool stereo) = 0;
  virtual void StopPublishing() = 0;
  virtual bool StartPlaying(std::uint32_t stream) = 0;
  virtual void StopPlaying(std::uint32_t stream) = 0;
};

// What the snapshots of VoiceSession read, from any thread.
class SessionSnapshot {
 public:
  bool logged_in() const;
  std::map<std::string, std::uint32_t> playing() const;
  std::uint32_t published() const;

  void SetLoggedIn(bool value);
  void SetPlaying(std::map<std::string, std::uint32_t> playing);
  void SetPublished(std::uint32_t stream);

 private:
  mutable std::mutex mutex_;
  bool logged_in_ = false;
  std::map<std::string, std::uint32_t> playing_;
  std::uint32_t published_ = 0;
};

class SessionCore final : private wslink::LinkEvents {
 public:
  using TargetSource = std::function<std::optional<wslink::LinkTarget>()>;

  SessionCore(wslink::LinkEnv& env, MediaSink* media, SessionEvents events,
              std::function<void(const std::string&)> log, TargetSource target,
              SessionTiming timing, SessionSnapshot* snapshot);
  ~SessionCore();
  SessionCore(const SessionCore&) = delete;
  SessionCore& operator=(const SessionCore&) = delete;

  void Login(const LoginParams& params);
  void Publish(const std::string& stream_id, bool stereo);
  void StopPublishing();
  void Play(const std::string& stream_id);
  void StopPlaying(const std::string& stream_id);
  void Logout();
  // Closes everything without an event (the session is going away).
  void Shutdown();

 private:
  enum class Phase { kIdle, kConnecting, kLoggedIn, kWaiting, kLoggingOut };
  enum class Request { kLogin, kPublish, kUnpublish, kPlay, kStopPlay, kLogout, kPing };
  struct Pending {
    Request request = Request::kPing;
    std::string stream_id;
    wslink::LinkEnv::TimerId timer = 0;
  };
  struct Publication {
    std::string stream_id;
    bool stereo = false;
    bool owed = true;          // its publish event is still to come
    std::uint32_t stream = 0;  // 0 until the service answered
  };

  // wslink::LinkEvents
  void OnLinkOpen() override;
  void OnLinkMessage(const std::string& text) override;
  void OnLinkClosed(int code) override;

  void Connect();
  std::int64_t Send(Request request, const char* type, Json::Value data,
                    const std::string& stream_id = {});
  void OnAnswer(const voice_control::Frame& frame);
  void OnNotice(const voice_control::Frame& frame);
  void OnLoginAnswer(const voice_control::Frame& frame);
  // The stream number of an accepted publish or play answer into *stream; false (the link
  // given up) when an accepted answer has none. A refusal returns true and leaves it.
  bool AcceptedStream(const voice_control::Frame& frame, std::uint32_t* stream);
  void OnPublishAnswer(const Pending& pending, const voice_control::Frame& frame);
  void OnPlayAnswer(const Pending& pending, const voice_control::Frame& frame);
  void OnStreamsRemoved(const std::vector<std::string>& ids);
  void OnEnded(const std::string& reason);
  void SendWanted();
  void SendPlay(const std::string& stream_id);
  // The link is gone or unusable: a first login fails with `code`; a logged-in session waits
  // and reconnects.
  void LinkLost(int code);
  void ScheduleReconnect();
  void Tick();
  // Drops the link, its timers and the media session; what is wanted stays.
  void DropLink();
  // Forgets the login and everything wanted.
  void Forget();
  void StopMediaPlays();
  void FinishLogout();
  void Log(const std::string& line) const;
  void PublishSnapshot();

  wslink::LinkEnv& env_;
  MediaSink* media_;
  SessionEvents events_;
  std::function<void(const std::string&)> log_;
  TargetSource target_source_;
  SessionTiming timing_;
  SessionSnapshot* snapshot_;

  Phase phase_ = Phase::kIdle;
  std::optional<LoginParams> login_;
  bool login_owed_ = false;     // the login event of the current Login is still to come
  std::string relay_host_;
  std::unique_ptr<wslink::LinkTransport> link_;
  wslink::LinkEnv::TimerId connect_timer_ = 0;
  wslink::LinkEnv::TimerId reconnect_timer_ = 0;
  wslink::LinkEnv::TimerId tick_timer_ = 0;
  int backoff_ms_ = 0;
  int silent_ticks_ = 0;        // ping intervals without any frame from the service
  std::int64_t next_rid_ = 1;
  std::map<std::int64_t, Pending> pending_;
  bool logout_owed_ = false;

  std::optional<Publication> publication_;
  std::map<std::string, bool> wanted_plays_;          // stream id -> its play event still owed
  std::map<std::string, std::uint32_t> playing_;      // what the engine plays
  std::set<std::string> known_streams_;               // other sessions' streams in the room
};

}  // namespace voicelink
