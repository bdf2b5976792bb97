// The connection to the sound server (PulseAudio, or PipeWire's PulseAudio service) through
// libpulse: device lists, defaults and volumes. Never spawns a server. Every call is made
// with the loop's lock held; the ones that wait for an answer (the queries and volume
// changes) must be made off the loop's thread and give up after a bound.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <pulse/operation.h>
#include <pulse/volume.h>

#include "platform/media/pulse_loop.h"

struct pa_context;

namespace media {

enum class DeviceKind { kInput, kOutput };

struct AudioDevice {
  std::string id;    // the server's device name
  std::string name;  // its description, UTF-8

  bool operator==(const AudioDevice&) const = default;
};

class SoundServer {
 public:
  // Null with *error set when no server answers. `on_lost` runs on the loop's thread when
  // an established connection fails.
  static std::unique_ptr<SoundServer> Connect(PulseLoop& loop, std::function<void()> on_lost,
                                              std::string* error);
  ~SoundServer();
  SoundServer(const SoundServer&) = delete;
  SoundServer& operator=(const SoundServer&) = delete;

  bool ready() const;
  pa_context* context() const { return context_; }

  // Inputs leave out the monitors of outputs.
  std::vector<AudioDevice> Devices(DeviceKind kind);
  std::string DefaultDevice(DeviceKind kind);
  // Volume of a device in percent of its nominal level (an empty id: the default device).
  std::optional<int> Volume(DeviceKind kind, const std::string& id);
  bool SetVolume(DeviceKind kind, const std::string& id, int percent);
  // The monitor of an output (what it plays, as an input); an empty id: the default output.
  std::string MonitorOf(const std::string& output_id);

 private:
  SoundServer(PulseLoop& loop, pa_context* context) : loop_(loop), context_(context) {}
  // Runs an operation to its end; false when it failed, was cancelled or took too long.
  bool Await(pa_operation* operation);
  static void OnState(pa_context* context, void* userdata);
  std::optional<pa_cvolume> DeviceVolume(DeviceKind kind, const std::string& name);

  PulseLoop& loop_;
  pa_context* context_;
  std::function<void()> on_lost_;
  bool was_ready_ = false;
};

}  // namespace media
