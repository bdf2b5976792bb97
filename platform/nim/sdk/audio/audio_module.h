// libnim_audio's state: the sound ends, the clip being recorded and the clip being played,
// worked on by the module's own thread in call order. That thread also calls every notice;
// the sound ends' loop thread only fills and takes frames.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/nim/c_api/nim_audio_def.h"
namespace nim_audio_sdk {

struct Playback;

struct Notices {
  nim_audio_play_cb start_play = nullptr;
  nim_audio_play_cb stop_play = nullptr;
  nim_audio_res_cb start_capture = nullptr;
  nim_audio_stop_capture_cb stop_capture = nullptr;
  nim_audio_res_cb cancel_audio = nullptr;
  nim_audio_enum_device_cb enum_capture_device = nullptr;
};

class AudioModule {
 public:
  static AudioModule& Instance();

  // Any thread. Init stops a module already running first.
  bool Init(const std::string& folder);
  void Uninit();

  template <typename Handler>
  void SetNotice(Handler Notices::*member, Handler handler) {
    std::lock_guard lock(mutex_);
    notices_.*member = handler;
  }

  // Any thread; false when the module is not running (no notice follows then).
  bool StartPlay(std::string path, std::string call_id, std::string res_id);
  bool StopPlay();
  bool StartCapture(std::string call_id, std::string res_id, std::string device);
  bool StopCapture();
  bool CancelCapture();
  bool EnumCaptureDevices();
  // Any thread: plays a WAV sound once on the output end, in place of whatever plays (a clip
  // playing is stopped with its notice; the sound itself has none). The file is read here:
  // 0 when it plays, kNIMAudioResNotFound, kNIMAudioResBadFile, or kNIMAudioResNotStarted.
  int PlaySound(const std::string& path);

 private:
  struct Running;

  AudioModule() = default;
  // Ends a module taken out of running_; never called with mutex_ held.
  void Stop(std::unique_ptr<Running> running);
  // Runs `task` on the module's thread with its state; false when the module is not running.
  bool Post(std::function<void(AudioModule&, Running&)> task);
  Notices CurrentNotices();

  // The module's thread.
  void DoStartPlay(Running& running, const std::string& path, const std::string& call_id,
                   const std::string& res_id);
  void DoStopPlay(Running& running, bool notify);
  // Stops what plays: a clip with its notice, a sound without.
  void EndPlayback(Running& running);
  void DoPlaySound(Running& running, const std::string& path, std::vector<std::int16_t> samples);
  // Starts the playback on the output end; the end of its samples is told to the module's
  // thread once.
  bool StartPlayback(Running& running, Playback& playback);
  void OnPlayedOut(Running& running, std::uint64_t play_id);
  void DoStartCapture(Running& running, const std::string& call_id, const std::string& res_id,
                      const std::string& device);
  // Ends the capture under way; the clip is kept or deleted, the end noticed or not.
  void EndCapture(Running& running, bool keep, bool notify);
  void DoEnumDevices(Running& running);

  std::mutex mutex_;
  Notices notices_;
  std::unique_ptr<Running> running_;
};

}  // namespace nim_audio_sdk
