/*
 * Records each join as a `voice_join` event and then settles the login by one process-wide answer:
 * accept and refuse are posted to the misc thread, silent drops the login, and hold queues it
 * until `Release` drains the queue. The answer is atomic and the queue has its own mutex, so a
 * test may set or release from another thread than the one that joins.
 */
#include "e2e/room/test_audio_service.h"

#include <mutex>
#include <vector>

#include "app/threads.h"
#include "e2e/room/peer_events.h"
#include "voice/voice_room_host.h"

namespace room_peer {
namespace {

std::atomic<VoiceAnswer>& Answer() {
  static std::atomic<VoiceAnswer> answer{VoiceAnswer::kAccept};
  return answer;
}

struct Held {
  IAudioService* engine;
  std::string room_id;
};

std::mutex& HeldMutex() {
  static std::mutex mutex;
  return mutex;
}

std::vector<Held>& HeldLogins() {
  static std::vector<Held> held;
  return held;
}

// As a voice SDK does, from a thread of its own.
void AnswerLogin(IAudioService* engine, const std::string& room_id, bool ok) {
  PostTask(kThreadGlobalMisc, [engine, room_id, ok] {
    if (VoiceRoomHost* host = GetVoiceRoomHost()) host->OnVoiceLogin(engine, room_id, ok);
  });
}

}  // namespace

void TestAudioService::SetAnswer(VoiceAnswer answer) { Answer() = answer; }

bool TestAudioService::Release(bool ok) {
  std::vector<Held> held;
  {
    std::lock_guard lock(HeldMutex());
    // Swapping empties the shared list under the lock, so each held login is answered once and the
    // posting happens with the lock released.
    held.swap(HeldLogins());
  }
  for (const auto& login : held) AnswerLogin(login.engine, login.room_id, ok);
  return !held.empty();
}

bool TestAudioService::JoinChannel(std::string room_id, std::function<void(bool)>) {
  Json::Value fields;
  fields["room_id"] = room_id;
  Emit("voice_join", fields);
  const VoiceAnswer answer = Answer();
  if (answer == VoiceAnswer::kSilent) return true;
  if (answer == VoiceAnswer::kHold) {
    std::lock_guard lock(HeldMutex());
    HeldLogins().push_back({this, room_id});
    return true;
  }
  AnswerLogin(this, room_id, answer == VoiceAnswer::kAccept);
  return true;
}

}  // namespace room_peer
