// The Zego LiveRoom SDK stand-in: its types, codes and export mark. Strings are UTF-8.
#pragma once

#include <cstdint>

#define ZEGO_API __attribute__((visibility("default")))

namespace ZEGO {
namespace AV {

enum AudioDeviceType { AudioDevice_Input = 0, AudioDevice_Output = 1 };

inline constexpr int kDeviceIdSize = 512;
inline constexpr int kDeviceNameSize = 512;

// One sound device: the id to pass back to the SDK and its name as the sound server gives it.
struct DeviceInfo {
  char szDeviceId[kDeviceIdSize];
  char szDeviceName[kDeviceNameSize];
};

}  // namespace AV

namespace LIVEROOM {

inline constexpr int kUserIdSize = 64;
inline constexpr int kUserNameSize = 256;
inline constexpr int kStreamIdSize = 512;

// A published stream of the room.
struct ZegoStreamInfo {
  char szUserId[kUserIdSize];
  char szUserName[kUserNameSize];
  char szStreamId[kStreamIdSize];
};

// StartPlayingStream refuses a stream beyond this many played at once.
inline constexpr int kMaxPlayingStreams = 12;

enum ZegoStreamUpdateType { StreamAdded = 2001, StreamDeleted = 2002 };

// LoginRoom's role.
enum ZegoRoomRole { Anchor = 1, Audience = 2 };

// StartPublishing's flag (any value is accepted; none changes how this SDK publishes).
enum ZegoPublishFlag { ZEGO_JOIN_PUBLISH = 0, ZEGO_MIX_STREAM = 2, ZEGO_SINGLE_ANCHOR = 4 };

// SetLatencyMode's modes (accepted; this SDK's frames are always 20 ms).
enum ZegoLatencyMode { ZEGO_LATENCY_MODE_NORMAL = 0, ZEGO_LATENCY_MODE_LOW = 1,
                       ZEGO_LATENCY_MODE_NORMAL2 = 2 };

// Error codes of OnInitSDK, OnLoginRoom and OnDisconnect (0: success). The service's and
// the voice link's codes pass through as they are: 1001 bad application id or sign, 1002 no
// live session for the user, 1003 the room is not one the user entered or owns, 2001 the link
// failed, 2002 no answer in time, 2004 the configured service address is unusable.
enum ZegoErrorCode {
  kZegoOk = 0,
  kZegoErrorServiceUnreachable = 2001,
  kZegoErrorTimeout = 2002,
  kZegoErrorSessionEnded = 3001,  // OnDisconnect: the service ended the voice session
};

// OnPublishStateUpdate's state codes.
enum ZegoPublishState {
  kPublishStarted = 0,   // the stream is being sent
  kPublishRefused = 3,   // the service refused the stream (not the publisher's, room left)
  kPublishRetry = 7,     // it could not start now; publish again
};

// OnPlayStateUpdate's state codes.
enum ZegoPlayState {
  kPlayStarted = 0,      // the stream is played
  kPlayNotFound = 6,     // the room has no such stream now; play again later
  kPlayRetry = 7,        // it could not start now (link down); play again
};

}  // namespace LIVEROOM
}  // namespace ZEGO
