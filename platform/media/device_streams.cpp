/*
 * Opens PulseAudio record and playback streams and exchanges fixed 20 ms frames with the callbacks
 * given to Open. Captured fragments of any size collect in pending_ until whole frames can be
 * handed on; playback is driven by the server's write requests, each frame being filled along with
 * its estimated play time. The PulseAudio callbacks hold a raw pointer to the owning object, so
 * both destructors go through Release, which detaches them before the object is gone.
 */
#include "platform/media/device_streams.h"

#include <pulse/error.h>
#include <pulse/stream.h>

#include <cstring>

#include "platform/media/media_constants.h"
#include "platform/media/sound_server.h"
#include "platform/media/trace_writer.h"

namespace media {

namespace {

constexpr std::uint32_t kCaptureFrameBytes = kFrameSamples * kCaptureChannels * 2;
constexpr std::uint32_t kPlayFrameBytes = kFrameSamples * 2;
// In a pa_buffer_attr, all bits set leaves the choice of that value to the server.
constexpr std::uint32_t kDefault = static_cast<std::uint32_t>(-1);
// The two timing flags keep a latency estimate current and interpolated between server updates,
// which OnWrite relies on; the first makes the requested sizes govern the overall latency.
constexpr pa_stream_flags_t kFlags = static_cast<pa_stream_flags_t>(
    PA_STREAM_ADJUST_LATENCY | PA_STREAM_AUTO_TIMING_UPDATE | PA_STREAM_INTERPOLATE_TIMING);

// Returns null with *error set on failure. The null channel map means the default layout for the
// channel count.
pa_stream* NewStream(SoundServer& server, const char* name, std::uint8_t channels, std::string* error) {
  const pa_sample_spec format{PA_SAMPLE_S16LE, static_cast<std::uint32_t>(kSampleRate), channels};
  pa_stream* stream = pa_stream_new(server.context(), name, &format, nullptr);
  if (!stream) *error = std::string("stream refused: ") + pa_strerror(pa_context_errno(server.context()));
  return stream;
}

// Once the server has answered a stream closed while it was being made: a ready one is
// disconnected then, and the last reference goes either way.
void DisconnectWhenMade(pa_stream* stream, void*) {
  // The stream may end up ready, failed or terminated; only a ready one has anything to
  // disconnect.
  const pa_stream_state_t state = pa_stream_get_state(stream);
  if (state == PA_STREAM_CREATING) return;
  // Cleared first, because disconnecting changes the state and would call this function again,
  // dropping the reference twice.
  pa_stream_set_state_callback(stream, nullptr, nullptr);
  if (state == PA_STREAM_READY) pa_stream_disconnect(stream);
  pa_stream_unref(stream);
}

// Gives up the owner's reference. It accepts null, since an object whose stream was never created
// is destroyed through here as well.
void Release(pa_stream* stream) {
  if (!stream) return;
  pa_stream_set_read_callback(stream, nullptr, nullptr);
  pa_stream_set_write_callback(stream, nullptr, nullptr);
  // A stream the server has not confirmed yet cannot be disconnected; unreferenced now, it
  // would stay open on the server (a microphone left on) for as long as the connection lasts.
  if (pa_stream_get_state(stream) == PA_STREAM_CREATING) {
    // The reference passes to the callback. No user data is given, as the owning object no longer
    // exists when it runs.
    pa_stream_set_state_callback(stream, &DisconnectWhenMade, nullptr);
    return;
  }
  pa_stream_disconnect(stream);
  pa_stream_unref(stream);
}

}  // namespace

std::unique_ptr<CaptureStream> CaptureStream::Open(SoundServer& server, const std::string& device,
                                                   FrameCallback on_frame, std::string* error) {
  // From here on, an early return destroys the object, and its destructor releases whatever stream
  // was made.
  std::unique_ptr<CaptureStream> capture(new CaptureStream(std::move(on_frame)));
  capture->stream_ = NewStream(server, "Talvo capture", kCaptureChannels, error);
  if (!capture->stream_) return nullptr;
  // The object is on the heap, so this pointer stays valid when the unique_ptr is moved to the
  // caller.
  pa_stream_set_read_callback(capture->stream_, &CaptureStream::OnRead, capture.get());
  const pa_buffer_attr attr{kDefault, kDefault, kDefault, kDefault, kCaptureFrameBytes};
  // Success means only that the request was sent: the stream is still being created when Open
  // returns, and the server may yet refuse it.
  if (pa_stream_connect_record(capture->stream_, device.empty() ? nullptr : device.c_str(), &attr, kFlags) < 0) {
    *error = std::string("capture refused: ") + pa_strerror(pa_context_errno(server.context()));
    return nullptr;
  }
  return capture;
}

CaptureStream::~CaptureStream() { Release(stream_); }

void CaptureStream::OnRead(pa_stream* stream, size_t, void* userdata) {
  auto* self = static_cast<CaptureStream*>(userdata);
  const void* data = nullptr;
  size_t bytes = 0;
  while (pa_stream_readable_size(stream) > 0 && pa_stream_peek(stream, &data, &bytes) == 0 && bytes > 0) {
    if (data) {  // null data is a hole: nothing was captured there
      const auto* samples = static_cast<const std::int16_t*>(data);
      self->pending_.insert(self->pending_.end(), samples, samples + bytes / 2);
    }
    // Needed after a hole too, or the next peek would return the same fragment. An empty buffer
    // ends the loop before this, since there is nothing to drop.
    pa_stream_drop(stream);
  }
  const std::size_t frame = kCaptureFrameBytes / 2;
  std::size_t used = 0;
  // Fragments need not match frames: with 5000 samples waiting and 1920 to a frame, two frames go
  // out and 1160 samples stay. on_frame_ gets the buffer itself and must not destroy this stream,
  // which is still used afterwards.
  while (self->pending_.size() - used >= frame) {
    self->on_frame_(std::span<std::int16_t>(self->pending_.data() + used, frame));
    used += frame;
  }
  self->pending_.erase(self->pending_.begin(), self->pending_.begin() + used);
}

std::unique_ptr<PlaybackStream> PlaybackStream::Open(SoundServer& server, const std::string& device,
                                                     FillCallback fill, std::string* error) {
  std::unique_ptr<PlaybackStream> playback(new PlaybackStream(std::move(fill)));
  playback->stream_ = NewStream(server, "Talvo playback", 1, error);
  if (!playback->stream_) return nullptr;
  pa_stream_set_write_callback(playback->stream_, &PlaybackStream::OnWrite, playback.get());
  // Two frames in the server's buffer: one playing, one ready.
  const pa_buffer_attr attr{kDefault, 2 * kPlayFrameBytes, kDefault, kPlayFrameBytes, kDefault};
  // The last two arguments leave the volume to the server and tie the stream to no other for
  // synchronization.
  if (pa_stream_connect_playback(playback->stream_, device.empty() ? nullptr : device.c_str(), &attr, kFlags,
                                 nullptr, nullptr) < 0) {
    *error = std::string("playback refused: ") + pa_strerror(pa_context_errno(server.context()));
    return nullptr;
  }
  return playback;
}

PlaybackStream::~PlaybackStream() { Release(stream_); }

void PlaybackStream::OnWrite(pa_stream* stream, size_t bytes, void* userdata) {
  auto* self = static_cast<PlaybackStream*>(userdata);
  pa_usec_t latency = 0;
  int negative = 0;
  // A sample written now is heard once the audio ahead of it has played, hence now plus latency.
  // Until the server has supplied timing data, the current time stands in.
  std::int64_t play_at = MonotonicMicros();
  if (pa_stream_get_latency(stream, &latency, &negative) == 0 && !negative) {
    play_at += static_cast<std::int64_t>(latency);
  }
  std::int16_t frame[kFrameSamples];
  // Only whole frames are written, so a request that is not a multiple of the frame size is
  // rounded up.
  for (size_t written = 0; written < bytes; written += kPlayFrameBytes) {
    self->fill_(std::span<std::int16_t>(frame, kFrameSamples), play_at);
    // With no free callback PulseAudio copies the data, so the same array can be refilled for the
    // next frame.
    pa_stream_write(stream, frame, kPlayFrameBytes, nullptr, 0, PA_SEEK_RELATIVE);
    play_at += kFrameMs * 1000;
  }
}

}  // namespace media
