// The Zego LiveRoom SDK stand-in (libzegoliveroom.so): the voice room of a chat room on the
// local service, over the media core. One SDK instance per process, between InitSDK and
// UnInitSDK. Strings are UTF-8. Calls may come from any thread; callbacks run on the SDK's
// own thread (zego_callbacks.h). Debug fault hooks: platform/zego/README.md.
#pragma once

#include "platform/zego/zego_callbacks.h"
#include "platform/zego/zego_defines.h"

namespace ZEGO {
namespace LIVEROOM {

// Set-up, before InitSDK (kept across UnInitSDK).
ZEGO_API bool SetLogDir(const char* pszLogDir);  // the SDK's log file "zegoliveroom.log" there
ZEGO_API void SetBusinessType(int nType);
ZEGO_API bool SetUser(const char* pszUserID, const char* pszUserName);  // user id: session token
ZEGO_API void SetUseTestEnv(bool bTestEnv);  // no test environment: true is ignored
// The callback sinks (null: none). Not owned; they must outlive UnInitSDK.
ZEGO_API bool SetRoomCallback(IRoomCallback* pCB);
ZEGO_API bool SetLivePublisherCallback(ILivePublisherCallback* pCB);
ZEGO_API bool SetLivePlayerCallback(ILivePlayerCallback* pCB);
ZEGO_API bool SetDeviceStateCallback(AV::IZegoDeviceStateCallback* pCB);

// Starts the SDK: its callback thread and its media core. False for a sign that is not 32
// bytes or when already started; OnInitSDK follows a true.
ZEGO_API bool InitSDK(unsigned int uiAppID, unsigned char* pBufAppSignature, int nSignatureSize);
// Leaves the room, stops every stream and the threads; no callback runs after it returns.
ZEGO_API bool UnInitSDK();

// Switches. False before InitSDK.
ZEGO_API bool EnableCamera(bool bEnable, int nChannelIndex = 0);  // audio only: true refused
ZEGO_API bool EnableMic(bool bEnable);
ZEGO_API bool EnableAux(bool bEnable);  // true: OnAuxCallback is asked every 20 ms and sent
ZEGO_API bool MuteAux(bool bMute);      // true: the aux is sent but not played locally
ZEGO_API bool EnableNoiseSuppress(bool bEnable);  // no suppressor here: true refused
// Loopback capture: what the computer plays is mixed into what is sent.
ZEGO_API bool EnableLoopback(bool bEnable);
// Play volume 0..200 (100: as sent), of one stream being played, or (null or empty id) of all.
ZEGO_API bool SetPlayVolume(int volume, const char* pszStreamID = nullptr);
ZEGO_API bool SetLatencyMode(ZegoLatencyMode mode);
ZEGO_API bool SetAudioChannelCount(int count);  // 1 or 2: the next publication's channels

// True when the request went out; the outcome arrives as OnLoginRoom. False before InitSDK,
// while another login is in the room, or without a user.
ZEGO_API bool LoginRoom(const char* pszRoomID, int role, const char* pszRoomName = "");
ZEGO_API bool LogoutRoom();

// The one local stream; its states arrive as OnPublishStateUpdate.
ZEGO_API bool StartPublishing(const char* pszTitle, const char* pszStreamID, int flag,
                              const char* pszParams = nullptr);
ZEGO_API bool StopPublishing(int flag = 0, const char* pszMsg = nullptr, int nChannelIndex = 0);

// Remote streams: at most 12 played at once (the 13th is refused). States arrive as
// OnPlayStateUpdate. `pView` is for video and must be null.
ZEGO_API bool StartPlayingStream(const char* pszStreamID, void* pView,
                                 const char* pszParams = nullptr);
ZEGO_API bool StopPlayingStream(const char* pszStreamID);

// Level of what is sent over the last 200 ms, 0..100 (0 when nothing is sent).
ZEGO_API float GetCaptureSoundLevel();

// Devices; ids as the sound server names them. Empty, null or false before InitSDK and
// without a sound server. The default device's id into a buffer of *pnDeviceIdLength bytes
// (in: its size; out: the id's length), always NUL-terminated.
ZEGO_API void GetDefaultAudioDeviceId(AV::AudioDeviceType deviceType, char* pszDeviceId,
                                      unsigned int* pnDeviceIdLength);
// The SDK's own array of deviceCount records, valid until the next call of the same type or
// UnInitSDK; null when there is none.
ZEGO_API AV::DeviceInfo* GetAudioDeviceList(AV::AudioDeviceType deviceType, int& nDeviceCount);
ZEGO_API bool SetAudioDevice(AV::AudioDeviceType deviceType, const char* pszDeviceId);
// Device volumes 0..100; -1 for a device the server does not list.
ZEGO_API int GetMicDeviceVolume(const char* pszDeviceId);
ZEGO_API void SetMicDeviceVolume(const char* pszDeviceId, int volume);
ZEGO_API int GetSpeakerSimpleVolume(const char* pszDeviceId);
ZEGO_API void SetSpeakerSimpleVolume(const char* pszDeviceId, int volume);

}  // namespace LIVEROOM

namespace AUDIODEVICE {

// 1: the next publication captures and sends stereo (with SetAudioChannelCount 2).
ZEGO_API void EnableCaptureStereo(int nEnable);

}  // namespace AUDIODEVICE
}  // namespace ZEGO
