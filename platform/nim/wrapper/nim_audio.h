// The program's side of the IM SDK's audio module (libnim_audio): voice clips recorded and
// played. Every notice is read on the module's thread and its handler posted to the UI thread;
// none runs after Cleanup.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace nim_audio {

// A recorded clip, as the stop-capture notice gives it.
struct AudioClip {
  std::string call_id_;
  std::string res_id_;
  std::string file_path_;
  std::string file_ext_;
  std::int64_t file_size_ = 0;
  int duration_ms_ = 0;
};

struct CaptureDevice {
  std::string id_;
  std::string name_;

  bool operator==(const CaptureDevice&) const = default;
};

class Audio {
 public:
  // (result code)
  using ResultCallback = std::function<void(int res_code)>;
  // (result code, clip path, call id, resource id)
  using PlayCallback = std::function<void(int res_code, const std::string& file_path,
                                          const std::string& call_id, const std::string& res_id)>;
  using StopCaptureCallback = std::function<void(int res_code, const AudioClip& clip)>;
  using EnumDeviceCallback = std::function<void(int res_code, const std::vector<CaptureDevice>& devices)>;

  // Starts the module for the folder (its clips go to "audio/" in it). False, with nothing
  // called in the library, when the library or any of its entry points is missing; false when
  // the module does not start.
  static bool Init(const std::wstring& user_data_parent_path);
  // Stops the module when its library is loaded; no handler runs afterwards.
  static void Cleanup();

  // Each false when its entry point is missing.
  static bool RegStartPlayCb(const PlayCallback& callback);
  static bool RegStopPlayCb(const PlayCallback& callback);
  static bool RegStartCaptureCb(const ResultCallback& callback);
  static bool RegStopCaptureCb(const StopCaptureCallback& callback);
  static bool RegCancelAudioCb(const ResultCallback& callback);
  static bool RegEnumCaptureDeviceCb(const EnumDeviceCallback& callback);

  // False when the module is not running or the entry point is missing; otherwise the
  // operation's notice follows once.
  static bool PlayAudio(const std::string& file_path, const std::string& call_id, const std::string& res_id);
  static bool StopPlayAudio();
  static bool StartCapture(const std::string& call_id, const std::string& res_id,
                           const std::string& capture_device = "");
  static bool StopCapture();
  static bool CancelAudio();
  static bool EnumCaptureDevice();
  // Plays a WAV sound of the program once on the module's output, in place of what plays;
  // no notice. 0 when it plays, otherwise the module's code (404 no file, 400 not a sound it
  // plays, 503 module not started) or kNoEntryPoint when the library lacks the entry point.
  static constexpr int kNoEntryPoint = -1;
  static int PlaySound(const std::string& wav_path);
  // The library is there with its sound entry point.
  static bool CanPlaySound();

  // Reads a device list's JSON text; anything but an array of objects gives what it can.
  static std::vector<CaptureDevice> ParseDevices(const std::string& json);
};

}  // namespace nim_audio
