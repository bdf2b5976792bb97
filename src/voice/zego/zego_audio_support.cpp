#include "voice/zego/zego_audio_support.h"

#include <array>
#include <utility>

#include "app/app_dirs.h"
#include "app/log/log.h"
#include "app/text_util.h"
#include "app/threads.h"
#include "app/time_text.h"
#include "login/context/app_context.h"
#include "platform/audiohook/zego_audio_hook.h"
#include "platform/base/string_util.h"
#include "platform/media/protocol/voice_control.h"
#include "platform/zego/zego_liveroom.h"
#include "voice/user_speak_callback.h"
#include "voice/voice_room_host.h"
#include "voice/voice_texts.h"
#include "voice/zego/audio_device_ids.h"
#include "voice/zego/zego_callback.h"
#include "voice/zego/zego_log_texts.h"

namespace LIVEROOM = ZEGO::LIVEROOM;
namespace AUDIOHOOK = ZEGO::AUDIOHOOK;

namespace {

constexpr int kLoginRole = LIVEROOM::Anchor;
constexpr int kPublishFlag = LIVEROOM::ZEGO_MIX_STREAM;
constexpr int kChannelMain = 0;
constexpr int kAllStreamsPlayVolume = 100;
// The kit's capture library, in the program folder.
constexpr wchar_t kCaptureLibrary[] = L"ZegoMusicAudio.dll";

// The engine whose sink the SDK calls: the SDK is one per process, and only the engine that
// initialised it last may release it.
std::atomic<ZegoAudioSupport*> g_sdk_owner{nullptr};

// A user's publish stream id: the token, then the time in milliseconds since 1601.
std::string MakeStreamId() { return AppContext::GetInstance()->GetToken() + GetTimeStampString(); }

}  // namespace

ZegoAudioSupport::ZegoAudioSupport() : callback_(std::make_unique<ZegoCallback>(this)) {}

ZegoAudioSupport::~ZegoAudioSupport() {
  CancelWeakCallbacks();
  soundLevelFlag_.Cancel();
  // An engine dropped without LeaveChannel must not leave the SDK calling a dead sink.
  ReleaseSdk();
  room_flag_.Cancel();
  playingStreams_.clear();
}

// One player at a time: a start while capturing ends the running capture first.
bool ZegoAudioSupport::StartHookMusicPlayer(const std::wstring& player_path) {
  if (hookingMusic_.load()) StopHookMusicPlayer();
  AUDIOHOOK::InitAuidoHook();
  const std::string player = Utf8ToAnsi(nbase::WideToUTF8(player_path));
  const std::string library = Utf8ToAnsi(nbase::WideToUTF8(GetModuleDir() + kCaptureLibrary));
  // A start that fails midway leaves nothing of the kit set up.
  if (!AUDIOHOOK::StartAudioHook(player.c_str(), library.c_str()) || !AUDIOHOOK::StartAudioRecord() ||
      !OwnsSdk() || !LIVEROOM::EnableAux(true)) {
    AUDIOHOOK::UnInitAudioHook();
    QLOG_APP(zego_log::kNoMusicCapture) << player_path;
    return false;
  }
  hookingMusic_.store(true);
  return true;
}

bool ZegoAudioSupport::IsHookingMusicPlayer() { return hookingMusic_.load(); }

// The kit is one per process: only the engine whose capture runs stops it, so a left engine
// reaches nothing of the next room's capture or SDK.
void ZegoAudioSupport::StopHookMusicPlayer() {
  if (!hookingMusic_.exchange(false)) return;
  AUDIOHOOK::StopAudioRecord();
  if (OwnsSdk()) LIVEROOM::EnableAux(false);
  AUDIOHOOK::UnInitAudioHook();
}

bool ZegoAudioSupport::FillMusicData(unsigned char* data, int* length, int* sample_rate, int* channels) {
  if (!length) return false;
  if (!hookingMusic_.load()) {
    *length = 0;
    return false;
  }
  AUDIOHOOK::GetAUXData(data, length, sample_rate, channels);
  return *length > 0;
}

void ZegoAudioSupport::SetMusicVolume(double factor) { musicVolume_.store(factor); }

double ZegoAudioSupport::GetMusicVolume() { return musicVolume_.load(); }

