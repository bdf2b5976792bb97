/*
 * Runs a voice engine on one PulseAudio loop. Captured or generated frames get loopback and aux
 * sound mixed in, are encoded with Opus and go out over the relay link; arriving frames pass
 * through their stream's buffer into one mono mix. The public methods take the loop's lock and
 * hand over to Impl, which shares its state with callbacks on the loop's thread. The Update
 * methods compare the current flags with the open device streams and open or close them to match,
 * so they run again after such a flag changes.
 */
#include "platform/media/media_engine.h"

#include <pulse/mainloop-api.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <deque>
#include <iostream>
#include <map>

#include "platform/media/device_streams.h"
#include "platform/media/frame_source.h"
#include "platform/media/frame_timer.h"
#include "platform/media/level_meter.h"
#include "platform/media/opus_codec.h"
#include "platform/media/pcm.h"
#include "platform/media/pulse_loop.h"
#include "platform/media/remote_stream.h"
#include "platform/media/trace_writer.h"
#include "platform/media/wav_file.h"
#include "platform/os/folders.h"

namespace media {

namespace {

// The stream and master volumes multiply, so at this bound on both the gain is sixteenfold.
constexpr int kMaxVolumePercent = 400;
// Loopback frames wait at most this many for the capture that takes them; older ones go.
constexpr std::size_t kMaxLoopbackFrames = 5;

using CaptureFrame = std::array<std::int16_t, kFrameSamples * kCaptureChannels>;
using PlayFrame = std::array<std::int16_t, kFrameSamples>;

}  // namespace

// Holds the engine's state and does its work. Apart from Start, Stop and Lock, the methods take no
// lock themselves: they expect the caller to hold the loop's lock or to be a callback of the loop.
struct MediaEngine::Impl {
  explicit Impl(EngineOptions engine_options) : options(std::move(engine_options)) {
    if (!options.log) options.log = [](const std::string& line) { std::cerr << "talvo-media: " << line << '\n'; };
  }

  // Every public call holds the loop's lock while it works on the engine.
  PulseLoop::Locked Lock() const { return PulseLoop::Locked(*loop); }

  // --- set-up and tear-down (Start before any other call; Stop last) ---

  bool Start() {
    loop = PulseLoop::Start();
    if (!loop) return false;
    // Held to the end of Start, so that no tick runs before the sources and outputs it uses are
    // set.
    PulseLoop::Locked lock(*loop);
    const bool device_in = options.ends.input.kind == InputEnd::Kind::kDevice;
    const bool device_out = options.ends.output.kind == OutputEnd::Kind::kDevice;
    std::string error;
    server = SoundServer::Connect(*loop, [this] { OnServerLost(); }, &error);
    if (!server && (device_in || device_out)) {
      options.log(error + "; input silence, output null");
    }
    // From here on the flags tell what is in use, not what was configured: without a server a
    // device end counts as none.
    input_from_device = device_in && server;
    output_to_device = device_out && server;
    // A device input that is closed (not publishing, microphone off) gives silence.
    source = input_from_device ? std::make_unique<SilenceSource>() : MakeFrameSource(options.ends.input, options.log);
    if (options.ends.output.kind == OutputEnd::Kind::kFile) {
      output_file = WavWriter::Create(options.ends.output.path, 1, &error);
      // A missing file is no failure of Start; FillPlayFrame mixes as usual and skips the write.
      if (!output_file) options.log(error + "; the output is null");
    }
    if (!options.ends.trace_path.empty()) {
      trace = TraceWriter::Create(options.ends.trace_path, &error);
      if (!trace) options.log(error);
    }
    return StartTimer();
  }

  void Stop() {
    // Create also calls this after a failed Start, when there may be no loop at all.
    if (!loop) return;
    {
      // The streams and the link's event go before the server and the loop they were opened on.
      // The inner scope ends the lock before the loop it refers to is destroyed.
      PulseLoop::Locked lock(*loop);
      CloseSession();
      timer.reset();
      server.reset();
    }
    loop.reset();  // no callback runs after this
  }

  bool StartTimer() {
    timer = FrameTimer::Start(*loop, [this] { Tick(); });
    return timer != nullptr;
  }

