// A recording stand-in of the Zego LiveRoom SDK, linked into the Zego engine's tests in place
// of the SDK library: every call is written down as one line ("EnableMic 1"), results come
// from the settings below, and the test plays the SDK's thread by calling the registered
// callbacks itself.
#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "platform/zego/zego_liveroom.h"

class FakeZegoSdk {
 public:
  static FakeZegoSdk& Get();

  // Back to the defaults, calls forgotten.
  void Reset();

  void Record(std::string call);
  std::vector<std::string> Calls() const;
  // The calls starting with `prefix`.
  std::vector<std::string> CallsOf(const std::string& prefix) const;
  int Count(const std::string& prefix) const { return static_cast<int>(CallsOf(prefix).size()); }

  // Results.
  bool login_result = true;
  bool enable_mic_result = true;
  std::function<bool(const std::string&)> start_playing_result = [](const std::string&) { return true; };
  bool stop_playing_result = true;
  float capture_level = 0.0f;
  int mic_volume = 42;
  // What GetDefaultAudioDeviceId writes: the bytes, copied in whole up to the buffer's size
  // (no terminator added), and the length reported.
  std::string default_input_id = "mic-default";
  std::string default_output_id = "speaker-default";
  bool fill_whole_buffer = false;

  // The sinks registered last.
  ZEGO::LIVEROOM::IRoomCallback* room = nullptr;
  ZEGO::LIVEROOM::ILivePublisherCallback* publisher = nullptr;
  ZEGO::LIVEROOM::ILivePlayerCallback* player = nullptr;
  ZEGO::AV::IZegoDeviceStateCallback* device = nullptr;

 private:
  mutable std::mutex lock_;
  std::vector<std::string> calls_;
};
