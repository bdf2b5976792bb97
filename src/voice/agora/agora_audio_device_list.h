// One of the Agora engine's device lists (playback or recording) with the device manager it
// came from; both released with the list. Ids and names come as UTF-8 from 512-byte buffers
// and go out as UTF-16; an id set goes back through a 128-byte buffer, and one that does not
// fit is refused rather than cut to another device's id.
#pragma once

#include <string>

#include "platform/agora/agora_rtc_engine.h"

class AgoraAudioDeviceList {
 public:
  enum class Kind { kPlayback, kRecording };

  explicit AgoraAudioDeviceList(Kind kind) : kind_(kind) {}
  ~AgoraAudioDeviceList() { Close(); }
  AgoraAudioDeviceList(const AgoraAudioDeviceList&) = delete;
  AgoraAudioDeviceList& operator=(const AgoraAudioDeviceList&) = delete;

  // Asks the engine for its manager and the manager for the list; false, keeping nothing, when
  // either is missing.
  bool Open(agora::rtc::IRtcEngine* engine);
  void Close();
  bool opened() const { return collection_ != nullptr; }

  int GetCount();
  bool GetDevice(int index, std::wstring* name, std::wstring* id);
  std::wstring GetCurrentDeviceId();
  bool SetDevice(const std::wstring& id);
  int GetVolume();  // -1 when unknown
  bool SetVolume(int volume);

  static constexpr std::size_t kSetIdBufferSize = 128;

 private:
  Kind kind_;
  agora::rtc::IAudioDeviceManager* manager_ = nullptr;
  agora::rtc::IAudioDeviceCollection* collection_ = nullptr;
};
