// A voice room session for the SDKs' own tests: it records what the SDK asks, answers on a
// thread of its own as the service's session would (opening the media session and starting
// the engine's publication and plays), and lets the test send the room's events. After its
// destruction no event runs.
#pragma once

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/base/framework_thread.h"
#include "platform/media/media_engine.h"
#include "platform/voicesdk/voice_room.h"

namespace talvo_test {

struct RoomScript {
  int login_code = 0;
  std::vector<std::string> login_streams;
  int publish_code = 0;
  int play_code = 0;
  bool answer = true;  // false: requests are recorded and never answered
};

// What the test sees of the room sessions the SDK made; shared with them.
class RoomProbe {
 public:
  RoomScript script() {
    std::lock_guard lock(mutex_);
    return script_;
  }
  void set_script(RoomScript script) {
    std::lock_guard lock(mutex_);
    script_ = std::move(script);
  }
  void Record(std::string call) {
    std::lock_guard lock(mutex_);
    calls_.push_back(std::move(call));
  }
  std::vector<std::string> calls() {
    std::lock_guard lock(mutex_);
    return calls_;
  }
  int Count(const std::string& call) {
    std::lock_guard lock(mutex_);
    int count = 0;
    for (const std::string& made : calls_) count += made == call;
    return count;
  }
  // Runs `f` on the latest room session made, while it lives; false when there is none.
  template <typename F>
  bool WithRoom(F f) {
    std::lock_guard lifetime(room_lifetime_);
    if (!room_) return false;
    f(*room_);
    return true;
  }
  // The room sessions register here (under the lifetime lock when leaving).
  void set_room(class Room* room) { room_ = room; }
  class Room* room_unlocked() { return room_; }
  std::mutex& room_mutex() { return room_lifetime_; }

 private:
  std::mutex mutex_;
  std::mutex room_lifetime_;  // held while a room is destroyed or used by the test
  RoomScript script_;
  std::vector<std::string> calls_;
  class Room* room_ = nullptr;
};

class Room : public voicesdk::VoiceRoom {
 public:
  Room(std::shared_ptr<RoomProbe> probe, voicelink::SessionOptions options)
      : probe_(std::move(probe)), options_(std::move(options)), thread_("scripted room") {
    thread_.Start();
    // A socket for the media session to send to, so that nothing bounces.
    socket_ = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t size = sizeof address;
    ::getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &size);
    port_ = ntohs(address.sin_port);
    std::lock_guard lifetime(probe_->room_mutex());
    probe_->set_room(this);
  }
  ~Room() override {
    {
      std::lock_guard lifetime(probe_->room_mutex());
      if (probe_->room_unlocked() == this) probe_->set_room(nullptr);
    }
    probe_->Record("destroyed");
    thread_.Stop();
    if (options_.engine) options_.engine->CloseSession();
    ::close(socket_);
  }

  void Login(const voicelink::LoginParams& params) override {
    probe_->Record("login " + params.user + " " + params.room);
    const RoomScript script = probe_->script();
    if (!script.answer) return;
    Run([this, script] {
      if (script.login_code == 0 && options_.engine) {
        media::SessionParams session;
        session.session_id = 7;
        session.relay_port = port_;
        options_.engine->OpenSession(session);
      }
      options_.events.login(script.login_code, script.login_code == 0 ? script.login_streams
                                                                      : std::vector<std::string>());
    });
  }
  void Publish(const std::string& stream_id, bool stereo) override {
    probe_->Record("publish " + stream_id + (stereo ? " stereo" : ""));
    const RoomScript script = probe_->script();
    if (!script.answer) return;
    Run([this, stream_id, stereo, script] {
      if (script.publish_code == 0 && options_.engine) options_.engine->StartPublishing(1, stereo);
      options_.events.publish(stream_id, script.publish_code);
    });
  }
  void StopPublishing() override {
    probe_->Record("stop publishing");
    if (options_.engine) options_.engine->StopPublishing();
  }
  void Play(const std::string& stream_id) override {
    probe_->Record("play " + stream_id);
    const RoomScript script = probe_->script();
    if (!script.answer) return;
    Run([this, stream_id, script] {
      if (script.play_code == 0) {
        std::lock_guard lock(mutex_);
        playing_[stream_id] = next_number_;
        if (options_.engine) options_.engine->StartPlaying(next_number_);
        ++next_number_;
      }
      options_.events.play(stream_id, script.play_code);
    });
  }
  void StopPlaying(const std::string& stream_id) override {
    probe_->Record("stop playing " + stream_id);
    std::lock_guard lock(mutex_);
    auto found = playing_.find(stream_id);
    if (found == playing_.end()) return;
    if (options_.engine) options_.engine->StopPlaying(found->second);
    playing_.erase(found);
  }
  void Logout() override { probe_->Record("logout"); }
  std::map<std::string, std::uint32_t> PlayingStreams() const override {
    std::lock_guard lock(mutex_);
    return playing_;
  }

  // The room's events, sent from the room's thread.
  void StreamsAdded(std::vector<std::string> ids) { Run([this, ids] { options_.events.streams_added(ids); }); }
  void StreamsRemoved(std::vector<std::string> ids) { Run([this, ids] { options_.events.streams_removed(ids); }); }
  void Link(bool up) { Run([this, up] { options_.events.link(up); }); }
  void Ended(std::string reason) { Run([this, reason] { options_.events.ended(reason); }); }

 private:
  void Run(std::function<void()> task) {
    if (nbase::MessageLoop* loop = thread_.message_loop()) loop->PostTask(std::move(task));
  }

  std::shared_ptr<RoomProbe> probe_;
  voicelink::SessionOptions options_;
  nbase::FrameworkThread thread_;
  int socket_ = -1;
  std::uint16_t port_ = 0;
  mutable std::mutex mutex_;
  std::map<std::string, std::uint32_t> playing_;
  std::uint32_t next_number_ = 2;
};

inline voicesdk::VoiceRoomFactory ScriptedRoomFactory(std::shared_ptr<RoomProbe> probe) {
  return [probe](voicelink::SessionOptions options) -> std::unique_ptr<voicesdk::VoiceRoom> {
    return std::make_unique<Room>(probe, std::move(options));
  };
}

}  // namespace talvo_test