void ZegoAudioSupport::SetCaptureStereo(bool stereo) { captureStereo_.store(stereo); }

bool ZegoAudioSupport::IsCaptureStereo() { return captureStereo_.load(); }

bool ZegoAudioSupport::Init() {
  LIVEROOM::SetLogDir(nbase::WideToUTF8(GetAppDataDir()).c_str());
  LIVEROOM::SetBusinessType(0);
  const AccountInfo account = AppContext::GetInstance()->GetAccountInfo();
  LIVEROOM::SetUser(account.token.c_str(), account.nickname.c_str());
  LIVEROOM::SetUseTestEnv(false);
  LIVEROOM::SetLivePublisherCallback(callback_.get());
  LIVEROOM::SetLivePlayerCallback(callback_.get());
  LIVEROOM::SetRoomCallback(callback_.get());
  LIVEROOM::SetDeviceStateCallback(callback_.get());
  g_sdk_owner.store(this);
  // The service's application id and sign, built into the program.
  std::array<unsigned char, voice_control::kZegoAppSign.size()> sign = voice_control::kZegoAppSign;
  LIVEROOM::InitSDK(voice_control::kZegoAppId, sign.data(), static_cast<int>(sign.size()));
  LIVEROOM::EnableCamera(false, kChannelMain);
  LIVEROOM::EnableAux(false);
  LIVEROOM::MuteAux(true);
  MuteMic(false);
  LIVEROOM::EnableNoiseSuppress(false);
  const bool result = LIVEROOM::EnableLoopback(false);
  const AudioDeviceIds devices = GetAudioDeviceIds();
  if (!devices.mic_id.empty()) {
    LIVEROOM::SetAudioDevice(ZEGO::AV::AudioDevice_Input, devices.mic_id.c_str());
    // Written back as read; -1 means the server does not list the device.
    const int volume = LIVEROOM::GetMicDeviceVolume(devices.mic_id.c_str());
    if (volume >= 0) LIVEROOM::SetMicDeviceVolume(devices.mic_id.c_str(), volume);
  }
  if (!devices.speaker_id.empty()) {
    LIVEROOM::SetAudioDevice(ZEGO::AV::AudioDevice_Output, devices.speaker_id.c_str());
  }
  LIVEROOM::SetPlayVolume(kAllStreamsPlayVolume, nullptr);
  return result;
}

bool ZegoAudioSupport::JoinChannel(std::string room_id, std::function<void(bool)> completion) {
  joinCompletion_ = std::move(completion);
  QLOG_APP(zego_log::kJoinChannel) << room_id;
  GetAudioDeviceIds();
  {
    std::lock_guard guard(ids_lock_);
    myStreamId_ = MakeStreamId();
    room_id_ = room_id;
  }
  left_.store(false);
  if (LIVEROOM::LoginRoom(room_id.c_str(), kLoginRole, "")) return true;
  // Refused at once: no result will come, so the room's voice time-out must stay quiet.
  if (VoiceRoomHost* host = GetVoiceRoomHost()) {
    host->MarkVoiceAnswered();
    host->ReportOpenError(voice_text::kVoiceConnectFailed);
  }
  return false;
}

bool ZegoAudioSupport::LeaveChannel() {
  QLOG_APP(zego_log::kLeaveChannel);
  left_.store(true);
  publishWanted_.store(false);
  isPublishing_.store(false);
  captureStereo_.store(false);
  StopHookMusicPlayer();
  soundLevelFlag_.Cancel();
  ReleaseSdk();
  // The SDK calls back no more: what it posted so far is dropped.
  room_flag_.Cancel();
  playingStreams_.clear();
  announcedStreams_.clear();
  refusedRetries_.clear();
  return true;
}

bool ZegoAudioSupport::OwnsSdk() const { return g_sdk_owner.load() == this; }

void ZegoAudioSupport::ReleaseSdk() {
  ZegoAudioSupport* self = this;
  if (!g_sdk_owner.compare_exchange_strong(self, nullptr)) return;
  LIVEROOM::LogoutRoom();
  LIVEROOM::UnInitSDK();
}

void ZegoAudioSupport::StartPublishStream() {
  if (!OwnsSdk()) return;
  publishWanted_.store(true);
  if (isPublishing_.load()) return;
  RunPublishSteps();
}

