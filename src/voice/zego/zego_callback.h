// The Zego SDK's callbacks for one ZegoAudioSupport: the login result, the room's streams,
// the publication's and plays' states and the aux input. Runs on the SDK's threads and only
// hands over to the engine, which posts its work to the UI thread.
#pragma once

#include "platform/zego/zego_callbacks.h"

class ZegoAudioSupport;

class ZegoCallback : public ZEGO::LIVEROOM::IRoomCallback,
                     public ZEGO::LIVEROOM::ILivePublisherCallback,
                     public ZEGO::LIVEROOM::ILivePlayerCallback,
                     public ZEGO::AV::IZegoDeviceStateCallback {
 public:
  explicit ZegoCallback(ZegoAudioSupport* engine) : engine_(engine) {}

  void OnInitSDK(int nError) override;
  void OnLoginRoom(int errorCode, const char* pszRoomID, const ZEGO::LIVEROOM::ZegoStreamInfo* pStreamInfo,
                   unsigned int streamCount) override;
  void OnStreamUpdated(ZEGO::LIVEROOM::ZegoStreamUpdateType type, ZEGO::LIVEROOM::ZegoStreamInfo* pStreamInfo,
                       unsigned int streamCount, const char* pszRoomID) override;
  void OnPublishStateUpdate(int stateCode, const char* pszStreamID) override;
  void OnAuxCallback(unsigned char* pData, int* pDataLen, int* pSampleRate, int* pNumChannels) override;
  void OnPlayStateUpdate(int stateCode, const char* pszStreamID) override;

 private:
  ZegoAudioSupport* const engine_;  // owns this sink
};
