// The Agora RTC SDK stand-in (libagora_rtc_sdk.so): the voice channel of a chat room on the
// local service, over the media core. The program loads the library with dlopen and finds one
// function in it by name, the engine factory (kAgoraFactoryName); everything else goes
// through the engine's interfaces below. Strings are UTF-8 (the "ANSI code page" here).
// Results: 0 or more on success, a negative ERROR_CODE_TYPE on failure.
// Debug fault hooks: platform/agora/README.md.
#pragma once

#include <cstddef>

namespace agora {
namespace rtc {

typedef unsigned int uid_t;

enum ERROR_CODE_TYPE {
  ERR_OK = 0,
  ERR_FAILED = 1,
  ERR_INVALID_ARGUMENT = 2,
  ERR_NOT_READY = 3,        // not initialised, or no channel joined
  ERR_NOT_SUPPORTED = 4,
  ERR_REFUSED = 5,          // the service or a debug hook refused it
  ERR_NOT_INITIALIZED = 7,
  ERR_JOIN_CHANNEL_REJECTED = 17,
  ERR_LEAVE_CHANNEL_REJECTED = 18,
  ERR_ALREADY_IN_USE = 19,
  ERR_INVALID_APP_ID = 101,
  ERR_INVALID_CHANNEL_NAME = 102,
  // onError when the service ended the session (the channel is left). A failed join reports
  // the service's refusal (1001 application, 1002 user, 1003 room, 1004 uid in use) or the
  // link's failure (2001 link, 2002 time-out, 2004 address) as its code.
  ERR_SESSION_ENDED = 3001,
};

enum INTERFACE_ID_TYPE {
  AGORA_IID_AUDIO_DEVICE_MANAGER = 1,
  AGORA_IID_VIDEO_DEVICE_MANAGER = 2,  // no video here: never served
  AGORA_IID_RTC_ENGINE_PARAMETER = 3,
};

// The argument enums have int as their fixed type: callers pass values they read as numbers,
// and the engine refuses the out-of-range ones, which only holds a defined value if every int
// is one of the type's values.
enum CLIENT_ROLE_TYPE : int { CLIENT_ROLE_BROADCASTER = 1, CLIENT_ROLE_AUDIENCE = 2 };
enum CHANNEL_PROFILE_TYPE : int { CHANNEL_PROFILE_COMMUNICATION = 0, CHANNEL_PROFILE_LIVE_BROADCASTING = 1 };
// Profiles 3 and 4 send stereo at a higher rate in the real service; here every profile sends
// the core's Opus mono at 32 kb/s, and the values are checked and kept only.
enum AUDIO_PROFILE_TYPE : int {
  AUDIO_PROFILE_DEFAULT = 0,
  AUDIO_PROFILE_SPEECH_STANDARD = 1,
  AUDIO_PROFILE_MUSIC_STANDARD = 2,
  AUDIO_PROFILE_MUSIC_STANDARD_STEREO = 3,
  AUDIO_PROFILE_MUSIC_HIGH_QUALITY = 4,
  AUDIO_PROFILE_MUSIC_HIGH_QUALITY_STEREO = 5,
};
enum AUDIO_SCENARIO_TYPE : int {
  AUDIO_SCENARIO_DEFAULT = 0,
  AUDIO_SCENARIO_CHATROOM_ENTERTAINMENT = 1,
  AUDIO_SCENARIO_EDUCATION = 2,
  AUDIO_SCENARIO_GAME_STREAMING = 3,
  AUDIO_SCENARIO_SHOWROOM = 4,
  AUDIO_SCENARIO_CHATROOM_GAMING = 5,
};

inline constexpr std::size_t MAX_DEVICE_ID_LENGTH = 512;

struct AudioVolumeInfo {
  uid_t uid;              // 0: the local user
  unsigned int volume;    // 0..255
};

// The engine's events, on the engine's own event thread; none after release() returns.
class IRtcEngineEventHandler {
 public:
  virtual ~IRtcEngineEventHandler() = default;
  virtual void onJoinChannelSuccess(const char* /*channel*/, uid_t /*uid*/, int /*elapsed*/) {}
  // The link broke and the channel was joined again.
  virtual void onRejoinChannelSuccess(const char* /*channel*/, uid_t /*uid*/, int /*elapsed*/) {}
  virtual void onLeaveChannel() {}
  virtual void onError(int /*err*/, const char* /*msg*/) {}
  // Each `interval` ms (parameter "che.audio.volume_indication"): the local user (uid 0) and
  // every remote user played, with the loudest's volume as the total.
  virtual void onAudioVolumeIndication(const AudioVolumeInfo* /*speakers*/,
                                       unsigned int /*speakerNumber*/, int /*totalVolume*/) {}
  virtual void onUserJoined(uid_t /*uid*/, int /*elapsed*/) {}    // a remote user sends
  virtual void onUserOffline(uid_t /*uid*/, int /*reason*/) {}   // ... and stopped
  virtual void onConnectionLost() {}
};

struct RtcEngineContext {
  IRtcEngineEventHandler* eventHandler = nullptr;  // not owned; outlives the engine
  const char* appId = nullptr;
};

// Parameters. Keys honoured: "rtc.log_file" (string: the SDK's log file), "rtc.audio.mute_me"
// and "che.audio.mute_me" (bool: stop sending the microphone), "che.audio.loopback.recording"
// (bool), "che.audio.playout.signal.volume" (int 0..400, percent of the received sound),
// "che.audio.specify.codec" (string; "OPUS" and "HEAAC_2ch" accepted, both carried as Opus),
// "che.audio.volume_indication" (object {"interval": ms (0 off, else at least 200),
// "smooth": 0..10}), "che.audio.set_file_as_playout_volume" (int 0..400: the aux level; kept).
// An unknown key or a value of the wrong type: ERR_INVALID_ARGUMENT.
class IRtcEngineParameter {
 public:
  virtual void release() = 0;
  virtual int setBool(const char* key, bool value) = 0;
  virtual int setInt(const char* key, int value) = 0;
  virtual int setString(const char* key, const char* value) = 0;
  // `value` is a JSON text.
  virtual int setObject(const char* key, const char* value) = 0;
  // A JSON object of keys and values, each applied as above; all or nothing.
  virtual int setParameters(const char* parameters) = 0;
  // The engine's form of a file path (absolute, "/" separated) into out[size] (NUL-ended).
  virtual int convertPath(const char* filePath, char* out, std::size_t size) = 0;

