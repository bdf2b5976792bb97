/*
 * Starts the SDK's audio module once per process and turns its playback and capture events into
 * log lines. A successful start is latched in initialised_, and the handlers are registered only
 * behind it. A failed start leaves the flag false, so a later InitAudio goes through the same
 * steps again.
 */
#include "im/audio_manager.h"

#include "app/log/log.h"
#include "platform/nim/wrapper/nim_audio.h"

namespace nim_comp {

AudioManager* AudioManager::GetInstance() {
  static AudioManager instance;
  return &instance;
}

bool AudioManager::InitAudio(const std::wstring& user_data_dir) {
  // Once the module runs, a later call answers true without handing its folder on.
  if (initialised_) return true;
  initialised_ = nim_audio::Audio::Init(user_data_dir);
  QLOG_APP(L"AudioManager::InitAudio {0} {1}") << user_data_dir << initialised_;
  if (initialised_) RegisterNotices();
  return initialised_;
}

// Nothing in the program plays or records a clip yet; the notices are logged.
void AudioManager::RegisterNotices() {
  using nim_audio::Audio;
  // The inner lambda keeps only the pointer, which outlives this function because each caller
  // passes a string literal; text built at run time would dangle.
  auto log_play = [](const wchar_t* notice) {
    return [notice](int code, const std::string& path, const std::string&, const std::string&) {
      QLOG_APP(notice) << code << path;
    };
  };
  auto log_result = [](const wchar_t* notice) {
    return [notice](int code) { QLOG_APP(notice) << code; };
  };
  Audio::RegStartPlayCb(ToWeakCallback(log_play(L"audio start play: {0} {1}")));
  Audio::RegStopPlayCb(ToWeakCallback(log_play(L"audio stop play: {0} {1}")));
  Audio::RegStartCaptureCb(ToWeakCallback(log_result(L"audio start capture: {0}")));
  Audio::RegStopCaptureCb(ToWeakCallback([](int code, const nim_audio::AudioClip& clip) {
    QLOG_APP(L"audio stop capture: {0} {1} {2}") << code << clip.file_path_ << clip.duration_ms_;
  }));
  Audio::RegCancelAudioCb(ToWeakCallback(log_result(L"audio cancel: {0}")));
  Audio::RegEnumCaptureDeviceCb(ToWeakCallback(
      [](int code, const std::vector<nim_audio::CaptureDevice>& devices) {
        QLOG_APP(L"audio capture devices: {0} {1}") << code << static_cast<int64_t>(devices.size());
      }));
}

}  // namespace nim_comp