  // Hands the device ends over to Tick: with no capture stream it reads `source`, which Start made
  // silent for a device input, and with output_to_device false it runs the play-out itself. When
  // neither end is a device there is nothing to change.
  void OnServerLost() {
    if (!input_from_device && !output_to_device) return;
    options.log("sound server lost; input silence, output null");
    capture_stream.reset();
    playback_stream.reset();
    loopback_stream.reset();
    input_from_device = output_to_device = false;
  }

  // --- the 20 ms tick: paced ends and keep-alives ---

  void Tick() {
    // Tests the open stream, not input_from_device: while the microphone is closed, aux and
    // loopback sound still need a frame every 20 ms to be mixed into.
    if (!capture_stream) {
      CaptureFrame frame;
      source->Read(frame);
      OnCaptureFrame(frame);
    }
    if (!output_to_device) {
      PlayFrame frame;
      FillPlayFrame(frame, MonotonicMicros());
    }
    // By the clock, not by ticks: a loop that fell behind skips the ticks it cannot catch up
    // (FrameTimer::kMaxCatchUpTicks), and a count of them would space keep-alives out.
    const auto now = std::chrono::steady_clock::now();
    if (link && now >= keep_alive_due) {
      SendKeepAlive();
      // Counting from the due time keeps the average interval at one second. Due at 10.00 and run
      // at 10.01, the next is due at 11.00; run as late as 12.50, that is already past, so it
      // becomes 13.50 instead of a burst.
      keep_alive_due += kKeepAliveInterval;
      if (keep_alive_due <= now) keep_alive_due = now + kKeepAliveInterval;
    }
  }

  void SendKeepAlive() {
    if (link->SendKeepAlive()) ++stats.keep_alives_sent;
  }

  // --- capture and sending ---

  bool MicLive() const { return mic_enabled && !mic_muted; }
  // Whether frames may go out at all. OnCaptureFrame still holds back a single frame when the
  // microphone is off and neither loopback nor aux added sound to it.
  bool Sending() const {
    return publishing && link && encoder && (MicLive() || aux_source || loopback_capture);
  }

  void QueueLoopback(std::span<const std::int16_t> stereo) {
    CaptureFrame frame{};
    // A short input leaves the rest of the frame zero, and a long one is cut at the frame's end.
    std::copy_n(stereo.begin(), std::min(stereo.size(), frame.size()), frame.begin());
    loopback_frames.push_back(frame);
    while (loopback_frames.size() > kMaxLoopbackFrames) loopback_frames.pop_front();
  }

  // Takes a stereo frame from the microphone or from Tick and changes it in place: mute, mix, then
  // meter, encode and send.
  void OnCaptureFrame(std::span<std::int16_t> frame) {
    const std::int64_t captured_at = MonotonicMicros();
    ++stats.frames_captured;
    // The clock counts unsent frames too, so a pause shows at its true length: if frame 1 has 960
    // and 50 frames go unsent, the next one has 52 * 960 = 49920. The cast lets the value wrap at
    // 32 bits.
    const auto timestamp = static_cast<std::uint32_t>(++capture_clock * kFrameSamples);
    // Silenced before the mixing, so a mute removes the voice but leaves loopback and aux sound in
    // the frame.
    if (!MicLive()) std::fill(frame.begin(), frame.end(), 0);
    bool mixed_sound = false;
    if (loopback_capture && !loopback_frames.empty()) {
      MixInto(frame, loopback_frames.front());
      loopback_frames.pop_front();
      mixed_sound = true;
    }
    if (aux_source) {
      CaptureFrame aux_frame;
      // Pull stands first so that it runs even when loopback has set the flag already. The other
      // way round, || would skip it and the next line would mix in an uninitialised frame.
      mixed_sound = aux.Pull(aux_source, aux_frame) || mixed_sound;
      MixInto(frame, aux_frame);
      if (aux_local_playout) {
        // Kept for the next FillPlayFrame. This comes before the sending check, so the aux is
        // heard locally even when nothing is being published.
        DownmixStereo(aux_frame, aux_local_frame);
        aux_local_ready = true;
      }
    }
    // A live microphone sends its quiet frames as well; only with it off does a frame without
    // mixed sound go unsent. The meter is fed silence here so that its level falls instead of
    // freezing at the last sound.
    if (!Sending() || (!MicLive() && !mixed_sound)) {
      capture_level.AddSilence(frame.size());
      encoder_paused = true;
      return;
    }
    // The listener's decoder has lost track of an encoder that skipped frames (a mute, a pause
    // of the aux): one still predicting from the sound before the pause would be heard too loud
    // for a while. Started afresh, its first frame stands on its own.
    if (encoder_paused) {
      encoder->Reset();
      encoder_paused = false;
    }
    capture_level.AddFrame(frame);
    std::vector<std::uint8_t> payload;
    if (encoder->channels() == 2) {
      payload = encoder->Encode(frame);
    } else {
      PlayFrame mono;
      DownmixStereo(frame, mono);
      payload = encoder->Encode(mono);
    }
    // Nothing was coded, so no sequence number is used up.
    if (payload.empty()) return;
    // The capture line goes out before the frame: whoever reads this trace after another
    // client's finds every frame that client has played already written here.
    if (trace) trace->Write(TraceWriter::Event::kCapture, captured_at, publish_stream, timestamp);
    // The number advances even when the send fails, so a refused frame leaves a gap in the
    // sequence.
    if (!link->SendFrame(publish_stream, sequence++, timestamp, payload)) return;
    ++stats.frames_sent;
  }

