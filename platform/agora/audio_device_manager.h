// The engine's audio-device manager and its device lists, over the media engine's devices.
// Volumes here are 0..255 (the sound server's are percent of nominal, 0..100 shown).
#pragma once

#include <vector>

#include "platform/agora/agora_rtc_engine.h"
#include "platform/media/sound_server.h"

namespace agora_sdk {

// Declares the device manager and the lists it hands out. Both are heap objects that end
// themselves in release(), so they must not be used after it nor deleted by other means. A list
// owns its devices and no longer needs the manager or engine, while the manager works through the
// engine on each call.
class RtcEngine;

class AudioDeviceCollection final : public agora::rtc::IAudioDeviceCollection {
 public:
  explicit AudioDeviceCollection(std::vector<media::AudioDevice> devices) : devices_(std::move(devices)) {}
  int getCount() override;
  int getDevice(int index, char deviceName[agora::rtc::MAX_DEVICE_ID_LENGTH],
                char deviceId[agora::rtc::MAX_DEVICE_ID_LENGTH]) override;
  void release() override;

 private:
  // A snapshot from the time of the enumeration: indexes stay valid for the list's life, but
  // devices plugged in later do not appear.
  std::vector<media::AudioDevice> devices_;
};

class AudioDeviceManager final : public agora::rtc::IAudioDeviceManager {
 public:
  explicit AudioDeviceManager(RtcEngine& engine) : engine_(engine) {}

  agora::rtc::IAudioDeviceCollection* enumeratePlaybackDevices() override;
  agora::rtc::IAudioDeviceCollection* enumerateRecordingDevices() override;
  int getPlaybackDevice(char deviceId[agora::rtc::MAX_DEVICE_ID_LENGTH]) override;
  int getRecordingDevice(char deviceId[agora::rtc::MAX_DEVICE_ID_LENGTH]) override;
  int setPlaybackDevice(const char deviceId[agora::rtc::MAX_DEVICE_ID_LENGTH]) override;
  int setRecordingDevice(const char deviceId[agora::rtc::MAX_DEVICE_ID_LENGTH]) override;
  int getPlaybackDeviceVolume(int* volume) override;
  int setPlaybackDeviceVolume(int volume) override;
  int getRecordingDeviceVolume(int* volume) override;
  int setRecordingDeviceVolume(int volume) override;
  void release() override;

 private:
  int GetDevice(media::DeviceKind kind, char* id);
  int SetDevice(media::DeviceKind kind, const char* id);
  int GetVolume(media::DeviceKind kind, int* volume);
  int SetVolume(media::DeviceKind kind, int volume);

  // Not owned, and nothing here keeps it alive: the manager must not be called once the engine is
  // released.
  RtcEngine& engine_;
};

}  // namespace agora_sdk
