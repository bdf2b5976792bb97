/*
 * Plays clips and program sounds and records clips, at most one playback and one capture at a
 * time, and reports through the notices set on the module. Requests are queued as tasks on the
 * module's own thread, which starts, replaces and ends the current playback and capture; the sound
 * loop's callbacks move the samples. Everything needed for this is in a Running, made by Init and
 * taken away by Uninit; without one, requests are turned down at once. mutex_ guards the Running
 * pointer and the notices, and is not held while a notice is called.
 */
#include "platform/nim/sdk/audio/audio_module.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <random>
#include <system_error>
#include <unistd.h>
#include <utility>
#include <vector>

#include <json/value.h>

#include "platform/media/media_constants.h"
#include "platform/media/pcm.h"
#include "platform/media/sound_ends.h"
#include "platform/nim/common/json_text.h"
#include "platform/nim/common/program_dir.h"
#include "platform/nim/common/task_thread.h"
#include "platform/nim/sdk/audio/clip_file.h"
#include "platform/nim/sdk/link/sdk_log.h"

namespace nim_audio_sdk {

namespace {

constexpr char kClipFolder[] = "audio/";

void Log(const std::string& line) { nim_sdk::SdkLog("audio: " + line); }

// A fresh clip name: 16 random hexadecimal digits.
std::string NewClipName() {
  static std::mt19937_64 generator{std::random_device{}()};
  static std::mutex mutex;
  // The generator is shared by all callers and is not thread-safe by itself.
  std::lock_guard lock(mutex);
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string name;
  std::uint64_t value = generator();
  // Lowest four bits first: a value of 0x1f gives "f1" and then fourteen zeros.
  for (int i = 0; i < 16; ++i, value >>= 4) name += kDigits[value & 0xf];
  return name + "." + kNIMAudioClipExt;
}

// The error_code form does not throw when the removal fails; the result is ignored.
void RemoveFile(const std::string& path) {
  std::error_code error;
  std::filesystem::remove(path, error);
}

}  // namespace

// The clip being recorded: its writer is used on the sound loop's thread while the capture
// runs and on the module's thread after it stopped.
struct Capture {
  std::string call_id;
  std::string res_id;
  std::string path;
  // The capture callback holds a raw pointer to this writer, so the capture must be stopped before
  // it is released.
  std::unique_ptr<ClipWriter> writer;
};

// The clip being played: the samples and the position, used on the sound loop's thread while
// the playback runs.
struct Playback {
  // Tells a late end-of-samples task of an earlier play from the current one.
  std::uint64_t id = 0;
  std::string path;
  std::string call_id;
  std::string res_id;
  std::vector<std::int16_t> samples;
  // Index of the next sample to hand out; it never passes samples.size().
  std::size_t position = 0;
  bool played_out = false;
  bool sound = false;  // a sound of the program, not a clip: no notices
};

// What exists between a successful Init and its Uninit. The public calls reach it through Post,
// whose tasks run one after another on its thread.
struct AudioModule::Running {
  std::string clip_dir;
  std::unique_ptr<media::SoundEnds> ends;
  std::unique_ptr<Capture> capture;
  std::unique_ptr<Playback> playback;
  std::uint64_t next_play_id = 1;
  // Last: destroyed first, after running what is queued, while the rest is still there.
  std::unique_ptr<nim_common::TaskThread> thread;
};

AudioModule& AudioModule::Instance() {
  static AudioModule* module = new AudioModule();  // the sound loop may call in during exit
  return *module;
}

bool AudioModule::Init(const std::string& folder) {
  // The earlier state goes first, so an Init that fails below does not bring it back.
  Uninit();
  if (folder.empty()) return false;
  std::string clip_dir = folder;
  // "/data" and "/data/" both lead to "/data/audio/".
  if (clip_dir.back() != '/') clip_dir += '/';
  clip_dir += kClipFolder;
  std::error_code error;
  std::filesystem::create_directories(clip_dir, error);
  // The outcome of create_directories is judged here: what counts is that the folder exists and
  // can be written to.
  if (!std::filesystem::is_directory(clip_dir, error) || access(clip_dir.c_str(), W_OK) != 0) {
    Log("clip folder " + clip_dir + " cannot be used");
    return false;
  }
  auto running = std::make_unique<Running>();
  running->clip_dir = std::move(clip_dir);
  running->ends = media::SoundEnds::Create(media::LoadEndConfig(nim_common::ProgramDir(), Log), Log);
  if (!running->ends) {
    Log("no sound loop");
    return false;
  }
  // Made after ends is known to exist, so tasks use running.ends without a null check.
  running->thread = std::make_unique<nim_common::TaskThread>();
  std::unique_ptr<Running> previous;  // another Init's, when two raced
  {
    std::lock_guard lock(mutex_);
    previous = std::exchange(running_, std::move(running));
  }
  // Outside the lock: stopping joins the module's thread, and a task there may be waiting for
  // mutex_ in CurrentNotices.
  Stop(std::move(previous));
  return true;
}

void AudioModule::Uninit() {
  std::unique_ptr<Running> running;
  {
    std::lock_guard lock(mutex_);
    // Leaves running_ null, so Post refuses from here on and a second Uninit finds nothing to
    // stop.
    running = std::move(running_);
  }
  Stop(std::move(running));
}

void AudioModule::Stop(std::unique_ptr<Running> running) {
  if (!running) return;
  // After what is queued: the capture's clip is dropped, the play ends, without notices.
  running->thread->Post([this, state = running.get()] {
    if (state->capture) EndCapture(*state, false, false);
    state->ends->StopPlayback();
    state->playback.reset();
  });
  running.reset();  // joins the module's thread (its tasks take mutex_), then stops the sound loop
}

// Queues under mutex_, so Uninit cannot take the Running between the check and the queueing, and
// the task comes before Stop's closing one. True means queued; how the task went is told by a
// notice.
bool AudioModule::Post(std::function<void(AudioModule&, Running&)> task) {
  std::lock_guard lock(mutex_);
  if (!running_) return false;
  running_->thread->Post([this, state = running_.get(), task = std::move(task)] { task(*this, *state); });
  return true;
}

// Returns a copy so that the notices are called without mutex_ held; one that calls back into Post
// would otherwise lock it twice.
Notices AudioModule::CurrentNotices() {
  std::lock_guard lock(mutex_);
  return notices_;
}

bool AudioModule::StartPlay(std::string path, std::string call_id, std::string res_id) {
  return Post([path = std::move(path), call_id = std::move(call_id), res_id = std::move(res_id)](
                  AudioModule& module, Running& running) { module.DoStartPlay(running, path, call_id, res_id); });
}

bool AudioModule::StopPlay() {
  return Post([](AudioModule& module, Running& running) { module.DoStopPlay(running, true); });
}

bool AudioModule::StartCapture(std::string call_id, std::string res_id, std::string device) {
  return Post([call_id = std::move(call_id), res_id = std::move(res_id), device = std::move(device)](
                  AudioModule& module, Running& running) { module.DoStartCapture(running, call_id, res_id, device); });
}

bool AudioModule::StopCapture() {
  return Post([](AudioModule& module, Running& running) { module.EndCapture(running, true, true); });
}

// Differs from StopCapture in keep: the file is removed and cancel_audio is told instead of
// stop_capture.
bool AudioModule::CancelCapture() {
  return Post([](AudioModule& module, Running& running) { module.EndCapture(running, false, true); });
}

bool AudioModule::EnumCaptureDevices() {
  return Post([](AudioModule& module, Running& running) { module.DoEnumDevices(running); });
}

void AudioModule::DoStartPlay(Running& running, const std::string& path, const std::string& call_id,
                              const std::string& res_id) {
  // The current play ends even if the new file then proves unreadable; a clip's stop notice comes
  // before the new start notice.
  EndPlayback(running);
  const Notices notices = CurrentNotices();
  auto answer = [&](int code) {
    if (notices.start_play) notices.start_play(code, path.c_str(), call_id.c_str(), res_id.c_str());
  };
  if (path.empty()) return answer(kNIMAudioResBadFile);
  ClipReadError error = ClipReadError::kNone;
  auto samples = ReadClip(path, &error);
  if (!samples) return answer(error == ClipReadError::kMissing ? kNIMAudioResNotFound : kNIMAudioResBadFile);
  auto playback = std::make_unique<Playback>();
  playback->id = running.next_play_id++;
  playback->path = path;
  playback->call_id = call_id;
  playback->res_id = res_id;
  playback->samples = std::move(*samples);
  if (!StartPlayback(running, *playback)) return answer(kNIMAudioResDeviceError);
  // Moving the pointer leaves the Playback where it is, so the callback's raw pointer holds. An
  // end task posted already waits behind this task, so it finds the playback set and the start
  // notice given.
  running.playback = std::move(playback);
  answer(kNIMAudioResSuccess);
}

bool AudioModule::StartPlayback(Running& running, Playback& playback) {
  Playback* playing = &playback;
  nim_common::TaskThread* thread = running.thread.get();
  // The loop's thread fills; the end of the samples is told to the module's thread once.
  return running.ends->StartPlayback("", [this, playing, thread, &running](std::span<std::int16_t> frame) {
    // With 200 samples left and a frame of 480, 200 are copied, 280 become silence and the
    // position reaches the end.
    const std::size_t left = playing->samples.size() - playing->position;
    const std::size_t count = std::min(left, frame.size());
    std::copy_n(playing->samples.begin() + static_cast<std::ptrdiff_t>(playing->position), count, frame.begin());
    std::fill(frame.begin() + static_cast<std::ptrdiff_t>(count), frame.end(), 0);
    playing->position += count;
    // Later frames also find the position at the end; played_out keeps them from posting again. An
    // empty clip gets here on its first frame.
    if (playing->position == playing->samples.size() && !playing->played_out) {
      playing->played_out = true;
      // Carries the id, not the Playback pointer: the playback may be gone when the task runs.
      thread->Post([this, &running, id = playing->id] { OnPlayedOut(running, id); });
    }
  });
}

// Reads the file on the caller's thread, so a missing or bad file is told by the return value. An
// output that refuses later is only logged.
int AudioModule::PlaySound(const std::string& path) {
  {
    // Saves reading the file for nothing; Post checks again, since Uninit may come in between.
    std::lock_guard lock(mutex_);
    if (!running_) return kNIMAudioResNotStarted;
  }
  ClipReadError error = ClipReadError::kNone;
  auto samples = ReadSound(path, &error);
  if (!samples) return error == ClipReadError::kMissing ? kNIMAudioResNotFound : kNIMAudioResBadFile;
  // mutable, so that the task can move the samples out instead of copying them.
  const bool posted = Post([path, samples = std::move(*samples)](AudioModule& module, Running& running) mutable {
    module.DoPlaySound(running, path, std::move(samples));
  });
  return posted ? 0 : kNIMAudioResNotStarted;
}

void AudioModule::DoPlaySound(Running& running, const std::string& path, std::vector<std::int16_t> samples) {
  EndPlayback(running);
  auto playback = std::make_unique<Playback>();
  playback->id = running.next_play_id++;
  playback->path = path;
  playback->samples = std::move(samples);
  playback->sound = true;
  if (!StartPlayback(running, *playback)) {
    Log("sound " + path + " cannot be played: the output refused");
    return;
  }
  running.playback = std::move(playback);
}

// Makes room for a new playback: a clip ends with its stop notice, a sound without one. Sounds are
// handled here because DoStopPlay leaves them playing.
void AudioModule::EndPlayback(Running& running) {
  if (!running.playback) return;
  if (!running.playback->sound) return DoStopPlay(running, true);
  running.ends->StopPlayback();
  running.playback.reset();
}

void AudioModule::DoStopPlay(Running& running, bool notify) {
  const Notices notices = CurrentNotices();
  // A sound is no clip: asked to stop the clip, the module has none.
  if (!running.playback || running.playback->sound) {
    if (notify && notices.stop_play) notices.stop_play(kNIMAudioResNotFound, "", "", "");
    return;
  }
  // The output is stopped before the Playback is let go, as the callback reads from it.
  running.ends->StopPlayback();
  const std::unique_ptr<Playback> ended = std::move(running.playback);
  if (notify && notices.stop_play) {
    notices.stop_play(kNIMAudioResSuccess, ended->path.c_str(), ended->call_id.c_str(), ended->res_id.c_str());
  }
}

// Example: play 1 runs out and posts its id while a StartPlay is already queued; by the time this
// runs, play 2 is current, 1 is not 2, and play 2 goes on.
void AudioModule::OnPlayedOut(Running& running, std::uint64_t play_id) {
  // A play stopped or replaced before its end was heard has been answered already.
  if (!running.playback || running.playback->id != play_id) return;
  if (running.playback->sound) return EndPlayback(running);
  DoStopPlay(running, true);
}

void AudioModule::DoStartCapture(Running& running, const std::string& call_id, const std::string& res_id,
                                 const std::string& device) {
  const Notices notices = CurrentNotices();
  auto answer = [&](int code) {
    if (notices.start_capture) notices.start_capture(code);
  };
  // Unlike a play, a running capture is not replaced; the new request is answered as busy.
  if (running.capture) return answer(kNIMAudioResBusy);
  auto capture = std::make_unique<Capture>();
  capture->call_id = call_id;
  capture->res_id = res_id;
  capture->path = running.clip_dir + NewClipName();
  std::string error;
  capture->writer = ClipWriter::Create(capture->path, &error);
  if (!capture->writer) {
    Log(error);
    return answer(kNIMAudioResDeviceError);
  }
  ClipWriter* writer = capture->writer.get();
  const bool started = running.ends->StartCapture(device, [writer](std::span<const std::int16_t> stereo) {
    std::array<std::int16_t, media::kFrameSamples> mono;
    media::DownmixStereo(stereo, mono);
    writer->Write(mono);
  });
  if (!started) {
    // The writer lets go of the file before it is removed, so a refused start leaves no clip
    // behind.
    capture->writer.reset();
    RemoveFile(capture->path);
    return answer(kNIMAudioResDeviceError);
  }
  running.capture = std::move(capture);
  answer(kNIMAudioResSuccess);
}

// keep chooses between stop_capture and cancel_audio, also when there is no capture; notify false
// leaves the notices empty, so neither is called.
void AudioModule::EndCapture(Running& running, bool keep, bool notify) {
  const Notices notices = notify ? CurrentNotices() : Notices{};
  if (!running.capture) {
    if (keep && notices.stop_capture) notices.stop_capture(kNIMAudioResNotFound, "", "", "", "", 0, 0);
    if (!keep && notices.cancel_audio) notices.cancel_audio(kNIMAudioResNotFound);
    return;
  }
  // Stopped before Close, so that the loop's thread is not writing while the clip is finished
  // here.
  running.ends->StopCapture();
  const std::unique_ptr<Capture> capture = std::move(running.capture);
  const bool written = capture->writer->Close();
  if (!keep || !written) RemoveFile(capture->path);
  if (!keep) {
    if (notices.cancel_audio) notices.cancel_audio(kNIMAudioResSuccess);
    return;
  }
  // A kept clip stays on disk even when nobody listens for the notice.
  if (!notices.stop_capture) return;
  if (!written) {
    Log("clip " + capture->path + " could not be written");
    notices.stop_capture(kNIMAudioResDeviceError, capture->call_id.c_str(), capture->res_id.c_str(), "", "", 0, 0);
    return;
  }
  std::error_code error;
  const auto size = std::filesystem::file_size(capture->path, error);
  // Multiplied before dividing to keep part seconds: half a second of frames gives 500, where
  // dividing first would give 0.
  const auto duration_ms = static_cast<int>(capture->writer->frames() * 1000 / kClipSampleRate);
  // A size that cannot be read is reported as 0, still with success.
  notices.stop_capture(kNIMAudioResSuccess, capture->call_id.c_str(), capture->res_id.c_str(), capture->path.c_str(),
                       kNIMAudioClipExt, error ? 0 : static_cast<std::int64_t>(size), duration_ms);
}

void AudioModule::DoEnumDevices(Running& running) {
  Json::Value list(Json::arrayValue);
  for (const media::AudioDevice& device : running.ends->Devices(media::DeviceKind::kInput)) {
    Json::Value item(Json::objectValue);
    item[kNIMAudioDeviceId] = device.id;
    item[kNIMAudioDeviceName] = device.name;
    list.append(item);
  }
  const Notices notices = CurrentNotices();
  // The JSON text is a temporary that ends with this call, so a receiver that needs it longer must
  // copy it. Without input devices the list is an empty array, still a success.
  if (notices.enum_capture_device) notices.enum_capture_device(kNIMAudioResSuccess, nim_common::CompactJson(list).c_str());
}

}  // namespace nim_audio_sdk