void ZegoAudioSupport::RunPublishSteps() {
  const std::string stream_id = GetMyStreamId();
  QLOG_APP(zego_log::kStartPublish) << stream_id;
  const bool stereo = captureStereo_.load();
  ZEGO::AUDIODEVICE::EnableCaptureStereo(stereo ? 1 : 0);
  LIVEROOM::SetLatencyMode(stereo ? LIVEROOM::ZEGO_LATENCY_MODE_NORMAL2 : LIVEROOM::ZEGO_LATENCY_MODE_NORMAL);
  LIVEROOM::SetAudioChannelCount(stereo ? 2 : 1);
  LIVEROOM::StartPublishing("", stream_id.c_str(), kPublishFlag, "");
}

// Always, even before the SDK said the publication started: one who left the seat must not be
// heard because the start report was still on its way.
void ZegoAudioSupport::StopPublishStream() {
  publishWanted_.store(false);
  isPublishing_.store(false);
  StopHookMusicPlayer();
  StopPublishing();
}

void ZegoAudioSupport::StopPublishing() {
  soundLevelFlag_.Cancel();
  if (OwnsSdk()) LIVEROOM::StopPublishing(0, nullptr, kChannelMain);
}

bool ZegoAudioSupport::IsPublishing() { return isPublishing_.load(); }

bool ZegoAudioSupport::MuteMic(bool mute) {
  if (!OwnsSdk()) return false;
  const bool enable = !mute;
  const bool ret = LIVEROOM::EnableMic(enable);
  QLOG_APP(zego_log::kEnableMic) << enable << ret;
  if (ret) micEnabled_.store(enable);
  return ret;
}

bool ZegoAudioSupport::IsMicMuted() { return !micEnabled_.load(); }

void ZegoAudioSupport::SetUserSpeakCallback(IUserSpeakCallback* listener) { speakCallback_.store(listener); }

std::string ZegoAudioSupport::GetMyStreamId() const {
  std::lock_guard guard(ids_lock_);
  return myStreamId_;
}

std::string ZegoAudioSupport::GetRoomId() const {
  std::lock_guard guard(ids_lock_);
  return room_id_;
}

void ZegoAudioSupport::PostRoomTask(std::function<void()> task, int64_t delay_us) {
  auto bound = room_flag_.ToWeakCallback([this, task = std::move(task)] {
    if (!left_.load()) task();
  });
  if (delay_us > 0) {
    PostDelayedTask(kThreadUI, bound, delay_us);
  } else {
    PostTask(kThreadUI, bound);
  }
}

// --- What the SDK reports (SDK thread) ---

void ZegoAudioSupport::OnVoiceLoginResult(int error_code, const std::string& room_id,
                                          const std::vector<std::string>& stream_ids) {
  if (VoiceRoomHost* host = GetVoiceRoomHost()) {
    host->OnVoiceLogin(this, room_id.empty() ? GetRoomId() : room_id, error_code == 0);
  }
  if (error_code != 0) return;
  for (const std::string& id : stream_ids) PostStartPlayStream(id);
}

void ZegoAudioSupport::OnPublishStarted() {
  PostRoomTask([this] { OnPublishStartedOnUi(); });
}

void ZegoAudioSupport::DelayStartPublishStream() {
  QLOG_APP(zego_log::kDelayStartPublish);
  PostRoomTask([this] { RetryPublish(); }, kRetryDelayUs);
}

void ZegoAudioSupport::PostStartPlayStream(const std::string& stream_id) {
  PostRoomTask([this, stream_id] { OnStreamAnnounced(stream_id); });
}

void ZegoAudioSupport::PostStopPlayingStream(const std::string& stream_id) {
  PostRoomTask([this, stream_id] { OnStreamRemoved(stream_id); });
}

void ZegoAudioSupport::DelayStartPlayStream(const std::string& stream_id) {
  QLOG_APP(zego_log::kDelayStartPlay) << stream_id;
  PostRoomTask([this, stream_id] { RestartPlayStream(stream_id); }, kRetryDelayUs);
}

// --- UI thread ---

