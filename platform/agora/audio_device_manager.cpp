/*
 * Turns device calls into requests to the engine's media core, and its answers into SDK result
 * codes. Each public call only picks the output or input side and hands over to a shared helper
 * that checks arguments, asks the media core and converts the result. Device ids cross the
 * interface as fixed-size C buffers, and volumes are rescaled between 0..255 and percent.
 */
#include "platform/agora/audio_device_manager.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/agora/rtc_engine.h"

namespace agora_sdk {

using namespace agora::rtc;

namespace {

// Cuts text to 511 bytes to leave room for the NUL; the cut counts bytes, so it can fall inside a
// UTF-8 character.
void CopyId(char* out, const std::string& text) {
  const std::size_t length = std::min(MAX_DEVICE_ID_LENGTH - 1, text.size());
  std::memcpy(out, text.data(), length);
  out[length] = '\0';
}

// The bounded length keeps the read inside the caller's array even when it holds no NUL. Null
// becomes an empty string, which SetDevice refuses.
std::string IdText(const char* id) {
  return id ? std::string(id, strnlen(id, MAX_DEVICE_ID_LENGTH)) : std::string();
}

}  // namespace

int AudioDeviceCollection::getCount() { return static_cast<int>(devices_.size()); }

int AudioDeviceCollection::getDevice(int index, char deviceName[MAX_DEVICE_ID_LENGTH],
                                     char deviceId[MAX_DEVICE_ID_LENGTH]) {
  if (index < 0 || index >= getCount() || !deviceName || !deviceId) return -ERR_INVALID_ARGUMENT;
  CopyId(deviceName, devices_[index].name);
  CopyId(deviceId, devices_[index].id);
  return ERR_OK;
}

void AudioDeviceCollection::release() { delete this; }

IAudioDeviceCollection* AudioDeviceManager::enumeratePlaybackDevices() {
  return new AudioDeviceCollection(engine_.media().Devices(media::DeviceKind::kOutput));
}

IAudioDeviceCollection* AudioDeviceManager::enumerateRecordingDevices() {
  return new AudioDeviceCollection(engine_.media().Devices(media::DeviceKind::kInput));
}

int AudioDeviceManager::GetDevice(media::DeviceKind kind, char* id) {
  if (!id) return -ERR_INVALID_ARGUMENT;
  media::MediaEngine& media = engine_.media();
  if (!media.HasSoundServer()) return -ERR_NOT_READY;
  // Nothing is selected until a set call succeeds, so the server's default stands in.
  std::string current = media.SelectedDevice(kind);
  if (current.empty()) current = media.DefaultDevice(kind);
  CopyId(id, current);
  return ERR_OK;
}

int AudioDeviceManager::SetDevice(media::DeviceKind kind, const char* id) {
  const std::string text = IdText(id);
  if (text.empty()) return -ERR_INVALID_ARGUMENT;
  // Checked after the argument, so a null or empty id is an invalid argument even with the debug
  // hook on.
  if (engine_.faults().config().device_refused) {
    engine_.Log("set device " + text + " refused (debug fault device_refused)");
    return -ERR_REFUSED;
  }
  if (!engine_.media().SelectDevice(kind, text)) return -ERR_INVALID_ARGUMENT;
  engine_.Log("device set: " + text);
  return ERR_OK;
}

// Adding 50 before dividing by 100 rounds to nearest: 50 percent gives (12750 + 50) / 100 = 128.
// The clamp keeps a level above nominal from exceeding 255.
int AudioDeviceManager::GetVolume(media::DeviceKind kind, int* volume) {
  if (!volume) return -ERR_INVALID_ARGUMENT;
  const std::optional<int> percent = engine_.media().DeviceVolume(kind, engine_.media().SelectedDevice(kind));
  if (!percent) return -ERR_NOT_READY;
  *volume = (std::clamp(*percent, 0, 100) * kMaxDeviceVolume + 50) / 100;
  return ERR_OK;
}

int AudioDeviceManager::SetVolume(media::DeviceKind kind, int volume) {
  if (volume < 0 || volume > kMaxDeviceVolume) return -ERR_INVALID_ARGUMENT;
  // Rounds to nearest, so a value from GetVolume finds its percent again: 128 gives (12800 + 127)
  // / 255 = 50. The other way loses detail, as 256 steps share 101 percents: 100 is stored as 39
  // and reads back as 99.
  const int percent = (volume * 100 + kMaxDeviceVolume / 2) / kMaxDeviceVolume;
  return engine_.media().SetDeviceVolume(kind, engine_.media().SelectedDevice(kind), percent) ? ERR_OK
                                                                                               : -ERR_NOT_READY;
}

int AudioDeviceManager::getPlaybackDevice(char deviceId[MAX_DEVICE_ID_LENGTH]) {
  return GetDevice(media::DeviceKind::kOutput, deviceId);
}
int AudioDeviceManager::getRecordingDevice(char deviceId[MAX_DEVICE_ID_LENGTH]) {
  return GetDevice(media::DeviceKind::kInput, deviceId);
}
int AudioDeviceManager::setPlaybackDevice(const char deviceId[MAX_DEVICE_ID_LENGTH]) {
  return SetDevice(media::DeviceKind::kOutput, deviceId);
}
int AudioDeviceManager::setRecordingDevice(const char deviceId[MAX_DEVICE_ID_LENGTH]) {
  return SetDevice(media::DeviceKind::kInput, deviceId);
}
int AudioDeviceManager::getPlaybackDeviceVolume(int* volume) { return GetVolume(media::DeviceKind::kOutput, volume); }
int AudioDeviceManager::setPlaybackDeviceVolume(int volume) { return SetVolume(media::DeviceKind::kOutput, volume); }
int AudioDeviceManager::getRecordingDeviceVolume(int* volume) { return GetVolume(media::DeviceKind::kInput, volume); }
int AudioDeviceManager::setRecordingDeviceVolume(int volume) { return SetVolume(media::DeviceKind::kInput, volume); }
void AudioDeviceManager::release() { delete this; }

}  // namespace agora_sdk
