/*
 * Turns the SDK's raw pointers and state codes into engine calls. Room, publish and play events
 * are logged first, then passed on with ids copied into std::string, so the engine gets no pointer
 * into the SDK's arrays. The aux callback instead works in place on the SDK's buffer.
 */
#include "voice/zego/zego_callback.h"

#include <cstring>
#include <string>
#include <vector>

#include "app/log/log.h"
#include "voice/zego/music_samples.h"
#include "voice/zego/zego_audio_support.h"
#include "voice/zego/zego_log_texts.h"

namespace LIVEROOM = ZEGO::LIVEROOM;

namespace {

// Building a std::string from a null pointer is undefined, so null becomes the empty string.
std::string Text(const char* text) { return text ? text : ""; }

std::vector<std::string> StreamIds(const LIVEROOM::ZegoStreamInfo* streams, unsigned int count) {
  std::vector<std::string> ids;
  // A null array gives an empty list whatever the count says.
  if (!streams) return ids;
  ids.reserve(count);
  for (unsigned int i = 0; i < count; ++i) {
    const char* id = streams[i].szStreamId;
    // The bound keeps the read within kStreamIdSize characters when an id has no terminating zero.
    ids.emplace_back(id, strnlen(id, LIVEROOM::kStreamIdSize));
  }
  return ids;
}

}  // namespace

void ZegoCallback::OnInitSDK(int nError) { QLOG_APP(zego_log::kOnInitSdk) << nError; }

void ZegoCallback::OnLoginRoom(int errorCode, const char* pszRoomID, const LIVEROOM::ZegoStreamInfo* pStreamInfo,
                               unsigned int streamCount) {
  QLOG_APP(zego_log::kOnLoginRoom) << errorCode;
  // A failed login passes on no streams, even if the SDK supplied some.
  engine_->OnVoiceLoginResult(errorCode, Text(pszRoomID), errorCode == 0 ? StreamIds(pStreamInfo, streamCount)
                                                        : std::vector<std::string>());
}

void ZegoCallback::OnStreamUpdated(LIVEROOM::ZegoStreamUpdateType type, LIVEROOM::ZegoStreamInfo* pStreamInfo,
                                   unsigned int streamCount, const char* /*pszRoomID*/) {
  QLOG_APP(zego_log::kOnStreamUpdated) << static_cast<int>(type);
  for (const std::string& id : StreamIds(pStreamInfo, streamCount)) {
    // Every type other than StreamAdded stops the play.
    if (type == LIVEROOM::StreamAdded) {
      engine_->PostStartPlayStream(id);
    } else {
      engine_->PostStopPlayingStream(id);
    }
  }
}

void ZegoCallback::OnPublishStateUpdate(int stateCode, const char* pszStreamID) {
  QLOG_APP(zego_log::kOnPublishState) << stateCode << Text(pszStreamID);
  if (stateCode == LIVEROOM::kPublishStarted) {
    engine_->OnPublishStarted();
  } else if (stateCode == LIVEROOM::kPublishRetry) {
    // States other than these two are only logged.
    engine_->DelayStartPublishStream();
  }
}

void ZegoCallback::OnPlayStateUpdate(int stateCode, const char* pszStreamID) {
  QLOG_APP(zego_log::kOnPlayState) << stateCode << Text(pszStreamID);
  if (stateCode == LIVEROOM::kPlayNotFound || stateCode == LIVEROOM::kPlayRetry) {
    engine_->DelayStartPlayStream(Text(pszStreamID));
  }
}

// Music enters here while the aux input is on: the captured samples at the chosen volume.
void ZegoCallback::OnAuxCallback(unsigned char* pData, int* pDataLen, int* pSampleRate, int* pNumChannels) {
  if (!pDataLen) return;
  if (!engine_->FillMusicData(pData, pDataLen, pSampleRate, pNumChannels)) {
    *pDataLen = 0;
    return;
  }
  // The length is read after the fill, so scaling covers what the fill reported.
  ScaleMusicSamples(pData, *pDataLen, engine_->GetMusicVolume());
}