void ZegoAudioSupport::OnPublishStartedOnUi() {
  if (!publishWanted_.load()) {
    QLOG_APP(zego_log::kUnwantedPublication) << GetMyStreamId();
    StopPublishing();
    return;
  }
  isPublishing_.store(true);
  StartSoundLevelTimer();
}

void ZegoAudioSupport::RetryPublish() {
  if (!publishWanted_.load()) {
    QLOG_APP(zego_log::kUnwantedPublication) << GetMyStreamId();
    StopPublishing();
    return;
  }
  RunPublishSteps();
}

void ZegoAudioSupport::OnStreamAnnounced(const std::string& stream_id) {
  announcedStreams_.insert(stream_id);
  refusedRetries_.erase(stream_id);
  StartPlayStream(stream_id);
}

void ZegoAudioSupport::OnStreamRemoved(const std::string& stream_id) {
  announcedStreams_.erase(stream_id);
  refusedRetries_.erase(stream_id);
  StopPlayingStream(stream_id);
}

void ZegoAudioSupport::StartPlayStream(const std::string& stream_id) {
  const bool ret = LIVEROOM::StartPlayingStream(stream_id.c_str(), nullptr, nullptr);
  if (ret) {
    playingStreams_.insert(stream_id);
    refusedRetries_.erase(stream_id);
  } else {
    OnStartPlayStreamFailed(stream_id);
  }
  QLOG_APP(zego_log::kStartPlay) << stream_id << ret;
}

// The SDK plays a limited number of streams: make room by stopping the streams of users who
// no longer hold a seat, then try the refused one again a little later.
void ZegoAudioSupport::OnStartPlayStreamFailed(const std::string& stream_id) {
  QLOG_APP(zego_log::kPlayFailed) << stream_id;
  VoiceRoomHost* host = GetVoiceRoomHost();
  std::vector<std::string> invalid;
  for (const std::string& id : playingStreams_) {
    if (id.size() < kTokenLength) continue;
    if (host && host->IsSpeaker(id.substr(0, kTokenLength))) continue;
    QLOG_APP(zego_log::kPlayInvalid) << id;
    invalid.push_back(id);
  }
  for (const std::string& id : invalid) PostRoomTask([this, id] { StopPlayingStream(id); });

  const int tries = ++refusedRetries_[stream_id];
  if (tries > kMaxPlayRetries) {
    QLOG_APP(zego_log::kPlayRetriesExhausted) << stream_id << kMaxPlayRetries;
    refusedRetries_.erase(stream_id);
    return;
  }
  PostRoomTask([this, stream_id] { RetryRefusedStream(stream_id); }, kRetryDelayUs);
}

void ZegoAudioSupport::RetryRefusedStream(const std::string& stream_id) {
  if (!announcedStreams_.contains(stream_id)) return;  // removed meanwhile
  StartPlayStream(stream_id);
}

// A play the SDK reported broken is ended first, so that the SDK takes the stream again.
void ZegoAudioSupport::RestartPlayStream(const std::string& stream_id) {
  if (!announcedStreams_.contains(stream_id)) return;  // removed meanwhile
  if (playingStreams_.contains(stream_id)) StopPlayingStream(stream_id);
  StartPlayStream(stream_id);
}

void ZegoAudioSupport::StopPlayingStream(const std::string& stream_id) {
  const bool ret = LIVEROOM::StopPlayingStream(stream_id.c_str());
  if (ret) playingStreams_.erase(stream_id);
  QLOG_APP(zego_log::kStopPlay) << stream_id << ret;
}

void ZegoAudioSupport::StartSoundLevelTimer() {
  soundLevelFlag_.Cancel();  // a second start report must not double the reports
  PostRepeatedTask(kThreadUI, soundLevelFlag_.ToWeakCallback([this] { OnSoundLevelTimer(); }),
                   kSoundLevelIntervalUs, -1);
}

void ZegoAudioSupport::OnSoundLevelTimer() {
  if (!micEnabled_.load()) return;
  const float level = LIVEROOM::GetCaptureSoundLevel();
  if (!(level > 0.0f)) return;
  const std::string token = AppContext::GetInstance()->GetToken();
  if (IUserSpeakCallback* listener = speakCallback_.load()) listener->OnUserSpeakByToken(token);
  if (VoiceRoomHost* host = GetVoiceRoomHost()) host->SendSoundLevel(token, level);
}
