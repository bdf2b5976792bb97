// The Zego LiveRoom SDK stand-in's callback interfaces. Every callback runs on the SDK's one
// callback thread, except OnAuxCallback, which runs on its audio thread once every 20 ms
// while the aux input is enabled. After UnInitSDK returns none runs any more.
#pragma once

#include "platform/zego/zego_defines.h"

namespace ZEGO {
namespace LIVEROOM {

class IRoomCallback {
 public:
  virtual ~IRoomCallback() = default;
  // InitSDK's outcome, 0 on success.
  virtual void OnInitSDK(int nError) = 0;
  // LoginRoom's outcome: 0 on success with the streams the room already has.
  virtual void OnLoginRoom(int errorCode, const char* pszRoomID, const ZegoStreamInfo* pStreamInfo,
                           unsigned int streamCount) = 0;
  // Streams added (StreamAdded) or removed (StreamDeleted) after the login.
  virtual void OnStreamUpdated(ZegoStreamUpdateType type, ZegoStreamInfo* pStreamInfo,
                               unsigned int streamCount, const char* pszRoomID) = 0;
  // The link broke; the SDK reconnects with back-off.
  virtual void OnTempBroken(int /*errorCode*/, const char* /*pszRoomID*/) {}
  // The link was restored with the login, publication and plays.
  virtual void OnReconnect(int /*errorCode*/, const char* /*pszRoomID*/) {}
  // The room is lost for good: the service ended the session (kZegoErrorSessionEnded) or
  // refused the login on reconnection (its code). Log in again to go on.
  virtual void OnDisconnect(int /*errorCode*/, const char* /*pszRoomID*/) {}
};

class ILivePublisherCallback {
 public:
  virtual ~ILivePublisherCallback() = default;
  virtual void OnPublishStateUpdate(int stateCode, const char* pszStreamID) = 0;
  // The aux input's next 20 ms: pData holds *pDataLen bytes of room (the capacity); the
  // callee fills it with signed 16-bit PCM and sets *pDataLen to the bytes filled (0: none),
  // *pSampleRate and *pNumChannels (1 or 2). Called on the audio thread; no allocation there.
  virtual void OnAuxCallback(unsigned char* pData, int* pDataLen, int* pSampleRate,
                             int* pNumChannels) = 0;
};

class ILivePlayerCallback {
 public:
  virtual ~ILivePlayerCallback() = default;
  virtual void OnPlayStateUpdate(int stateCode, const char* pszStreamID) = 0;
};

}  // namespace LIVEROOM

namespace AV {

// Device notices: registered like the others; this SDK does not watch the devices and has
// no notice to give.
class IZegoDeviceStateCallback {
 public:
  virtual ~IZegoDeviceStateCallback() = default;
};

}  // namespace AV
}  // namespace ZEGO
