/*
 * Connects a capture callback and a fill callback to the configured ends, either through sound
 * server streams or through a timer. Impl holds all the state and does the work on the assumption
 * that the loop's lock is held; the public methods take the lock and forward to it. For each
 * direction an open device stream drives the callback, and without one Tick does. Create runs
 * Start before anyone gets the object, and the destructor runs Stop.
 */
#include "platform/media/sound_ends.h"

#include <array>
#include <iostream>

#include "platform/media/device_streams.h"
#include "platform/media/frame_source.h"
#include "platform/media/frame_timer.h"
#include "platform/media/media_constants.h"
#include "platform/media/pulse_loop.h"
#include "platform/media/wav_file.h"

namespace media {

struct SoundEnds::Impl {
  Impl(EndConfig end_config, Log log_line) : ends(std::move(end_config)), log(std::move(log_line)) {
    if (!log) log = [](const std::string& line) { std::cerr << "talvo-media: " << line << '\n'; };
  }

  bool Start() {
    loop = PulseLoop::Start();
    if (!loop) return false;
    // Held to the end of Start, except while Connect waits. The first tick and any loss of the
    // server are thus handled only after the members below are set.
    PulseLoop::Locked lock(*loop);
    const bool device_in = ends.input.kind == InputEnd::Kind::kDevice;
    const bool device_out = ends.output.kind == OutputEnd::Kind::kDevice;
    std::string error;
    // A missing server is not a failure: `server` stays null and both device flags come out false.
    server = SoundServer::Connect(*loop, [this] { OnServerLost(); }, &error);
    if (!server && (device_in || device_out)) log(error + "; input silence, output null");
    input_from_device = device_in && server;
    output_to_device = device_out && server;
    source = input_from_device ? std::make_unique<SilenceSource>() : MakeFrameSource(ends.input, log);
    timer = FrameTimer::Start(*loop, [this] { Tick(); });
    return timer != nullptr;
  }

  void Stop() {
    if (!loop) return;
    {
      PulseLoop::Locked lock(*loop);
      // Timer and streams go before the server whose connection the streams were opened on, all
      // under the lock because the loop's thread is still running.
      timer.reset();
      capture_stream.reset();
      playback_stream.reset();
      server.reset();
    }
    // Outside the block above, since stopping the loop joins its thread, which would deadlock if
    // the lock were still held.
    loop.reset();
  }

  void OnServerLost() {
    if (!input_from_device && !output_to_device) return;
    log("sound server lost; input silence, output null");
    // Only the streams are closed, not `server`: this runs inside the server's own state callback,
    // which would return into a destroyed object. The user's callbacks stay set, so Tick takes
    // over calling them and a capture or playback keeps its pace.
    capture_stream.reset();
    playback_stream.reset();
    input_from_device = output_to_device = false;
    source = std::make_unique<SilenceSource>();
  }

  // The paced ends: one frame each 20 ms while capturing or playing.
  void Tick() {
    // The timer runs all the time, so a direction is served here only if it has a callback and no
    // device stream; otherwise frames would be delivered twice.
    if (on_capture && !capture_stream) {
      std::array<std::int16_t, kFrameSamples * kCaptureChannels> frame;
      source->Read(frame);
      on_capture(frame);
    }
    if (fill && !playback_stream) {
      // Zeroed first, so samples that `fill` leaves untouched are silence.
      std::array<std::int16_t, kFrameSamples> frame{};
      fill(frame);
      // For an output that is not a file the frame is simply discarded, yet `fill` has still been
      // called on time.
      WriteOutputFile(frame);
    }
  }

  void WriteOutputFile(std::span<const std::int16_t> frame) {
    if (ends.output.kind != OutputEnd::Kind::kFile) return;
    // The writer outlives a single playback: a second StartPlayback goes on writing to the same
    // file. After a failure output_failed stays set, so the file is not tried again and the log
    // gets one line instead of fifty a second.
    if (!output_file && !output_failed) {
      std::string error;
      output_file = WavWriter::Create(ends.output.path, 1, &error);
      if (!output_file) {
        log(error + "; the output is null");
        output_failed = true;
      }
    }
    if (output_file && !output_file->Write(frame)) {
      log("WAV output " + ends.output.path + " cannot be written; the output is null");
      output_file.reset();
      output_failed = true;
    }
  }

