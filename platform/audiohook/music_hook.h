// The kit's work on the sound server, on a thread of its own (a PulseAudio threaded loop):
// a sink that takes the player's playback streams (now and as they appear), a loopback from
// its monitor to the user's output so that he still hears the player, and the sink's sound into
// the ring the SDK reads: through a pipe the SDK's reads take from (the loop sleeps until the
// server has news of streams), or, on a server without pipe sinks, a record stream of its
// monitor. Everything it set up is undone by Stop, and by its destructor.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/audiohook/music_pipe.h"
#include "platform/audiohook/music_ring.h"
#include "platform/audiohook/music_source.h"
#include "platform/audiohook/player_match.h"

struct pa_context;
struct pa_operation;
struct pa_sink_input_info;
struct pa_stream;

namespace media {
class PulseLoop;
class SoundServer;
}  // namespace media

namespace audiohook {

class MusicHook {
 public:
  explicit MusicHook(MusicRing& ring) : ring_(ring) {}
  ~MusicHook();
  MusicHook(const MusicHook&) = delete;
  MusicHook& operator=(const MusicHook&) = delete;

  // The player's streams routed (or the fixed source chosen); false leaves nothing set up.
  bool Start(const std::string& player_path, const MusicSource& source);
  // The routed sound (or the source) flows into the ring.
  bool StartRecord();
  void StopRecord();
  // The player's streams back where they were, the modules unloaded, the server let go.
  void Stop();

  // The server's name of the kit's sink (empty while not routing).
  const std::string& sink_name() const { return sink_name_; }

 private:
  bool Connect();
  bool LoadModules();
  void UnloadModules();
  bool StartPlayerIfIdle(const std::string& player_path);
  void OnSinkInput(const pa_sink_input_info* info);
  static void OnEvent(pa_context* context, int type, uint32_t index, void* userdata);
  void ReadStream();
  // With the loop lock held: runs an operation to its end within a bound.
  bool Await(pa_operation* operation);

  MusicRing& ring_;
  MusicSource source_;
  std::unique_ptr<media::PulseLoop> loop_;
  std::unique_ptr<media::SoundServer> server_;
  std::optional<PlayerMatch> match_;
  std::string sink_name_;
  uint32_t sink_index_ = UINT32_MAX;
  uint32_t sink_module_ = UINT32_MAX;
  uint32_t loopback_module_ = UINT32_MAX;
  // Moved streams and the sink each came from (loop lock).
  std::map<uint32_t, uint32_t> moved_;
  std::optional<MusicPipe> pipe_;  // while the sink is a pipe sink
  pa_stream* record_ = nullptr;
  bool started_ = false;
};

}  // namespace audiohook
