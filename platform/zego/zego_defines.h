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

enum ZegoStreamUpdateType { StreamAdded = 2001, StreamDeleted = 2002 };

// LoginRoom's role.
enum ZegoRoomRole { Anchor = 1, Audience = 2 };

// StartPublishing's flag (any value is accepted; none changes how this SDK publishes).
enum ZegoPublishFlag { ZEGO_JOIN_PUBLISH = 0, ZEGO_MIX_STREAM = 2, ZEGO_SINGLE_ANCHOR = 4 };

// SetLatencyMode's modes (accepted; this SDK's frames are always 20 ms).
enum ZegoLatencyMode { ZEGO_LATENCY_MODE_NORMAL = 0, ZEGO_LATENCY_MODE_LOW = 1,
                       ZEGO_LATENCY_MODE_NORMAL2 = 2 };

// Error codes of OnInitSDK, OnLoginRoom and OnLogoutRoom (0: success).
enum ZegoErrorCode {
  kZegoOk = 0,
  kZegoErrorNotInitialised = 10001,
  kZegoErrorServiceUnreachable = 10002,  // the voice link could not be made
  kZegoErrorLoginRefused = 10003,        // the service refused the login
  kZegoErrorTimeout = 10004,             // the service did not answer in time
  kZegoErrorLinkLost = 10005,            // the link broke and could not be restored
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
