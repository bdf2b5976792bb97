/*
 * Runs one room's voice on the process-wide Agora engine. Init fetches the wrapper and the engine
 * and configures them, JoinChannel attaches this object to the global event handler and enters the
 * channel, and LeaveChannel detaches it and releases the engine. Init has to come first, because
 * engine_ is null until then and again after LeaveChannel. Options set by key or JSON go through
 * WithAgoraParameters, which answers a null engine with a negative code. The publishing and mute
 * flags and the speak listener are atomics.
 */
#include "voice/agora/agora_audio_support.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <utility>

#include "app/app_dirs.h"
#include "app/config/settings.h"
#include "app/log/log.h"
#include "common/json/json_read.h"
#include "login/context/app_context.h"
#include "platform/base/string_util.h"
#include "voice/agora/ag_engine_event_handler.h"
#include "voice/agora/agora_engine_wrapper.h"
#include "voice/agora/agora_texts.h"

namespace rtc = agora::rtc;

namespace {

// The user's number as the engine's uid; 0 (refused by the engine) when it is not one.
rtc::uid_t UidOf(const std::string& wek_no) {
  // The range is checked before the cast because a larger number would wrap into somebody else's
  // uid: 4294967297 would become 1.
  const int64_t number = StringToInt64(wek_no);
  return number > 0 && number <= UINT32_MAX ? static_cast<rtc::uid_t>(number) : 0;
}

}  // namespace

AgoraAudioSupport::~AgoraAudioSupport() {
  // Dropped while still in a channel: leave it, so no event names a dead engine.
  LeaveChannel();
  // LeaveChannel returns early when there is no wrapper and then detaches nothing, so the handler
  // is told here in any case.
  GetAgEngineEventHandler().Detach(this);
}

bool AgoraAudioSupport::StartHookMusicPlayer(const std::wstring& /*player_path*/) { return false; }
bool AgoraAudioSupport::IsHookingMusicPlayer() { return false; }
void AgoraAudioSupport::StopHookMusicPlayer() {}
// The setters of this group drop their argument and the getters return constants: after
// SetMusicVolume(0.9), GetMusicVolume still gives 0.5.
void AgoraAudioSupport::SetMusicVolume(double /*factor*/) {}
double AgoraAudioSupport::GetMusicVolume() { return kMusicVolume; }
void AgoraAudioSupport::SetCaptureStereo(bool /*stereo*/) {}
bool AgoraAudioSupport::IsCaptureStereo() { return false; }

bool AgoraAudioSupport::Init() {
  wrapper_ = AgoraEngineWrapper::GetInstance();
  // Fetched after GetInstance, which initialises the engine with the event handler and application
  // id; GetEngine by itself would only create it.
  engine_ = AgoraEngineWrapper::GetEngine();
  if (!engine_) return true;  // logged by the wrapper; the room's voice time-out reports it
  SetLogFile();
  // Loopback recording is opt-in: any text other than exactly "1" leaves the engine's own setting
  // alone.
  if (ReadUserConfig(agora_text::kEnableLoopBackSetting) == L"1") {
    WithAgoraParameters(engine_, [](rtc::IRtcEngineParameter& p) {
      return p.setParameters(agora_text::kLoopbackRecording);
    });
  }
  ApplyPlaybackSignalVolume();
  // The profile has to be set before joining, and the client roles switched by StartPublishStream
  // and StopPublishStream take effect only in live broadcasting.
  engine_->setChannelProfile(rtc::CHANNEL_PROFILE_LIVE_BROADCASTING);
  engine_->setAudioProfile(rtc::AUDIO_PROFILE_MUSIC_HIGH_QUALITY, rtc::AUDIO_SCENARIO_GAME_STREAMING);
  WithAgoraParameters(engine_, [](rtc::IRtcEngineParameter& p) { return p.setParameters(agora_text::kSpecifyCodec); });
  engine_->disableVideo();
  std::array<char, 512> indication{};
  std::snprintf(indication.data(), indication.size(), agora_text::kVolumeIndicationFormat,
                agora_text::kVolumeIndicationIntervalMs, agora_text::kVolumeIndicationSmooth);
  WithAgoraParameters(engine_, [&indication](rtc::IRtcEngineParameter& p) {
    return p.setObject(agora_text::kVolumeIndicationKey, indication.data());
  });
  return true;
}

