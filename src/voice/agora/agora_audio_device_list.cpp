/*
 * Wraps the engine's device manager and one device collection, with the kind fixed at construction
 * choosing between playback and recording calls. Open must succeed before the other methods have
 * anything to work on; until then they report 0, false, an empty text or -1. Close gives both
 * interfaces back and can be repeated.
 */
#include "voice/agora/agora_audio_device_list.h"

#include <cstring>

#include "app/text_util.h"
#include "platform/base/string_util.h"

namespace {

using agora::rtc::MAX_DEVICE_ID_LENGTH;

// The text of a NUL-ended buffer, never read past its end.
std::wstring BufferText(const char* buffer) {
  // The length check comes first, so a buffer without a NUL stops at its full size instead of
  // being read beyond it.
  std::size_t length = 0;
  while (length < MAX_DEVICE_ID_LENGTH && buffer[length] != '\0') ++length;
  return nbase::UTF8ToWide(std::string(buffer, length));
}

}  // namespace

bool AgoraAudioDeviceList::Open(agora::rtc::IRtcEngine* engine) {
  // Reopening first releases what an earlier Open obtained.
  Close();
  if (!engine) return false;
  void* manager = nullptr;
  if (engine->queryInterface(agora::rtc::AGORA_IID_AUDIO_DEVICE_MANAGER, &manager) != 0 || !manager) return false;
  manager_ = static_cast<agora::rtc::IAudioDeviceManager*>(manager);
  collection_ = kind_ == Kind::kPlayback ? manager_->enumeratePlaybackDevices() : manager_->enumerateRecordingDevices();
  if (!collection_) {
    // The manager was already obtained at this point and has to be released again.
    Close();
    return false;
  }
  return true;
}

void AgoraAudioDeviceList::Close() {
  // The collection goes before the manager that produced it; both pointers are cleared so that the
  // destructor's Close does not release them twice.
  if (collection_) collection_->release();
  collection_ = nullptr;
  if (manager_) manager_->release();
  manager_ = nullptr;
}

int AgoraAudioDeviceList::GetCount() { return collection_ ? collection_->getCount() : 0; }

// Either output may be null when the caller does not need it; on failure neither is written.
bool AgoraAudioDeviceList::GetDevice(int index, std::wstring* name, std::wstring* id) {
  if (!collection_ || index < 0 || index >= GetCount()) return false;
  char name_buffer[MAX_DEVICE_ID_LENGTH] = {};
  char id_buffer[MAX_DEVICE_ID_LENGTH] = {};
  if (collection_->getDevice(index, name_buffer, id_buffer) != 0) return false;
  if (name) *name = BufferText(name_buffer);
  if (id) *id = BufferText(id_buffer);
  return true;
}

std::wstring AgoraAudioDeviceList::GetCurrentDeviceId() {
  if (!manager_) return L"";
  char id[MAX_DEVICE_ID_LENGTH] = {};
  const int result = kind_ == Kind::kPlayback ? manager_->getPlaybackDevice(id) : manager_->getRecordingDevice(id);
  return result == 0 ? BufferText(id) : L"";
}

bool AgoraAudioDeviceList::SetDevice(const std::wstring& id) {
  if (!manager_) return false;
  const std::string text = Utf8ToAnsi(nbase::WideToUTF8(id));
  // A longer id cut to the buffer could name another device: refused.
  if (text.empty() || text.size() >= kSetIdBufferSize) return false;
  // Zero-filled, and at most 127 bytes are copied in, so a NUL always follows the id.
  char buffer[MAX_DEVICE_ID_LENGTH] = {};
  std::memcpy(buffer, text.data(), text.size());
  return (kind_ == Kind::kPlayback ? manager_->setPlaybackDevice(buffer) : manager_->setRecordingDevice(buffer)) == 0;
}

int AgoraAudioDeviceList::GetVolume() {
  int volume = -1;
  if (!manager_) return -1;
  const int result = kind_ == Kind::kPlayback ? manager_->getPlaybackDeviceVolume(&volume)
                                              : manager_->getRecordingDeviceVolume(&volume);
  // A failed call yields -1 whatever it may have written to the variable.
  return result == 0 ? volume : -1;
}

// The value is handed on unchecked; keeping it in range is the caller's task.
bool AgoraAudioDeviceList::SetVolume(int volume) {
  if (!manager_) return false;
  return (kind_ == Kind::kPlayback ? manager_->setPlaybackDeviceVolume(volume)
                                   : manager_->setRecordingDeviceVolume(volume)) == 0;
}