  // Expects the lock to be held. The timer-driven source is made once in Start and is not
  // restarted here, so a new capture reads on from the same source object.
  bool StartCapture(const std::string& device, CaptureCallback callback) {
    StopCapture();
    if (input_from_device) {
      std::string error;
      capture_stream = CaptureStream::Open(
          *server, device, [this](std::span<std::int16_t> frame) { on_capture(frame); }, &error);
      // StopCapture has already cleared the old callback, so after a refusal nothing is captured
      // and Tick stays quiet too.
      if (!capture_stream) {
        log(error);
        return false;
      }
    }
    on_capture = std::move(callback);
    return true;
  }

  void StopCapture() {
    // The stream goes first because its lambda calls on_capture, and calling an empty
    // std::function throws.
    capture_stream.reset();
    on_capture = nullptr;
  }

  // Works like StartCapture: the old playback ends first, and if the device refuses, `fill` stays
  // empty and no playback is under way.
  bool StartPlayback(const std::string& device, FillCallback callback) {
    StopPlayback();
    if (output_to_device) {
      std::string error;
      playback_stream = PlaybackStream::Open(
          *server, device, [this](std::span<std::int16_t> frame, std::int64_t) { fill(frame); }, &error);
      if (!playback_stream) {
        log(error);
        return false;
      }
    }
    fill = std::move(callback);
    return true;
  }

  void StopPlayback() {
    // Same order as in StopCapture: the stream's lambda calls `fill`.
    playback_stream.reset();
    fill = nullptr;
  }

  EndConfig ends;
  Log log;
  std::unique_ptr<PulseLoop> loop;
  std::unique_ptr<SoundServer> server;
  bool input_from_device = false;
  bool output_to_device = false;
  std::unique_ptr<FrameSource> source;
  std::unique_ptr<FrameTimer> timer;
  std::unique_ptr<WavWriter> output_file;  // made with the first frame played
  bool output_failed = false;
  std::unique_ptr<CaptureStream> capture_stream;
  std::unique_ptr<PlaybackStream> playback_stream;
  CaptureCallback on_capture;
  FillCallback fill;
};

std::unique_ptr<SoundEnds> SoundEnds::Create(EndConfig ends, Log log) {
  auto impl = std::make_unique<Impl>(std::move(ends), std::move(log));
  if (!impl->Start()) {
    // Impl has no destructor of its own, so Stop must be called here as well; plain member
    // destruction would take down the server without the lock.
    impl->Stop();
    return nullptr;
  }
  return std::unique_ptr<SoundEnds>(new SoundEnds(std::move(impl)));
}

SoundEnds::SoundEnds(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

SoundEnds::~SoundEnds() { impl_->Stop(); }

bool SoundEnds::StartCapture(const std::string& device, CaptureCallback on_frame) {
  PulseLoop::Locked lock(*impl_->loop);
  return impl_->StartCapture(device, std::move(on_frame));
}

void SoundEnds::StopCapture() {
  // Callbacks run with this lock held, so getting it means that none is in progress, and once it
  // is released the cleared callback cannot run again. A callback calling in here would be locking
  // on the loop's own thread, which libpulse does not allow.
  PulseLoop::Locked lock(*impl_->loop);
  impl_->StopCapture();
}

bool SoundEnds::StartPlayback(const std::string& device, FillCallback fill) {
  PulseLoop::Locked lock(*impl_->loop);
  return impl_->StartPlayback(device, std::move(fill));
}

void SoundEnds::StopPlayback() {
  PulseLoop::Locked lock(*impl_->loop);
  impl_->StopPlayback();
}

std::vector<AudioDevice> SoundEnds::Devices(DeviceKind kind) const {
  // The query gives the lock up while it waits for the server, so ticks and device streams go on
  // meanwhile.
  PulseLoop::Locked lock(*impl_->loop);
  return impl_->server ? impl_->server->Devices(kind) : std::vector<AudioDevice>{};
}

}  // namespace media