void AgoraAudioSupport::SetLogFile() {
  std::string path = nbase::WideToUTF8(GetAppDataDir()) + agora_text::kLogFileName;
  // Sizes are UTF-8 bytes, not characters: 259 bytes plus the NUL still fit, 260 are refused. The
  // engine then gets no log path from here, and Init goes on.
  if (path.size() >= kLogPathBufferSize) {
    QLOG_APP(agora_text::kLogPathTooLongLog) << path;  // a cut path would name another file
    return;
  }
  std::replace(path.begin(), path.end(), '\\', '/');
  WithAgoraParameters(engine_, [&path](rtc::IRtcEngineParameter& p) {
    std::array<char, kLogPathBufferSize> converted{};
    // If the conversion fails, the path is passed on unconverted. The forced final NUL ends the
    // string even when the buffer was filled completely.
    const bool ok = p.convertPath(path.c_str(), converted.data(), converted.size()) >= 0;
    converted.back() = '\0';
    return p.setString(agora_text::kLogFileKey, ok ? converted.data() : path.c_str());
  });
}

void AgoraAudioSupport::ApplyPlaybackSignalVolume() {
  const int volume = StringToInt(nbase::WideToUTF8(ReadUserConfig(agora_text::kPlaybackSignalVolumeSetting)));
  // Zero or a negative number means no wish of the user, so the engine keeps its own level.
  if (volume <= 0) return;
  const int applied = std::min(volume, agora_text::kMaxPlayoutSignalVolume);
  const int result = WithAgoraParameters(engine_, [applied](rtc::IRtcEngineParameter& p) {
    return p.setInt(agora_text::kPlayoutSignalVolumeKey, applied);
  });
  if (result < 0) QLOG_APP(agora_text::kAdjustSignalVolumeFailedLog);
}

bool AgoraAudioSupport::JoinChannel(std::string room_id, std::function<void(bool)> completion) {
  // Stored before the checks, so it is replaced even when the join is refused below.
  joinCompletion_ = std::move(completion);
  if (!engine_) return false;
  const rtc::uid_t uid = UidOf(AppContext::GetInstance()->GetAccountInfo().wekNo);
  if (room_id.size() >= kChannelBufferSize) {
    QLOG_APP(agora_text::kChannelTooLongLog) << room_id;  // a cut name would be another room
    return false;
  }
  // The zero-filled buffer supplies the terminator: the size check lets at most 127 bytes through,
  // so the last byte stays NUL.
  std::array<char, kChannelBufferSize> channel{};
  std::memcpy(channel.data(), room_id.data(), room_id.size());
  // Attached before the join, because the engine may report events from its own thread before
  // joinChannel returns.
  GetAgEngineEventHandler().Attach(this);
  const int ret = engine_->joinChannel(nullptr, channel.data(), agora_text::kJoinInfo, uid);
  QLOG_APP(agora_text::kJoinLog) << room_id << static_cast<int64_t>(uid) << ret;
  // True means only that the request was accepted; whether the channel was entered is known later,
  // from the engine's events.
  return ret == 0;
}

// A second call finds wrapper_ null and does nothing. The order matters: detach first so that no
// teardown event reaches this object, leave the channel while the engine exists, then release it
// and forget both pointers, which are dead from there on.
bool AgoraAudioSupport::LeaveChannel() {
  if (!wrapper_) return true;
  GetAgEngineEventHandler().Detach(this);
  if (engine_) {
    engine_->stopPreview();
    engine_->leaveChannel();
  }
  AgoraEngineWrapper::Release();
  wrapper_ = nullptr;
  engine_ = nullptr;
  isPublishing_.store(false);
  return true;
}

void AgoraAudioSupport::StartPublishStream() {
  // The flag records what was asked for, whether or not an engine is there to take the role.
  isPublishing_.store(true);
  if (engine_) engine_->setClientRole(rtc::CLIENT_ROLE_BROADCASTER);
}

void AgoraAudioSupport::StopPublishStream() {
  isPublishing_.store(false);
  if (engine_) engine_->setClientRole(rtc::CLIENT_ROLE_AUDIENCE);
}

bool AgoraAudioSupport::IsPublishing() { return isPublishing_.load(); }

bool AgoraAudioSupport::MuteMic(bool mute) {
  std::array<char, 128> text{};
  const char* value = mute ? "true" : "false";
  std::snprintf(text.data(), text.size(), agora_text::kMuteMeFormat, value, value);
  // Without an engine the result is negative, so the call returns false and the remembered state
  // stays as it was.
  const bool accepted =
      WithAgoraParameters(engine_, [&text](rtc::IRtcEngineParameter& p) { return p.setParameters(text.data()); }) >= 0;
  // Only what the engine took: the mute button must show the microphone as it is.
  if (accepted) micMuted_.store(mute);
  return accepted;
}

bool AgoraAudioSupport::IsMicMuted() { return micMuted_.load(); }

// The listener is not owned and may be read from engine threads, so it must outlive its
// registration here.
void AgoraAudioSupport::SetUserSpeakCallback(IUserSpeakCallback* listener) { speakCallback_.store(listener); }
