/*
 * Gives callers on any thread a handle to a SessionCore that lives on one link thread. Create
 * posts the task that builds the core, each command copies its arguments into a task for the same
 * thread, and the destructor hands that thread a task that destroys the core. Queries bypass the
 * thread and read the SessionSnapshot the core was given a pointer to.
 */
#include "platform/voicelink/voice_session.h"

#include <utility>

#include "platform/media/media_engine.h"
#include "platform/media/protocol/voice_control.h"
#include "platform/nim/sdk/config/service_config.h"
#include "platform/voicelink/session_core.h"
#include "platform/wslink/link_target.h"
#include "platform/wslink/link_thread.h"
#include "platform/wslink/websocket_link.h"

namespace voicelink {

LoginParams LoginParams::Zego(std::uint32_t app_id, const std::uint8_t* sign, std::size_t sign_size,
                              std::string user_id, std::string room_id) {
  LoginParams params;
  params.engine = EngineKind::kZego;
  params.app_id = std::to_string(app_id);
  // A null `sign` leaves the vector empty whatever `sign_size` is; otherwise the bytes are copied,
  // so the caller's buffer may go afterwards.
  if (sign) params.sign.assign(sign, sign + sign_size);
  params.user = std::move(user_id);
  params.room = std::move(room_id);
  return params;
}

LoginParams LoginParams::Agora(std::string app_id, std::uint32_t uid, std::string channel) {
  LoginParams params;
  params.engine = EngineKind::kAgora;
  params.app_id = std::move(app_id);
  params.user = std::to_string(uid);
  params.room = std::move(channel);
  return params;
}

namespace {

class EngineSink : public MediaSink {
 public:
  explicit EngineSink(media::MediaEngine& engine) : engine_(engine) {}
  bool OpenSession(const media::SessionParams& params) override {
    return engine_.OpenSession(params);
  }
  void CloseSession() override { engine_.CloseSession(); }
  void StartPublishing(std::uint32_t stream, bool stereo) override {
    engine_.StartPublishing(stream, stereo);
  }
  void StopPublishing() override { engine_.StopPublishing(); }
  bool StartPlaying(std::uint32_t stream) override { return engine_.StartPlaying(stream); }
  void StopPlaying(std::uint32_t stream) override { engine_.StopPlaying(stream); }

 private:
  media::MediaEngine& engine_;
};

// The link's target read afresh at each connect, as the IM SDK reads it.
std::optional<wslink::LinkTarget> ConfiguredTarget() {
  const nim_sdk::ServiceConfig config = nim_sdk::LoadServiceConfig();
  return wslink::MakeTarget(config.address, config.ca_file, voice_control::kLinkHost,
                            voice_control::kLinkPort, voice_control::kLinkPath);
}

}  // namespace

// The thread and the session on it; the session is made and destroyed on the thread.
struct VoiceSession::Impl {
  // Members are destroyed in reverse order, so the sink and the snapshot, which the core reaches
  // through plain pointers, outlast both the thread and the core.
  std::unique_ptr<EngineSink> sink;
  SessionSnapshot snapshot;
  wslink::LinkThread thread{&wslink::InLoopLinks};
  std::unique_ptr<SessionCore> core;  // touched on the thread only

  // Drops `task` when there is no core. The task runs after the caller has returned, so it must
  // own what it uses: the commands below capture strings and parameters by value.
  template <typename F>
  void OnThread(F task) {
    thread.Post([this, task = std::move(task)] {
      if (core) task(*core);
    });
  }
};

std::unique_ptr<VoiceSession> VoiceSession::Create(SessionOptions options) {
  auto impl = std::make_shared<Impl>();
  // Without an engine the sink stays null, and the core gets a null MediaSink.
  if (options.engine) impl->sink = std::make_unique<EngineSink>(*options.engine);
  SessionCore::TargetSource target;
  if (options.target) {
    target = [fixed = *options.target] { return std::optional<wslink::LinkTarget>(fixed); };
  } else {
    target = ConfiguredTarget;
  }
  Impl* raw = impl.get();
  // Posted before the caller has the session, so this task is queued ahead of any command.
  // `target` was copied out of `options` above because `options` is moved here; `mutable` lets the
  // captures be moved on into the core.
  raw->thread.Post([raw, options = std::move(options), target = std::move(target)]() mutable {
    raw->core = std::make_unique<SessionCore>(raw->thread, raw->sink.get(),
                                              std::move(options.events), std::move(options.log),
                                              std::move(target), options.timing, &raw->snapshot);
  });
  return std::unique_ptr<VoiceSession>(new VoiceSession(std::move(impl)));
}

VoiceSession::VoiceSession(std::shared_ptr<Impl> impl) : impl_(std::move(impl)) {}

VoiceSession::~VoiceSession() {
  // The plain pointers in posted tasks rely on this: impl_ is released only after Stop returns.
  impl_->thread.Stop([impl = impl_.get()] { impl->core.reset(); });
}

void VoiceSession::Login(const LoginParams& params) {
  impl_->OnThread([params](SessionCore& core) { core.Login(params); });
}

void VoiceSession::Publish(const std::string& stream_id, bool stereo) {
  impl_->OnThread([stream_id, stereo](SessionCore& core) { core.Publish(stream_id, stereo); });
}

void VoiceSession::StopPublishing() {
  impl_->OnThread([](SessionCore& core) { core.StopPublishing(); });
}

void VoiceSession::Play(const std::string& stream_id) {
  impl_->OnThread([stream_id](SessionCore& core) { core.Play(stream_id); });
}

void VoiceSession::StopPlaying(const std::string& stream_id) {
  impl_->OnThread([stream_id](SessionCore& core) { core.StopPlaying(stream_id); });
}

void VoiceSession::Logout() {
  impl_->OnThread([](SessionCore& core) { core.Logout(); });
}

// Reads the last published state without waiting for queued commands, so right after Login it can
// still be false.
bool VoiceSession::IsLoggedIn() const { return impl_->snapshot.logged_in(); }

std::map<std::string, std::uint32_t> VoiceSession::PlayingStreams() const {
  return impl_->snapshot.playing();
}

std::uint32_t VoiceSession::PublishedStream() const { return impl_->snapshot.published(); }

}  // namespace voicelink
