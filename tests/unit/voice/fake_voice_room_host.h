// A room session as the voice engines see it: records what they report, answers IsSpeaker
// from a set of tokens. Registered for the life of the object. Any thread.
#pragma once

#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "voice/voice_room_host.h"

// The constructor installs the object as the program's host and the destructor sets null instead
// of restoring an earlier one, so two of them must not overlap. Reports may come from one thread
// while the test reads on another: each access takes the lock, and the readers return copies.
class FakeVoiceRoomHost : public VoiceRoomHost {
 public:
  // The engine pointer is not owned and may outlive its engine; compare it, don't follow it.
  struct Login {
    IAudioService* engine;
    std::string room_id;
    bool ok;
  };
  struct Level {
    std::string token;
    float level;
  };

  FakeVoiceRoomHost() { SetVoiceRoomHost(this); }
  ~FakeVoiceRoomHost() { SetVoiceRoomHost(nullptr); }

  void OnVoiceLogin(IAudioService* engine, const std::string& room_id, bool ok) override {
    std::lock_guard guard(lock_);
    logins_.push_back({engine, room_id, ok});
  }
  void MarkVoiceAnswered() override {
    std::lock_guard guard(lock_);
    ++answered_;
  }
  void ReportOpenError(const std::wstring& text) override {
    std::lock_guard guard(lock_);
    errors_.push_back(text);
  }
  void RequestEnter() override {
    std::lock_guard guard(lock_);
    ++enter_requests_;
  }
  // A token counts as a speaker once AddSpeaker has named it, and nothing takes it out again. An
  // unknown token gives false, which to an engine means a user off the seats.
  bool IsSpeaker(const std::string& token) override {
    std::lock_guard guard(lock_);
    return speakers_.contains(token);
  }
  void SendSoundLevel(const std::string& token, float level) override {
    std::lock_guard guard(lock_);
    levels_.push_back({token, level});
  }

  void AddSpeaker(const std::string& token) {
    std::lock_guard guard(lock_);
    speakers_.insert(token);
  }
  std::vector<Login> logins() const {
    std::lock_guard guard(lock_);
    return logins_;
  }
  int answered() const {
    std::lock_guard guard(lock_);
    return answered_;
  }
  std::vector<std::wstring> errors() const {
    std::lock_guard guard(lock_);
    return errors_;
  }
  std::vector<Level> levels() const {
    std::lock_guard guard(lock_);
    return levels_;
  }

 private:
  mutable std::mutex lock_;
  std::vector<Login> logins_;
  int answered_ = 0;
  std::vector<std::wstring> errors_;
  int enter_requests_ = 0;
  std::set<std::string> speakers_;
  std::vector<Level> levels_;
};

// A speaking listener that records what it hears.
#include "voice/user_speak_callback.h"

// Uids and tokens go into separate lists, so the order within each is kept but not the order
// between a uid report and a token report.
class RecordingSpeakListener : public IUserSpeakCallback {
 public:
  void OnUserSpeakByUid(unsigned uid) override {
    std::lock_guard guard(lock_);
    uids_.push_back(uid);
  }
  void OnUserSpeakByToken(std::string token) override {
    std::lock_guard guard(lock_);
    tokens_.push_back(std::move(token));
  }
  std::vector<unsigned> uids() const {
    std::lock_guard guard(lock_);
    return uids_;
  }
  std::vector<std::string> tokens() const {
    std::lock_guard guard(lock_);
    return tokens_;
  }

 private:
  mutable std::mutex lock_;
  std::vector<unsigned> uids_;
  std::vector<std::string> tokens_;
};
