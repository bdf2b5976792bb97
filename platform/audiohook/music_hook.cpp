/*
 * Brings a music player's sound from the PulseAudio server into the ring. Start connects, loads a
 * sink and a loopback, launches the player if it is not running, and moves its playback streams to
 * the sink, both those present and those that appear later. StartRecord, which needs a successful
 * Start, then feeds the ring from the sink's pipe or from a record stream; a tone or a WAV file
 * feeds it without any server. Stop undoes this in reverse. The server's callbacks run on the
 * loop's thread, so what they share with the callers is used under the loop lock.
 */
#include "platform/audiohook/music_hook.h"

#include <pulse/context.h>
#include <pulse/introspect.h>
#include <pulse/operation.h>
#include <pulse/proplist.h>
#include <pulse/stream.h>
#include <pulse/subscribe.h>
#include <unistd.h>

#include <limits.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <span>

#include "platform/media/frame_source.h"
#include "platform/media/pulse_loop.h"
#include "platform/media/sound_server.h"
#include "platform/media/wav_file.h"
#include "platform/os/process.h"

namespace audiohook {

namespace {

// Bounds each wait in Await, so a server that stops answering cannot hold the caller for good.
constexpr auto kOperationTimeout = std::chrono::seconds(5);
constexpr auto kStreamTimeout = std::chrono::seconds(5);
// The loopback's delay: the user hears his player this much later than before (the loopback is
// the server's work and costs the program nothing).
constexpr int kLoopbackLatencyMs = 90;
// What a record stream (a named monitor, or the null sink where the server has no pipe sink)
// hands over at a time: each fragment wakes the kit's loop, at the pace of the smallest latency
// any stream of the sink asks for.
constexpr uint32_t kFragmentBytes = kMusicRate * 30 / 1000 * kFrameBytes;  // 30 ms
// The leading blank parts this from the argument before it. The pipe carries bare samples without
// a header, so this format must agree with kMusicRate, kMusicChannels and kFrameBytes, by which
// the sound is read.
constexpr char kSinkFormat[] = " format=s16le rate=48000 channels=2 sink_properties=device.description=Talvo-music";

// Where the kit's pipe is made: the user's runtime folder, else /tmp.
std::string PipeBase() {
  // A variable that is set but empty counts as unset.
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  return runtime && *runtime ? runtime : "/tmp";
}

// The process id keeps two running programs apart, the counter two Starts in one program: process
// 4321 gets talvo_music_4321_1, then talvo_music_4321_2.
std::string NewSinkName() {
  static std::atomic<int> counter{0};
  return "talvo_music_" + std::to_string(::getpid()) + "_" + std::to_string(++counter);
}

// What the load callback fills in: the index stays invalid unless the server reports a loaded
// module.
struct LoadResult {
  media::PulseLoop* loop;
  uint32_t index = PA_INVALID_INDEX;
};

}  // namespace

MusicHook::~MusicHook() { Stop(); }

// Takes over the caller's reference to the operation and drops it. A null operation, meaning the
// request could not be made, counts as failure. The wait also ends when the connection is lost.
// True says that the server answered, not that it agreed, so callers that need a result check it
// themselves.
bool MusicHook::Await(pa_operation* operation) {
  if (!operation) return false;
  pa_operation_set_state_callback(
      operation, [](pa_operation*, void* loop) { static_cast<media::PulseLoop*>(loop)->Signal(); }, loop_.get());
  loop_->WaitUntil([&] { return pa_operation_get_state(operation) != PA_OPERATION_RUNNING || !server_->ready(); },
                   kOperationTimeout);
  const bool done = pa_operation_get_state(operation) == PA_OPERATION_DONE;
  // A cancelled operation no longer calls back, so a late answer cannot write into a result on the
  // stack of a caller that has returned.
  if (!done) pa_operation_cancel(operation);
  pa_operation_set_state_callback(operation, nullptr, nullptr);
  pa_operation_unref(operation);
  return done;
}

// The connection runs on the loop, so the loop comes first. After a failure here, Start calls
// Stop, which clears whatever was made.
bool MusicHook::Connect() {
  loop_ = media::PulseLoop::Start();
  if (!loop_) return false;
  media::PulseLoop::Locked lock(*loop_);
  std::string error;
  server_ = media::SoundServer::Connect(*loop_, {}, &error);
  return server_ != nullptr;
}

bool MusicHook::LoadModules() {
  pa_context* context = server_->context();
  // Asked before the kit's sink exists, so the loopback's target is the output the user had until
  // now.
  const std::string output = server_->DefaultDevice(media::DeviceKind::kOutput);
  sink_name_ = NewSinkName();
  // `result` may live on the stack because Await returns only once the operation has ended or been
  // cancelled.
  auto load = [&](const char* module, const std::string& args) {
    LoadResult result{loop_.get()};
    pa_operation* operation = pa_context_load_module(
        context, module, args.c_str(),
        [](pa_context*, uint32_t index, void* userdata) {
          auto* r = static_cast<LoadResult*>(userdata);
          r->index = index;
          r->loop->Signal();
        },
        &result);
    return Await(operation) ? result.index : PA_INVALID_INDEX;
  };
  // A pipe sink on the system clock (a full pipe drops sound, never stalls the player) hands
  // the sound to the SDK's reads without waking the kit. A server without one (an older one)
  // gets a null sink whose monitor the kit records.
  pipe_ = MusicPipe::Make(PipeBase());
  if (pipe_) {
    sink_module_ = load("module-pipe-sink", "sink_name=" + sink_name_ + " file=" + pipe_->path() +
                                                " use_system_clock_for_timing=yes" + kSinkFormat);
    // Dropping the pipe removes its files and selects the null sink below, the same way as when no
    // pipe could be made.
    if (sink_module_ == PA_INVALID_INDEX) pipe_.reset();
  }
  if (!pipe_) sink_module_ = load("module-null-sink", "sink_name=" + sink_name_ + kSinkFormat);
  if (sink_module_ == PA_INVALID_INDEX) return false;
  struct SinkQuery {
    media::PulseLoop* loop;
    uint32_t index = PA_INVALID_INDEX;
  } query{loop_.get()};
  // Loading gave the index of the module, but moving streams needs that of the sink, so it is
  // looked up by name. The callback also runs with a null `info` at the end of the answer, which
  // must not overwrite the index.
  Await(pa_context_get_sink_info_by_name(
      context, sink_name_.c_str(),
      [](pa_context*, const pa_sink_info* info, int, void* userdata) {
        auto* q = static_cast<SinkQuery*>(userdata);
        if (info) q->index = info->index;
        q->loop->Signal();
      },
      &query));
  sink_index_ = query.index;
  if (sink_index_ == PA_INVALID_INDEX) return false;
  // Without an output the user hears nothing anyway: no loopback, the capture still works.
  if (!output.empty() && output != sink_name_) {
    // source_dont_move ties the loopback to the kit's monitor, so it cannot be moved to record
    // some other source.
    loopback_module_ = load("module-loopback", "source=" + sink_name_ + ".monitor sink=" + output +
                                                   " latency_msec=" + std::to_string(kLoopbackLatencyMs) +
                                                   " source_dont_move=true sink_input_properties=media.name=Talvo-music-loopback");
    if (loopback_module_ == PA_INVALID_INDEX) return false;
  }
  return true;
}

// Needs the loop lock and a server. The loopback goes first because it reads from the sink's
// monitor.
void MusicHook::UnloadModules() {
  pa_context* context = server_->context();
  for (uint32_t* module : {&loopback_module_, &sink_module_}) {
    if (*module == PA_INVALID_INDEX) continue;
    Await(pa_context_unload_module(context, *module, nullptr, nullptr));
    *module = PA_INVALID_INDEX;
  }
  sink_index_ = PA_INVALID_INDEX;
  sink_name_.clear();
  pipe_.reset();  // after the sink let go of it
}

// False only when the player's file cannot be identified. A launch that fails does not fail the
// call: match_ is then built with 0 as the process id, just as when the player was running
// already.
bool MusicHook::StartPlayerIfIdle(const std::string& player_path) {
  const std::optional<FileId> player = ExecutableFileId(player_path);
  if (!player) return false;
  pid_t started = 0;
  char resolved[PATH_MAX];
  // Links are resolved for the search among running processes; the launch below uses the path as
  // given.
  const std::string real = ::realpath(player_path.c_str(), resolved) ? std::string(resolved) : player_path;
  if (nos::FindProcessesByPath(real).empty()) {
    // Directly, the path its sole argument: never through a shell.
    if (!nos::StartProcess({player_path}, &started)) started = 0;
  }
  match_.emplace(*player, started);
  return true;
}

// Begins with Stop, so a second Start replaces the first. A file or a tone needs no server, and a
// named monitor needs only the connection: no sink is made and no player launched.
bool MusicHook::Start(const std::string& player_path, const MusicSource& source) {
  Stop();
  source_ = source;
  if (source.kind == MusicSource::Kind::kFile || source.kind == MusicSource::Kind::kTone) {
    started_ = true;
    return true;
  }
  if (!Connect()) {
    Stop();
    return false;
  }
  started_ = true;
  if (source.kind == MusicSource::Kind::kMonitor) return true;
  bool routed = false;
  {
    media::PulseLoop::Locked lock(*loop_);
    if (LoadModules() && StartPlayerIfIdle(player_path)) {
      pa_context* context = server_->context();
      pa_context_set_subscribe_callback(
          context,
          [](pa_context* c, pa_subscription_event_type_t type, uint32_t index, void* self) {
            OnEvent(c, static_cast<int>(type), index, self);
          },
          this);
      // Subscribing comes before listing: a stream that appears between the two is reported as an
      // event, whereas the other order could miss it. One seen by both does no harm, as
      // OnSinkInput passes over streams already on the sink.
      routed = Await(pa_context_subscribe(context, PA_SUBSCRIPTION_MASK_SINK_INPUT, nullptr, nullptr)) &&
               Await(pa_context_get_sink_input_info_list(
                   context,
                   [](pa_context*, const pa_sink_input_info* info, int, void* userdata) {
                     static_cast<MusicHook*>(userdata)->OnSinkInput(info);
                   },
                   this));
    }
  }
  // Outside the block above, because Stop destroys the loop that the lock there still refers to.
  if (!routed) Stop();
  return routed;
}

// `type` packs the kind of object and what happened to it into one number, hence the two masks.
void MusicHook::OnEvent(pa_context* context, int type, uint32_t index, void* userdata) {
  auto* self = static_cast<MusicHook*>(userdata);
  if ((type & PA_SUBSCRIPTION_EVENT_FACILITY_MASK) != PA_SUBSCRIPTION_EVENT_SINK_INPUT) return;
  const int kind = type & PA_SUBSCRIPTION_EVENT_TYPE_MASK;
  if (kind == PA_SUBSCRIPTION_EVENT_REMOVE) {
    // The stream is gone, so Stop must not try to move it back.
    self->moved_.erase(index);
    return;
  }
  // A new stream, or one moved elsewhere meanwhile: looked at again.
  pa_operation* operation = pa_context_get_sink_input_info(
      context, index,
      [](pa_context*, const pa_sink_input_info* info, int, void* data) { static_cast<MusicHook*>(data)->OnSinkInput(info); },
      self);
  // Giving up the reference does not cancel the request. Await cannot be used here: this is the
  // loop's own thread, which has to deliver the answer.
  if (operation) pa_operation_unref(operation);
}

// Moves a stream to the kit's sink if it belongs to the player. It is called for listed streams
// and after events, with a null `info` at the end of each answer.
void MusicHook::OnSinkInput(const pa_sink_input_info* info) {
  if (!info || !match_ || sink_index_ == PA_INVALID_INDEX) return;
  // This also ends the circle in which the move below raises a change event that brings the same
  // stream back here.
  if (info->sink == sink_index_) return;
  // The loopback is a playback stream too; moved onto the sink, it would play the sink's own
  // monitor back into it.
  if (loopback_module_ != PA_INVALID_INDEX && info->owner_module == loopback_module_) return;
  const char* pid_text = pa_proplist_gets(info->proplist, PA_PROP_APPLICATION_PROCESS_ID);
  if (!pid_text) return;
  char* end = nullptr;
  const long pid = std::strtol(pid_text, &end, 10);
  // The whole text must be a number: "4321" passes, while "4321x" leaves `end` at the x and is
  // ignored.
  if (*end != '\0' || !match_->IsPlayerProcess(static_cast<pid_t>(pid))) return;
  moved_.emplace(info->index, info->sink);  // the first sink it had is where it goes back
  pa_operation* operation = pa_context_move_sink_input_by_index(server_->context(), info->index, sink_index_, nullptr, nullptr);
  if (operation) pa_operation_unref(operation);
}

// Ends a running recording before it begins the new one; on false nothing is being recorded.
bool MusicHook::StartRecord() {
  if (!started_) return false;
  StopRecord();
  if (source_.kind == MusicSource::Kind::kTone) {
    ring_.StartRecording(std::make_unique<media::ToneSource>(source_.tone_hz, 0, 0));
    return true;
  }
  if (source_.kind == MusicSource::Kind::kFile) {
    std::string error;
    std::optional<media::WavData> wav = media::ReadWav(source_.path_or_name, &error);
    if (!wav) return false;
    ring_.StartRecording(std::make_unique<media::WavLoopSource>(wav->channels, std::move(wav->samples)));
    return true;
  }
  if (source_.kind == MusicSource::Kind::kPlayer && pipe_) {
    std::unique_ptr<MusicFeed> feed = pipe_->OpenFeed();
    if (!feed) return false;
    ring_.StartRecording(std::move(feed));
    return true;
  }
  // The player case gets here only without a pipe, and then records the monitor of the null sink,
  // such as talvo_music_4321_1.monitor.
  const std::string device =
      source_.kind == MusicSource::Kind::kMonitor ? source_.path_or_name : sink_name_ + ".monitor";
  media::PulseLoop::Locked lock(*loop_);
  const pa_sample_spec format{PA_SAMPLE_S16LE, kMusicRate, kMusicChannels};
  record_ = pa_stream_new(server_->context(), "Talvo music capture", &format, nullptr);
  if (!record_) return false;
  pa_stream_set_state_callback(
      record_, [](pa_stream*, void* loop) { static_cast<media::PulseLoop*>(loop)->Signal(); }, loop_.get());
  pa_stream_set_read_callback(
      record_, [](pa_stream*, size_t, void* self) { static_cast<MusicHook*>(self)->ReadStream(); }, this);
  pa_buffer_attr attr{};
  // UINT32_MAX leaves a field to the server's default; only the fragment size is chosen here.
  attr.maxlength = UINT32_MAX;
  attr.tlength = UINT32_MAX;
  attr.prebuf = UINT32_MAX;
  attr.minreq = UINT32_MAX;
  attr.fragsize = kFragmentBytes;
  // Opened before the stream connects, since ReadStream may push the first fragment while this
  // call is still waiting below.
  ring_.StartRecording();
  bool ready = pa_stream_connect_record(record_, device.c_str(), &attr, PA_STREAM_ADJUST_LATENCY) == 0;
  if (ready) {
    // Waits past the two states that come before an outcome. Ready, failed and terminated all end
    // the wait; after a timeout the state is still "creating", which counts as failure.
    loop_->WaitUntil([&] { return pa_stream_get_state(record_) != PA_STREAM_CREATING && pa_stream_get_state(record_) != PA_STREAM_UNCONNECTED; }, kStreamTimeout);
    ready = pa_stream_get_state(record_) == PA_STREAM_READY;
  }
  if (!ready) {
    ring_.Stop();
    pa_stream_set_read_callback(record_, nullptr, nullptr);
    pa_stream_set_state_callback(record_, nullptr, nullptr);
    pa_stream_disconnect(record_);
    pa_stream_unref(record_);
    record_ = nullptr;
  }
  return ready;
}

// Runs on the loop's thread and takes all that is readable. A null `data` with a size is a hole in
// the stream: it must be dropped like a fragment, but nothing is pushed for it.
void MusicHook::ReadStream() {
  const void* data = nullptr;
  size_t bytes = 0;
  while (record_ && pa_stream_readable_size(record_) > 0 && pa_stream_peek(record_, &data, &bytes) == 0 && bytes > 0) {
    if (data) ring_.Push(std::span(static_cast<const std::uint8_t*>(data), bytes));
    pa_stream_drop(record_);
  }
}

// May be called when nothing is recording. A tone, file or pipe recording ends with the ring; only
// a record stream has more to take down, and that needs the loop lock.
void MusicHook::StopRecord() {
  ring_.Stop();
  if (!record_) return;
  media::PulseLoop::Locked lock(*loop_);
  pa_stream_set_read_callback(record_, nullptr, nullptr);
  pa_stream_set_state_callback(record_, nullptr, nullptr);
  pa_stream_disconnect(record_);
  pa_stream_unref(record_);
  record_ = nullptr;
}

void MusicHook::Stop() {
  StopRecord();
  if (loop_ && server_) {
    media::PulseLoop::Locked lock(*loop_);
    pa_context* context = server_->context();
    // Must come before the moves below. Otherwise each stream moved back would raise an event and
    // be pulled onto the sink again, and OnEvent could erase from moved_ during the walk, as Await
    // lets go of the lock while it waits.
    pa_context_set_subscribe_callback(context, nullptr, nullptr);
    if (server_->ready()) {
      Await(pa_context_subscribe(context, PA_SUBSCRIPTION_MASK_NULL, nullptr, nullptr));
      // Streams go home before the sink is unloaded, while they can still be put back exactly
      // where each came from.
      for (const auto& [input, sink] : moved_) {
        Await(pa_context_move_sink_input_by_index(context, input, sink, nullptr, nullptr));
      }
      UnloadModules();
    }
    moved_.clear();
    match_.reset();
    // The connection ends under the lock and before its loop, which is destroyed only after the
    // lock is released.
    server_.reset();
  }
  loop_.reset();
  server_.reset();
  // Needed again for the ways round UnloadModules: no server was ever connected, or the connection
  // was lost and the modules could not be unloaded by request.
  sink_module_ = loopback_module_ = sink_index_ = PA_INVALID_INDEX;
  sink_name_.clear();
  moved_.clear();
  match_.reset();
  pipe_.reset();
  started_ = false;
}

}  // namespace audiohook
