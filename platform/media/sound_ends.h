// The configured ends (end_config.h) on their own, without a relay session: what the input
// end captures and what is played into the output end, for recording and playing clips on
// this machine. Device ends use the sound server's streams; the others (a tone, a WAV file,
// silence; a WAV file, nothing) are paced in real time by a 20 ms timer.
//
// Threads: any thread may call; the callbacks run on the ends' loop thread and must not call
// back in. After StopCapture or StopPlayback returns, its callback runs no more.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/media/end_config.h"
#include "platform/media/sound_server.h"

namespace media {

class SoundEnds {
 public:
  using Log = std::function<void(const std::string&)>;
  // One 20 ms frame of kCaptureChannels interleaved channels.
  using CaptureCallback = std::function<void(std::span<const std::int16_t> stereo_frame)>;
  // Fills one 20 ms mono frame.
  using FillCallback = std::function<void(std::span<std::int16_t> mono_frame)>;

  // "device" ends without a sound server become silence and no output, said once in the log.
  // Null only when the loop cannot start.
  static std::unique_ptr<SoundEnds> Create(EndConfig ends, Log log);
  ~SoundEnds();
  SoundEnds(const SoundEnds&) = delete;
  SoundEnds& operator=(const SoundEnds&) = delete;

  // Replaces a capture or playback under way. `device` names the sound server's device for a
  // device end (empty: its default) and is ignored by the other ends. False when the device
  // refuses (logged).
  bool StartCapture(const std::string& device, CaptureCallback on_frame);
  void StopCapture();
  bool StartPlayback(const std::string& device, FillCallback fill);
  void StopPlayback();

  // Empty without a sound server.
  std::vector<AudioDevice> Devices(DeviceKind kind) const;

 private:
  struct Impl;
  explicit SoundEnds(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace media
