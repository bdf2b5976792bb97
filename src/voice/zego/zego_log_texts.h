// The Zego engine's and its sink's log lines (level app). Support staff search the logs for
// these texts, so they stay as they are.
#pragma once

namespace zego_log {

inline constexpr wchar_t kJoinChannel[] = L"ZegoAudioSupport::JoinChannel roomId = {0}";
inline constexpr wchar_t kLeaveChannel[] = L"ZegoAudioSupport::LeaveChannel";
inline constexpr wchar_t kEnableMic[] = L"LIVEROOM::EnableMic enableMic = {0}, ret = {1}";
inline constexpr wchar_t kStartPublish[] = L"ZegoAudioSupport::StartPublishStream myStreamId_ = {0}";
inline constexpr wchar_t kDelayStartPublish[] = L"ZegoAudioSupport::DelayStartPublishStream";
inline constexpr wchar_t kDelayStartPlay[] = L"ZegoAudioSupport::DelayStartPlayStream streamID = {0} ";
inline constexpr wchar_t kStartPlay[] = L"ZegoAudioSupport::StartPlayStream streamID = {0}, ret = {1} ";
inline constexpr wchar_t kPlayFailed[] = L"ZegoAudioSupport::OnStartPlayStreamFailed failedStreamId = {0}";
inline constexpr wchar_t kPlayInvalid[] = L"ZegoAudioSupport::OnStartPlayStreamFailed invalidStreamId = {0}";
inline constexpr wchar_t kStopPlay[] = L"ZegoAudioSupport::StopPlayingStream streamID = {0}, ret = {1} ";
// Ours: where the engine holds back what would otherwise be heard or retried for ever.
inline constexpr wchar_t kUnwantedPublication[] =
    L"ZegoAudioSupport: publication {0} is no longer wanted, stopping it";
inline constexpr wchar_t kPlayRetriesExhausted[] =
    L"ZegoAudioSupport: stream {0} refused {1} times, no further retry";
inline constexpr wchar_t kNoMusicCapture[] =
    L"ZegoAudioSupport::StartHookMusicPlayer {0}: music capture did not start";

inline constexpr wchar_t kOnInitSdk[] = L"OnInitSDK nError = {0}";
inline constexpr wchar_t kOnLoginRoom[] = L"OnLoginRoom errorCode = {0}";
inline constexpr wchar_t kOnStreamUpdated[] = L"OnStreamUpdated type = {0}";
// The separator after the state is the full-width comma U+FF0C.
inline constexpr wchar_t kOnPublishState[] = L"OnPublishStateUpdate stateCode = {0}\uFF0C streamID = {1}";
inline constexpr wchar_t kOnPlayState[] = L"ZegoCallback::OnPlayStateUpdate stateCode = {0}, StreamID = {1}";

}  // namespace zego_log