  // --- receiving and play-out ---

  void OnReadable() {
    // The counter gathers what Receive itself returns and the frames for streams that are not
    // being played. The right side of += is evaluated first since C++17, so the increments made
    // inside the callback are not overwritten.
    stats.packets_dropped += static_cast<std::uint64_t>(link->Receive([this](ReceivedFrame frame) {
      auto stream = streams.find(frame.stream);
      if (stream == streams.end()) {
        ++stats.packets_dropped;
        return;
      }
      ++stats.frames_received;
      if (trace) trace->Write(TraceWriter::Event::kArrive, MonotonicMicros(), frame.stream, frame.timestamp);
      stream->second->OnFrame(frame.timestamp, std::move(frame.payload), JitterBuffer::Clock::now());
    }));
  }

  // Builds one mono frame for the playback stream or for Tick. Each call advances all remote
  // streams by one frame, so a single caller at a time must drive it; `play_at_us` serves only the
  // trace.
  void FillPlayFrame(std::span<std::int16_t> out, std::int64_t play_at_us) {
    std::fill(out.begin(), out.end(), 0);
    const auto now = JitterBuffer::Clock::now();
    PlayFrame decoded;
    for (auto& [number, stream] : streams) {
      const RemoteStream::PlayedFrame played = stream->Next(now, decoded);
      if (!played.from_stream) continue;
      // A stream at 150 with the master at 50 is mixed at 1.5 * 0.5 = 0.75.
      MixInto(out, decoded, stream->volume() / 100.0 * master_volume / 100.0);
      if (trace && played.original) trace->Write(TraceWriter::Event::kPlay, play_at_us, number, played.timestamp);
    }
    // Clearing the flag plays each aux frame once at most; a newer one replaces a frame that has
    // not been played yet.
    if (aux_local_ready) {
      MixInto(out, aux_local_frame);
      aux_local_ready = false;
    }
    ++stats.frames_played;
    // Without a device, what the engine plays is all the computer plays.
    if (loopback_capture && !output_to_device) {
      CaptureFrame stereo;
      UpmixMono(out, stereo);
      QueueLoopback(stereo);
    }
    // The first failed write closes the file for good, so the message is logged once and play-out
    // goes on.
    if (output_file && !output_file->Write(out)) {
      options.log("WAV output " + options.ends.output.path + " cannot be written; the output is null");
      output_file.reset();
    }
  }

  // --- device streams ---

  // The microphone is open only while its sound may be sent.
  void UpdateCaptureStream() {
    // When this is false or the opening fails, Tick supplies the capture frames instead. A failed
    // opening is tried again at the next call.
    const bool wanted = input_from_device && publishing && link && MicLive();
    if (!wanted) {
      capture_stream.reset();
      return;
    }
    if (capture_stream) return;
    std::string error;
    capture_stream = CaptureStream::Open(
        *server, selected_input, [this](std::span<std::int16_t> frame) { OnCaptureFrame(frame); }, &error);
    if (!capture_stream) options.log(error);
  }