 protected:
  ~IRtcEngineParameter() = default;
};

class IAudioDeviceCollection {
 public:
  virtual int getCount() = 0;
  // Name and id, each NUL-ended into MAX_DEVICE_ID_LENGTH bytes.
  virtual int getDevice(int index, char deviceName[MAX_DEVICE_ID_LENGTH],
                        char deviceId[MAX_DEVICE_ID_LENGTH]) = 0;
  virtual void release() = 0;

 protected:
  ~IAudioDeviceCollection() = default;
};

// Devices; empty lists and ERR_NOT_READY without a sound server. Volumes 0..255.
class IAudioDeviceManager {
 public:
  virtual IAudioDeviceCollection* enumeratePlaybackDevices() = 0;
  virtual IAudioDeviceCollection* enumerateRecordingDevices() = 0;
  // The device in use (the server's default until one is set).
  virtual int getPlaybackDevice(char deviceId[MAX_DEVICE_ID_LENGTH]) = 0;
  virtual int getRecordingDevice(char deviceId[MAX_DEVICE_ID_LENGTH]) = 0;
  virtual int setPlaybackDevice(const char deviceId[MAX_DEVICE_ID_LENGTH]) = 0;
  virtual int setRecordingDevice(const char deviceId[MAX_DEVICE_ID_LENGTH]) = 0;
  virtual int getPlaybackDeviceVolume(int* volume) = 0;
  virtual int setPlaybackDeviceVolume(int volume) = 0;
  virtual int getRecordingDeviceVolume(int* volume) = 0;
  virtual int setRecordingDeviceVolume(int volume) = 0;
  virtual void release() = 0;

 protected:
  ~IAudioDeviceManager() = default;
};

class IRtcEngine {
 public:
  // Binds the handler and the application id; again after a first call rebinds them.
  virtual int initialize(const RtcEngineContext& context) = 0;
  // Ends the engine: returns at once (the channel is left and the threads end behind it, with
  // no event after this call); the object is gone afterwards.
  virtual void release(bool sync = false) = 0;
  // AGORA_IID_RTC_ENGINE_PARAMETER: an IRtcEngineParameter*; AGORA_IID_AUDIO_DEVICE_MANAGER:
  // an IAudioDeviceManager*; each released by its user.
  virtual int queryInterface(INTERFACE_ID_TYPE iid, void** inter) = 0;
  // Joins the channel as `uid` (not 0); success arrives as onJoinChannelSuccess. The token may
  // be null. The client role stays AUDIENCE (receive only) until set.
  virtual int joinChannel(const char* token, const char* channelId, const char* info,
                          uid_t uid) = 0;
  virtual int leaveChannel() = 0;
  virtual int setClientRole(CLIENT_ROLE_TYPE role) = 0;
  virtual int setChannelProfile(CHANNEL_PROFILE_TYPE profile) = 0;
  virtual int setAudioProfile(AUDIO_PROFILE_TYPE profile, AUDIO_SCENARIO_TYPE scenario) = 0;
  virtual int disableVideo() = 0;
  virtual int stopPreview() = 0;

 protected:
  ~IRtcEngine() = default;
};

}  // namespace rtc
}  // namespace agora

// The factory's exported name; the library's file name.
inline constexpr char kAgoraFactoryName[] = "createAgoraRtcEngine";
inline constexpr char kAgoraLibraryName[] = "libagora_rtc_sdk.so";
// A new engine each call (null when the SDK cannot start its threads).
using AgoraRtcEngineFactory = agora::rtc::IRtcEngine* (*)();
