// A voice session with the service: the control link (WebSocket over TLS, same service address
// and certificate configuration as the IM SDK) that logs into one voice room, publishes one
// stream and plays others, and hands what the service answers (session id, key, relay port,
// stream numbers) to a media::MediaEngine. The stand-in SDKs sit on top of it.
//
//   voicelink::SessionOptions options;
//   options.engine = media_engine.get();           // not owned; null: control only
//   options.events.login = [](int code, const std::vector<std::string>& streams) {...};
//   auto session = voicelink::VoiceSession::Create(std::move(options));
//   session->Login(voicelink::LoginParams::Zego(app_id, sign, token, room_id));
//   session->Publish(stream_id, /*stereo=*/false);  // -> events.publish
//   session->Play(other_id);                         // -> events.play
//   session->Logout();                               // -> events.logout
//
// Threads: every method may be called from any thread (also from inside an event) and returns at
// once; the work and every event run on the session's own thread, in order. The destructor
// must not run on that thread; once it returns no event runs.
//
// Link loss: the session reconnects with back-off (timing.reconnect_first_ms, doubling up to
// timing.reconnect_max_ms) and restores the login, the publication and the plays; meanwhile the
// media session is closed. events.link says when the link went and when it came back; streams
// that appeared or went while it was away come as streams_added / streams_removed. A login
// refused on restore ends the session (events.ended with the refusal's code).
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/wslink/link_env.h"

namespace media {
class MediaEngine;
}  // namespace media

namespace voicelink {

enum class EngineKind { kZego, kAgora };

struct LoginParams {
  EngineKind engine = EngineKind::kZego;
  std::string app_id;              // Zego: the application id in decimal; Agora: its 32 hex digits
  std::vector<std::uint8_t> sign;  // Zego: the 32 sign bytes; Agora: empty
  std::string user;                // Zego: the session token; Agora: the user number in decimal
  std::string room;                // Zego: the room id; Agora: the channel name

  static LoginParams Zego(std::uint32_t app_id, const std::uint8_t* sign, std::size_t sign_size,
                          std::string user_id, std::string room_id);
  static LoginParams Agora(std::string app_id, std::uint32_t uid, std::string channel);
};

// Codes are voice_control::kCode* (0 success; 1001.. the service's refusals; 2001.. the
// session's own: link failed, time-out, bad answer, unusable address, not logged in).
struct SessionEvents {
  // The login's outcome, once per Login: code 0 with the ids of the streams already in the
  // room, else the refusal. Not called again for a restore after link loss.
  std::function<void(int code, const std::vector<std::string>& streams)> login;
  // A Publish's outcome: 0 once the stream goes out (the media engine publishes it), else the
  // refusal (the engine does not publish).
  std::function<void(const std::string& stream_id, int code)> publish;
  // A Play's outcome: 0 once the engine plays the stream, else the refusal.
  std::function<void(const std::string& stream_id, int code)> play;
  std::function<void(const std::vector<std::string>& stream_ids)> streams_added;
  std::function<void(const std::vector<std::string>& stream_ids)> streams_removed;
  // false: the logged-in link was lost (reconnecting, media stopped); true: restored.
  std::function<void(bool up)> link;
  // The service ended the session (keep-alive lost, the account's session ended, the room
  // closed) or a restore was refused: `reason` is the service's reason or the refusal's
  // code as text. The session is logged out; Login again to come back.
  std::function<void(const std::string& reason)> ended;
  // Logout's completion (also when the link was down: then at once).
  std::function<void()> logout;
};

struct SessionTiming {
  int connect_timeout_ms = 10000;  // link set-up (TCP, TLS, WebSocket)
  int answer_timeout_ms = 10000;   // each request's answer
  int ping_interval_ms = 5000;     // while logged in; no frame for 3 intervals: link lost
  int reconnect_first_ms = 500;
  int reconnect_max_ms = 8000;
};

struct SessionOptions {
  media::MediaEngine* engine = nullptr;  // not owned; must outlive the session
  SessionEvents events;
  std::function<void(const std::string&)> log;  // diagnostics; empty: stderr
  // Where the link goes; nullopt: the configured service address and certificate
  // (TALVO_SERVICE_ADDR / TALVO_SERVICE_CA, else "service.conf"), as for the IM SDK.
  std::optional<wslink::LinkTarget> target;
  SessionTiming timing;
};

class VoiceSession {
 public:
  static std::unique_ptr<VoiceSession> Create(SessionOptions options);
  ~VoiceSession();
  VoiceSession(const VoiceSession&) = delete;
  VoiceSession& operator=(const VoiceSession&) = delete;

  // Connects and logs in; an earlier login is logged out first. Result: events.login.
  void Login(const LoginParams& params);
  // The one local stream (a later Publish replaces it). Result: events.publish. Kept across
  // link loss until StopPublishing.
  void Publish(const std::string& stream_id, bool stereo);
  void StopPublishing();
  // Result: events.play. A played stream stays wanted across link loss until StopPlaying.
  void Play(const std::string& stream_id);
  void StopPlaying(const std::string& stream_id);
  // Leaves the room and closes the link. Result: events.logout.
  void Logout();

  // Snapshots, safe from any thread.
  bool IsLoggedIn() const;
  // The played streams the engine has now: stream id -> its number on the relay (the numbers
  // media::MediaEngine::PlayLevels reports).
  std::map<std::string, std::uint32_t> PlayingStreams() const;
  // The published stream's number, or 0.
  std::uint32_t PublishedStream() const;

 private:
  struct Impl;
  explicit VoiceSession(std::shared_ptr<Impl> impl);
  std::shared_ptr<Impl> impl_;
};

}  // namespace voicelink