  void UpdateLoopbackStream() {
    // Only a device output needs a monitor stream; for the others FillPlayFrame queues its own
    // mix.
    const bool wanted = loopback_capture && output_to_device && publishing && link;
    if (!wanted) {
      loopback_stream.reset();
      return;
    }
    if (loopback_stream) return;
    const std::string monitor = server->MonitorOf(selected_output);
    // Stays as the message when the monitor's name is empty, since Open is not tried then.
    std::string error = "the output has no monitor";
    if (!monitor.empty()) {
      loopback_stream = CaptureStream::Open(
          *server, monitor, [this](std::span<std::int16_t> frame) { QueueLoopback(frame); }, &error);
    }
    if (!loopback_stream) options.log("loopback capture: " + error);
  }

  void UpdatePlaybackStream() {
    const bool wanted = output_to_device && link;
    if (!wanted) {
      playback_stream.reset();
      return;
    }
    // An open stream is kept as it is, so a change of device has to reset it before calling this.
    if (playback_stream) return;
    std::string error;
    playback_stream = PlaybackStream::Open(
        *server, selected_output,
        [this](std::span<std::int16_t> frame, std::int64_t play_at) { FillPlayFrame(frame, play_at); }, &error);
    if (!playback_stream) options.log(error);
  }

  // --- session, publishing, playing ---

  bool OpenSession(const SessionParams& params) {
    // This also stops publishing and forgets the playing streams, so both have to be started after
    // the session opens. If the new link fails, the old session is gone all the same.
    CloseSession();
    std::string error;
    link = RelayLink::Open(params, &error);
    if (!link) {
      options.log(error);
      return false;
    }
    link_event = loop->api()->io_new(
        loop->api(), link->fd(), PA_IO_EVENT_INPUT,
        [](pa_mainloop_api*, pa_io_event*, int, pa_io_event_flags_t, void* userdata) {
          static_cast<Impl*>(userdata)->OnReadable();
        },
        this);
    // The first keep-alive goes out at once; Tick sends the following ones.
    SendKeepAlive();
    keep_alive_due = std::chrono::steady_clock::now() + kKeepAliveInterval;
    UpdatePlaybackStream();
    return true;
  }

  // Publishing ends first, which closes the microphone and the monitor. The event is freed before
  // the link whose descriptor it watches, and the last update sees no link and closes the playback
  // device. Without a session this does no harm.
  void CloseSession() {
    StopPublishing();
    streams.clear();
    if (link_event) loop->api()->io_free(link_event);
    link_event = nullptr;
    link.reset();
    UpdatePlaybackStream();
  }

  void StartPublishing(std::uint32_t stream, bool stereo) {
    // This number is reserved for keep-alives and cannot carry sound.
    if (stream == media_protocol::kKeepAliveStream) return;
    encoder = OpusFrameEncoder::Create(stereo ? 2 : 1);
    if (!encoder) {
      options.log("no Opus encoder");
      return;
    }
    publishing = true;
    encoder_paused = false;
    publish_stream = stream;
    // The sequence starts over with each publication, while capture_clock runs on, so the
    // timestamps do not restart.
    sequence = 0;
    capture_level.Reset();
    UpdateCaptureStream();
    UpdateLoopbackStream();
  }

  void StopPublishing() {
    // Cleared before the updates below, which read it to decide that the capture and loopback
    // streams must close.
    publishing = false;
    encoder.reset();
    capture_level.Reset();
    aux.Reset();
    loopback_frames.clear();
    UpdateCaptureStream();
    UpdateLoopbackStream();
  }

  EngineOptions options;
  std::unique_ptr<PulseLoop> loop;
  std::unique_ptr<SoundServer> server;
  // True while the end is set to a device and the sound server has not been lost.
  bool input_from_device = false;
  bool output_to_device = false;
  // Read by Tick while no capture stream is open.
  std::unique_ptr<FrameSource> source;
  std::unique_ptr<WavWriter> output_file;
  std::unique_ptr<TraceWriter> trace;
  std::unique_ptr<FrameTimer> timer;
  std::chrono::steady_clock::time_point keep_alive_due;

  std::string selected_input;
  std::string selected_output;
  std::unique_ptr<CaptureStream> capture_stream;
  std::unique_ptr<CaptureStream> loopback_stream;  // the output's monitor
  std::unique_ptr<PlaybackStream> playback_stream;

