// The media core of the stand-in voice SDKs: one engine per SDK instance, neutral to either
// SDK's vocabulary. It captures the configured input (a device, a tone, a WAV file or
// silence), publishes one local stream through the service's relay, plays any number of
// remote streams (each with its own jitter buffer and volume) into the configured output, and
// measures levels. The control link that tells it the session, key, relay port and stream
// numbers belongs to the SDK layer.
//
// Threads: every call may come from any thread; the engine's own work runs on its loop's
// thread (PulseAudio's threaded main loop), which is also where the aux source is called.
// The calls that ask the sound server (devices and volumes) wait for its answer and must not
// be made from inside the aux source.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/media/aux_input.h"
#include "platform/media/end_config.h"
#include "platform/media/media_constants.h"
#include "platform/media/relay_link.h"
#include "platform/media/sound_server.h"

namespace media {

struct EngineOptions {
  EndConfig ends;
  // One line per event worth a log entry (a missing server, a bad file, a refused device).
  std::function<void(const std::string&)> log;
};

struct StreamLevel {
  std::uint32_t stream = 0;
  int level = 0;
};

struct EngineStats {
  std::uint64_t frames_captured = 0;   // 20 ms frames taken from the input end
  std::uint64_t frames_sent = 0;
  std::uint64_t frames_received = 0;   // good media packets from the relay
  std::uint64_t packets_dropped = 0;   // bad, foreign or replayed packets, unplayed streams
  std::uint64_t frames_played = 0;     // 20 ms frames given to the output end
  std::uint64_t keep_alives_sent = 0;
};

class MediaEngine {
 public:
  // The ends come from `options.ends`; "device" ends without a sound server fall back to
  // silence and no output, said once in the log. Null only when the loop cannot start.
  static std::unique_ptr<MediaEngine> Create(EngineOptions options);
  // Reads the ends from the environment or "service.conf" next to the program.
  static EndConfig ConfiguredEnds(const std::function<void(const std::string&)>& log);
  ~MediaEngine();
  MediaEngine(const MediaEngine&) = delete;
  MediaEngine& operator=(const MediaEngine&) = delete;

  // Session with the relay: a keep-alive goes out at once and every second. Opening again
  // replaces the session; closing stops publishing and every play.
  bool OpenSession(const SessionParams& params);
  void CloseSession();
  bool HasSession() const;

  // The one local stream: captured frames are sent under `stream` while a session is open,
  // the microphone is on and not muted (or an aux source gives sound).
  void StartPublishing(std::uint32_t stream, bool stereo);
  void StopPublishing();
  bool IsPublishing() const;
  void SetMicEnabled(bool enabled);
  void SetMicMuted(bool muted);

  // Remote streams; volumes in percent (100: as sent, up to 400).
  bool StartPlaying(std::uint32_t stream);
  void StopPlaying(std::uint32_t stream);
  bool SetPlayVolume(std::uint32_t stream, int percent);
  // Applies to every stream on top of its own volume.
  void SetMasterPlayVolume(int percent);
  std::vector<std::uint32_t> PlayingStreams() const;

  // Aux input mixed into what is sent; null switches it off. With local play-out on, the
  // aux is also heard locally.
  void SetAuxSource(AuxSource source);
  void SetAuxLocalPlayout(bool on);

  // Loopback capture: what the computer plays (the monitor of the output device; with a file
  // or null output, the engine's own play-out) is mixed into what is sent.
  void SetLoopbackCapture(bool on);

  // Level of what is sent (0 when nothing is), and of each stream played.
  int CaptureLevel(LevelScale scale) const;
  std::vector<StreamLevel> PlayLevels(LevelScale scale) const;

  // Sound devices; empty or false without a sound server.
  bool HasSoundServer() const;
  std::vector<AudioDevice> Devices(DeviceKind kind) const;
  std::string DefaultDevice(DeviceKind kind) const;
  // The device in use (empty: the server's default). False for an id the server does not list.
  bool SelectDevice(DeviceKind kind, const std::string& id);
  std::string SelectedDevice(DeviceKind kind) const;
  std::optional<int> DeviceVolume(DeviceKind kind, const std::string& id) const;
  bool SetDeviceVolume(DeviceKind kind, const std::string& id, int percent);

  EngineStats Stats() const;

 private:
  struct Impl;
  explicit MediaEngine(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace media
