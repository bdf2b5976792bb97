// A voice engine for tests, behind IAudioService: it answers its voice login as the test sets
// (at once with success or failure, like the Zego engine; like the Agora engine's join event;
// or never, until the test answers it by hand) and records what the room session asked of it.
// TestAudioServiceMaker registers it as the program's maker and counts the engines made.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "voice/audio_service.h"
#include "voice/audio_service_factory.h"
#include "voice/user_speak_callback.h"
#include "voice/voice_room_host.h"

namespace talvo_test {

enum class VoiceAnswer {
  kSuccess,      // OnVoiceLogin(true) from JoinChannel
  kFailure,      // OnVoiceLogin(false) from JoinChannel
  kAgoraJoined,  // the Agora way: answered mark, unmuted, RequestEnter
  kAgoraJoinedTwice,  // as kAgoraJoined, and the join event comes again
  kSilent,       // nothing; the test may call Answer()
};

class TestAudioService : public IAudioService {
 public:
  struct Record {
    std::mutex mutex;
    std::vector<std::string> calls;  // "Init", "Join:<room>", "Leave", "Mute:0", "Destroyed"...
    std::vector<std::string> Calls() {
      std::lock_guard lock(mutex);
      return calls;
    }
    void Add(std::string call) {
      std::lock_guard lock(mutex);
      calls.push_back(std::move(call));
    }
    std::atomic<bool> hooking{false};  // what IsHookingMusicPlayer answers
  };

  TestAudioService(VoiceAnswer answer, std::shared_ptr<Record> record)
      : answer_(answer), record_(std::move(record)) {}
  ~TestAudioService() override { record_->Add("Destroyed"); }

  // Answers a silent engine's login now.
  void Answer(bool ok) { GetVoiceRoomHost()->OnVoiceLogin(this, room_, ok); }
  IUserSpeakCallback* speak_callback() const { return speak_; }

  bool Init() override {
    record_->Add("Init");
    return true;
  }
  bool JoinChannel(std::string room_id, std::function<void(bool)>) override {
    room_ = room_id;
    record_->Add("Join:" + room_id);
    VoiceRoomHost* host = GetVoiceRoomHost();
    switch (answer_) {
      case VoiceAnswer::kSuccess:
        host->OnVoiceLogin(this, room_, true);
        break;
      case VoiceAnswer::kFailure:
        host->OnVoiceLogin(this, room_, false);
        break;
      case VoiceAnswer::kAgoraJoined:
      case VoiceAnswer::kAgoraJoinedTwice:
        for (int joined = answer_ == VoiceAnswer::kAgoraJoinedTwice ? 2 : 1; joined > 0; --joined) {
          host->MarkVoiceAnswered();
          MuteMic(false);
          host->RequestEnter();
        }
        break;
      case VoiceAnswer::kSilent:
        break;
    }
    return true;
  }
  bool LeaveChannel() override {
    record_->Add("Leave");
    return true;
  }
  void StartPublishStream() override {}
  void StopPublishStream() override {}
  bool IsPublishing() override { return false; }
  bool MuteMic(bool mute) override {
    record_->Add(mute ? "Mute:1" : "Mute:0");
    return true;
  }
  bool IsMicMuted() override { return false; }
  void SetUserSpeakCallback(IUserSpeakCallback* listener) override { speak_ = listener; }
  bool StartHookMusicPlayer(const std::wstring&) override { return false; }
  bool IsHookingMusicPlayer() override { return record_->hooking.load(); }
  void StopHookMusicPlayer() override {}
  void SetMusicVolume(double) override {}
  double GetMusicVolume() override { return 0; }
  void SetCaptureStereo(bool) override {}
  bool IsCaptureStereo() override { return false; }

 private:
  const VoiceAnswer answer_;
  std::shared_ptr<Record> record_;
  std::string room_;
  IUserSpeakCallback* speak_ = nullptr;
};

// Registers itself as the program's engine maker for its lifetime.
class TestAudioServiceMaker {
 public:
  explicit TestAudioServiceMaker(VoiceAnswer answer = VoiceAnswer::kSuccess) : answer_(answer) {
    SetAudioServiceMaker([this](VoiceEngineKind kind) -> std::unique_ptr<IAudioService> {
      std::lock_guard lock(mutex_);
      kinds_.push_back(static_cast<int>(kind));
      auto engine = std::make_unique<TestAudioService>(answer_.load(), record_);
      last_ = engine.get();
      return engine;
    });
  }
  ~TestAudioServiceMaker() { SetAudioServiceMaker(nullptr); }

  void set_answer(VoiceAnswer answer) { answer_.store(answer); }
  // Whether the engines say they capture a music player.
  void set_hooking(bool hooking) { record_->hooking.store(hooking); }
  std::vector<int> kinds() {
    std::lock_guard lock(mutex_);
    return kinds_;
  }
  // The engine made last (owned by the room session; valid until it makes the next one).
  TestAudioService* last() {
    std::lock_guard lock(mutex_);
    return last_;
  }
  std::vector<std::string> calls() { return record_->Calls(); }

 private:
  std::atomic<VoiceAnswer> answer_;
  std::shared_ptr<TestAudioService::Record> record_ = std::make_shared<TestAudioService::Record>();
  std::mutex mutex_;
  std::vector<int> kinds_;
  TestAudioService* last_ = nullptr;
};

}  // namespace talvo_test