  std::unique_ptr<RelayLink> link;
  pa_io_event* link_event = nullptr;

  bool publishing = false;
  std::uint32_t publish_stream = 0;
  std::unique_ptr<OpusFrameEncoder> encoder;
  std::uint32_t sequence = 0;
  bool mic_enabled = true;
  bool mic_muted = false;
  // Frames went unsent since the encoder last coded one.
  bool encoder_paused = false;
  // Capture frames since the engine started, sent or not.
  std::uint64_t capture_clock = 0;
  LevelMeter capture_level;

  AuxSource aux_source;
  AuxInput aux;
  bool aux_local_playout = false;
  // The aux sound in mono, waiting for play-out while aux_local_ready is set.
  PlayFrame aux_local_frame{};
  bool aux_local_ready = false;

  bool loopback_capture = false;
  std::deque<CaptureFrame> loopback_frames;

  std::map<std::uint32_t, std::unique_ptr<RemoteStream>> streams;
  int master_volume = 100;
  EngineStats stats;
};

std::unique_ptr<MediaEngine> MediaEngine::Create(EngineOptions options) {
  auto impl = std::make_unique<Impl>(std::move(options));
  if (!impl->Start()) {
    // Impl has no destructor of its own, so Stop is what takes down a half-made engine in order
    // and under the lock.
    impl->Stop();
    return nullptr;
  }
  return std::unique_ptr<MediaEngine>(new MediaEngine(std::move(impl)));
}

EndConfig MediaEngine::ConfiguredEnds(const std::function<void(const std::string&)>& log) {
  return LoadEndConfig(nos::GetProgramDir(), log);
}

MediaEngine::MediaEngine(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

MediaEngine::~MediaEngine() { impl_->Stop(); }

bool MediaEngine::OpenSession(const SessionParams& params) {
  const auto lock = impl_->Lock();
  return impl_->OpenSession(params);
}

void MediaEngine::CloseSession() {
  const auto lock = impl_->Lock();
  impl_->CloseSession();
}

bool MediaEngine::HasSession() const {
  const auto lock = impl_->Lock();
  return impl_->link != nullptr;
}

void MediaEngine::StartPublishing(std::uint32_t stream, bool stereo) {
  const auto lock = impl_->Lock();
  impl_->StartPublishing(stream, stereo);
}

void MediaEngine::StopPublishing() {
  const auto lock = impl_->Lock();
  impl_->StopPublishing();
}

bool MediaEngine::IsPublishing() const {
  const auto lock = impl_->Lock();
  return impl_->publishing;
}

// Enabled and muted are separate switches: the microphone is live only when enabled and not muted,
// and either one closes the device.
void MediaEngine::SetMicEnabled(bool enabled) {
  const auto lock = impl_->Lock();
  impl_->mic_enabled = enabled;
  impl_->UpdateCaptureStream();
}

void MediaEngine::SetMicMuted(bool muted) {
  const auto lock = impl_->Lock();
  impl_->mic_muted = muted;
  impl_->UpdateCaptureStream();
}

bool MediaEngine::StartPlaying(std::uint32_t stream) {
  const auto lock = impl_->Lock();
  if (stream == media_protocol::kKeepAliveStream) return false;
  // A stream already playing keeps its buffer and volume, and the call counts as a success.
  if (impl_->streams.count(stream)) return true;
  auto remote = RemoteStream::Create(stream);
  if (!remote) return false;
  impl_->streams[stream] = std::move(remote);
  return true;
}

void MediaEngine::StopPlaying(std::uint32_t stream) {
  const auto lock = impl_->Lock();
  impl_->streams.erase(stream);
}

bool MediaEngine::SetPlayVolume(std::uint32_t stream, int percent) {
  const auto lock = impl_->Lock();
  auto found = impl_->streams.find(stream);
  if (found == impl_->streams.end()) return false;
  // The volume belongs to the stream object, so it is lost when the stream stops playing or the
  // session closes.
  found->second->set_volume(std::clamp(percent, 0, kMaxVolumePercent));
  return true;
}

void MediaEngine::SetMasterPlayVolume(int percent) {
  const auto lock = impl_->Lock();
  impl_->master_volume = std::clamp(percent, 0, kMaxVolumePercent);
}

std::vector<std::uint32_t> MediaEngine::PlayingStreams() const {
  const auto lock = impl_->Lock();
  std::vector<std::uint32_t> numbers;
  for (const auto& [number, stream] : impl_->streams) numbers.push_back(number);
  return numbers;
}

void MediaEngine::SetAuxSource(AuxSource source) {
  const auto lock = impl_->Lock();
  // An empty function turns the aux off. The waiting local frame is dropped below so that the old
  // source is not heard after the change.
  impl_->aux_source = std::move(source);
  impl_->aux.Reset();
  impl_->aux_local_ready = false;
}

void MediaEngine::SetAuxLocalPlayout(bool on) {
  const auto lock = impl_->Lock();
  impl_->aux_local_playout = on;
  impl_->aux_local_ready = false;
}

void MediaEngine::SetLoopbackCapture(bool on) {
  const auto lock = impl_->Lock();
  impl_->loopback_capture = on;
  // Frames queued earlier would otherwise be sent as stale sound when loopback is turned on again.
  impl_->loopback_frames.clear();
  impl_->UpdateLoopbackStream();
}

int MediaEngine::CaptureLevel(LevelScale scale) const {
  const auto lock = impl_->Lock();
  // Reports 0 as soon as sending stops, though the meter's window may still hold sound.
  return impl_->Sending() ? impl_->capture_level.Level(scale) : 0;
}

std::vector<StreamLevel> MediaEngine::PlayLevels(LevelScale scale) const {
  const auto lock = impl_->Lock();
  std::vector<StreamLevel> levels;
  for (const auto& [number, stream] : impl_->streams) levels.push_back({number, stream->Level(scale)});
  return levels;
}

bool MediaEngine::HasSoundServer() const {
  const auto lock = impl_->Lock();
  return impl_->server && impl_->server->ready();
}

std::vector<AudioDevice> MediaEngine::Devices(DeviceKind kind) const {
  const auto lock = impl_->Lock();
  return impl_->server ? impl_->server->Devices(kind) : std::vector<AudioDevice>{};
}

std::string MediaEngine::DefaultDevice(DeviceKind kind) const {
  const auto lock = impl_->Lock();
  return impl_->server ? impl_->server->DefaultDevice(kind) : "";
}

// Stores the choice and reopens the streams that use it. An id not in the list is refused and
// changes nothing, while an empty one skips that check. True means the choice was stored; a stream
// that then fails to open is only logged.
bool MediaEngine::SelectDevice(DeviceKind kind, const std::string& id) {
  const auto lock = impl_->Lock();
  if (!impl_->server) return false;
  if (!id.empty()) {
    const auto devices = impl_->server->Devices(kind);
    if (std::none_of(devices.begin(), devices.end(), [&id](const AudioDevice& d) { return d.id == id; })) {
      return false;
    }
  }
  // A stream in use moves by being opened again on the new device.
  if (kind == DeviceKind::kInput) {
    impl_->selected_input = id;
    // Without the reset the update would find a stream open and leave it on the old device.
    impl_->capture_stream.reset();
    impl_->UpdateCaptureStream();
  } else {
    impl_->selected_output = id;
    impl_->playback_stream.reset();
    impl_->UpdatePlaybackStream();
    // The monitor belongs to the output, so loopback capture moves along with it.
    impl_->loopback_stream.reset();
    impl_->UpdateLoopbackStream();
  }
  return true;
}

std::string MediaEngine::SelectedDevice(DeviceKind kind) const {
  const auto lock = impl_->Lock();
  return kind == DeviceKind::kInput ? impl_->selected_input : impl_->selected_output;
}

std::optional<int> MediaEngine::DeviceVolume(DeviceKind kind, const std::string& id) const {
  const auto lock = impl_->Lock();
  return impl_->server ? impl_->server->Volume(kind, id) : std::nullopt;
}

bool MediaEngine::SetDeviceVolume(DeviceKind kind, const std::string& id, int percent) {
  const auto lock = impl_->Lock();
  return impl_->server && impl_->server->SetVolume(kind, id, percent);
}

EngineStats MediaEngine::Stats() const {
  const auto lock = impl_->Lock();
  // Copied before the lock is released, so the counters all belong to the same moment.
  return impl_->stats;
}

}  // namespace media
