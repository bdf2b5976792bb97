/*
 * Joins the SDKs to a voice session in both directions. Calls go down through a room that forwards
 * them to the session it owns; events come up through wrappers that copy their arguments and post
 * the user's handler to a callback thread. The wrappers hold that thread by reference, so it must
 * outlive the session events made with it.
 */
#include <tuple>
#include <type_traits>
#include <utility>

#include "platform/voicesdk/voice_room.h"

namespace voicesdk {

namespace {

class ServiceRoom : public VoiceRoom {
 public:
  explicit ServiceRoom(std::unique_ptr<voicelink::VoiceSession> session) : session_(std::move(session)) {}
  void Login(const voicelink::LoginParams& params) override { session_->Login(params); }
  void Publish(const std::string& stream_id, bool stereo) override { session_->Publish(stream_id, stereo); }
  void StopPublishing() override { session_->StopPublishing(); }
  void Play(const std::string& stream_id) override { session_->Play(stream_id); }
  void StopPlaying(const std::string& stream_id) override { session_->StopPlaying(stream_id); }
  void Logout() override { session_->Logout(); }
  std::map<std::string, std::uint32_t> PlayingStreams() const override { return session_->PlayingStreams(); }

 private:
  std::unique_ptr<voicelink::VoiceSession> session_;
};

}  // namespace

VoiceRoomFactory ServiceRoomFactory() {
  return [](voicelink::SessionOptions options) -> std::unique_ptr<VoiceRoom> {
    // A session that could not be created is reported as a null room, so a room that exists has a
    // session to forward to.
    auto session = voicelink::VoiceSession::Create(std::move(options));
    if (!session) return nullptr;
    return std::make_unique<ServiceRoom>(std::move(session));
  };
}

namespace {

// A handler that runs `handler` with copies of its arguments on `thread`.
template <typename... Args>
std::function<void(Args...)> Posted(CallbackThread& thread, std::function<void(Args...)> handler) {
  // An empty handler stays empty; wrapped, it would look set and throw std::bad_function_call when
  // the posted task ran.
  if (!handler) return nullptr;
  return [&thread, handler = std::move(handler)](Args... args) {
    // The arguments are copied because one passed by reference may be gone once the session's call
    // returns. The handler is copied as well, so the wrapper can be called again for the next
    // event.
    thread.Post([handler, copies = std::make_tuple(std::decay_t<Args>(args)...)] { std::apply(handler, copies); });
  };
}

}  // namespace

voicelink::SessionEvents PostedTo(CallbackThread& thread, voicelink::SessionEvents handlers) {
  // An event without its own line below stays unset and its handler is dropped, so a new member of
  // SessionEvents needs a line here.
  voicelink::SessionEvents events;
  events.login = Posted(thread, std::move(handlers.login));
  events.publish = Posted(thread, std::move(handlers.publish));
  events.play = Posted(thread, std::move(handlers.play));
  events.streams_added = Posted(thread, std::move(handlers.streams_added));
  events.streams_removed = Posted(thread, std::move(handlers.streams_removed));
  events.link = Posted(thread, std::move(handlers.link));
  events.ended = Posted(thread, std::move(handlers.ended));
  events.logout = Posted(thread, std::move(handlers.logout));
  return events;
}

}  // namespace voicesdk
