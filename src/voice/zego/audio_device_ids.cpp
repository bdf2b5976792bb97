/*
 * Remembers the process's chosen microphone and speaker ids, starting from the Zego SDK's
 * defaults. The setters only record an id, and GetAudioDeviceIds returns a copy, so changing the
 * result does not alter the store.
 */
#include "voice/zego/audio_device_ids.h"

#include <algorithm>
#include <array>
#include <mutex>

#include "platform/zego/zego_liveroom.h"

namespace {

constexpr unsigned kDeviceIdBufferSize = 512;
constexpr int kAudioDeviceInput = 0;
constexpr int kAudioDeviceOutput = 1;

struct DeviceIdStore {
  std::mutex lock;
  bool loaded = false;
  AudioDeviceIds ids;
};

DeviceIdStore& Store() {
  static DeviceIdStore store;
  return store;
}

// Under the store's lock.
void LoadDefaultsLocked(DeviceIdStore& store) {
  // Setters load the defaults first too; otherwise a later first read would overwrite the id just
  // chosen. The defaults are read once, so a later change of system default is not picked up.
  if (store.loaded) return;
  store.ids.mic_id = ReadDefaultAudioDeviceId(kAudioDeviceInput);
  store.ids.speaker_id = ReadDefaultAudioDeviceId(kAudioDeviceOutput);
  store.loaded = true;
}

}  // namespace

std::string ReadDefaultAudioDeviceId(int device_type) {
  std::array<char, kDeviceIdBufferSize> buffer{};
  unsigned length = kDeviceIdBufferSize;
  ZEGO::LIVEROOM::GetDefaultAudioDeviceId(static_cast<ZEGO::AV::AudioDeviceType>(device_type), buffer.data(), &length);
  buffer.back() = '\0';  // an SDK that fills the whole buffer leaves no terminator
  // If the SDK writes nothing, length stays 512 and is capped to 511, and the search stops at the
  // first zero byte, giving an empty id.
  const size_t used = std::min<size_t>(length, kDeviceIdBufferSize - 1);
  return std::string(buffer.data(), std::find(buffer.data(), buffer.data() + used, '\0'));
}

AudioDeviceIds GetAudioDeviceIds() {
  DeviceIdStore& store = Store();
  std::lock_guard guard(store.lock);
  LoadDefaultsLocked(store);
  return store.ids;
}

void SetMicDeviceId(const std::string& id) {
  DeviceIdStore& store = Store();
  std::lock_guard guard(store.lock);
  LoadDefaultsLocked(store);
  store.ids.mic_id = id;
}

void SetSpeakerDeviceId(const std::string& id) {
  DeviceIdStore& store = Store();
  std::lock_guard guard(store.lock);
  LoadDefaultsLocked(store);
  store.ids.speaker_id = id;
}
