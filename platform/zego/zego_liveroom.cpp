// The exported functions: each checks its arguments, logs, and acts on the instance.
#include "platform/zego/zego_liveroom.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/zego/zego_sdk.h"

namespace ZEGO {

namespace {

using zego_sdk::Log;

constexpr int kSignSize = 32;
constexpr char kLogFileName[] = "zegoliveroom.log";

// Makes null and "" the same to the functions below; building a std::string from null is
// undefined.
std::string Text(const char* text) { return text ? text : ""; }

// Any value other than AudioDevice_Input counts as output.
media::DeviceKind Kind(AV::AudioDeviceType type) {
  return type == AV::AudioDevice_Input ? media::DeviceKind::kInput : media::DeviceKind::kOutput;
}

// Runs `action` on the current instance, or answers `otherwise` before InitSDK.
template <typename F, typename R>
R WithInstance(F action, R otherwise) {
  // The local shared_ptr keeps the instance alive until the action is done, even if UnInitSDK lets
  // go of it on another thread meanwhile.
  std::shared_ptr<zego_sdk::Instance> instance = zego_sdk::Current();
  return instance ? action(*instance) : otherwise;
}

}  // namespace

namespace LIVEROOM {

bool SetLogDir(const char* pszLogDir) {
  std::string dir = Text(pszLogDir);
  // Also guards back() below, which is undefined on an empty string. "/var/log/app" and
  // "/var/log/app/" then both give "/var/log/app/zegoliveroom.log".
  if (dir.empty()) return false;
  if (dir.back() != '/') dir += '/';
  return zego_sdk::GetSetup().log.Open(dir + kLogFileName);
}

// The setup exists apart from the instance, so this and the other setters that use it work before
// InitSDK.
void SetBusinessType(int nType) {
  zego_sdk::Setup& setup = zego_sdk::GetSetup();
  std::lock_guard lock(setup.mutex);
  setup.business_type = nType;
}

bool SetUser(const char* pszUserID, const char* pszUserName) {
  const std::string user_id = Text(pszUserID);
  // The id must fit ZegoStreamInfo::szUserId with its terminator: 63 bytes pass, 64 are refused.
  // The name is taken at any length, and a null one becomes empty.
  if (user_id.empty() || user_id.size() >= kUserIdSize) return false;
  zego_sdk::Setup& setup = zego_sdk::GetSetup();
  std::lock_guard lock(setup.mutex);
  setup.user_id = user_id;
  setup.user_name = Text(pszUserName);
  // The user id is the session token: no line of the SDK's log shows it.
  setup.log.Hide(user_id);
  return true;
}

void SetUseTestEnv(bool bTestEnv) {
  if (bTestEnv) Log("SetUseTestEnv true: there is no test environment; the service configured is used");
}

// Null is accepted like any other pointer, and the answer is true in either case; the same holds
// for the three setters below.
bool SetRoomCallback(IRoomCallback* pCB) {
  zego_sdk::GetSetup().room = pCB;
  return true;
}

bool SetLivePublisherCallback(ILivePublisherCallback* pCB) {
  zego_sdk::GetSetup().publisher = pCB;
  return true;
}

bool SetLivePlayerCallback(ILivePlayerCallback* pCB) {
  zego_sdk::GetSetup().player = pCB;
  return true;
}

bool SetDeviceStateCallback(AV::IZegoDeviceStateCallback* pCB) {
  zego_sdk::GetSetup().device = pCB;
  return true;
}

bool InitSDK(unsigned int uiAppID, unsigned char* pBufAppSignature, int nSignatureSize) {
  // Checked before the copy, which reads nSignatureSize bytes from the caller's buffer. The copy
  // is a vector of its own, so the engine does not depend on that buffer after the call.
  if (!pBufAppSignature || nSignatureSize != kSignSize) {
    Log("InitSDK refused: the sign must be 32 bytes");
    return false;
  }
  const bool ok = zego_sdk::Init(uiAppID, std::vector<std::uint8_t>(pBufAppSignature, pBufAppSignature + nSignatureSize));
  Log("InitSDK " + std::to_string(uiAppID) + (ok ? "" : " refused (started already, or no thread or media)"));
  return ok;
}

bool UnInitSDK() {
  const bool ok = zego_sdk::UnInit();
  Log(ok ? "UnInitSDK" : "UnInitSDK: not started");
  return ok;
}

// There is no video, so switching the camera off succeeds as already done and switching it on is
// refused. Before InitSDK both answer false.
bool EnableCamera(bool bEnable, int /*nChannelIndex*/) {
  return WithInstance([bEnable](zego_sdk::Instance&) { return !bEnable; }, false);
}

bool EnableMic(bool bEnable) {
  return WithInstance(
      [bEnable](zego_sdk::Instance& instance) {
        // Looked up at each call, ahead of the media core, so a refused call leaves the microphone
        // as it was.
        if (instance.faults().config().mic_refused) {
          Log("EnableMic refused (debug fault mic_refused)");
          return false;
        }
        instance.media().SetMicEnabled(bEnable);
        return true;
      },
      false);
}

bool EnableAux(bool bEnable) {
  return WithInstance([bEnable](zego_sdk::Instance& instance) { return instance.EnableAux(bEnable); }, false);
}

bool MuteAux(bool bMute) {
  return WithInstance(
      [bMute](zego_sdk::Instance& instance) {
        // Inverted: muting switches the local playout off. The aux input's own switch, EnableAux,
        // is not touched.
        instance.media().SetAuxLocalPlayout(!bMute);
        return true;
      },
      false);
}

// Answers like EnableCamera: off is already the case, on is refused.
bool EnableNoiseSuppress(bool bEnable) {
  return WithInstance([bEnable](zego_sdk::Instance&) { return !bEnable; }, false);
}

bool EnableLoopback(bool bEnable) {
  return WithInstance(
      [bEnable](zego_sdk::Instance& instance) {
        instance.media().SetLoopbackCapture(bEnable);
        return true;
      },
      false);
}

// The volume goes on as given; unlike the device volumes below, it is not clamped here.
bool SetPlayVolume(int volume, const char* pszStreamID) {
  return WithInstance(
      [volume, id = Text(pszStreamID)](zego_sdk::Instance& instance) { return instance.SetPlayVolume(volume, id); },
      false);
}

bool SetLatencyMode(ZegoLatencyMode mode) {
  // An enum argument can hold a value outside its names, such as 3. A valid mode is then dropped,
  // and the answer just tells whether the SDK is started.
  if (mode < ZEGO_LATENCY_MODE_NORMAL || mode > ZEGO_LATENCY_MODE_NORMAL2) return false;
  return WithInstance([](zego_sdk::Instance&) { return true; }, false);
}

bool SetAudioChannelCount(int count) {
  return WithInstance([count](zego_sdk::Instance& instance) { return instance.SetAudioChannelCount(count); }, false);
}

bool LoginRoom(const char* pszRoomID, int role, const char* pszRoomName) {
  // The role is checked but not passed on: 1 and 2 log in alike, and any other value is refused
  // even before the instance is looked up.
  if (role != Anchor && role != Audience) return false;
  return WithInstance(
      [room = Text(pszRoomID), name = Text(pszRoomName)](zego_sdk::Instance& instance) {
        return instance.LoginRoom(room, name);
      },
      false);
}

bool LogoutRoom() {
  return WithInstance([](zego_sdk::Instance& instance) { return instance.LogoutRoom(); }, false);
}

// The stream id is the one argument used; title, flag and parameters have no effect.
bool StartPublishing(const char* /*pszTitle*/, const char* pszStreamID, int /*flag*/, const char* /*pszParams*/) {
  return WithInstance(
      [id = Text(pszStreamID)](zego_sdk::Instance& instance) { return instance.StartPublishing(id); }, false);
}

bool StopPublishing(int /*flag*/, const char* /*pszMsg*/, int /*nChannelIndex*/) {
  return WithInstance([](zego_sdk::Instance& instance) { return instance.StopPublishing(); }, false);
}

bool StartPlayingStream(const char* pszStreamID, void* pView, const char* /*pszParams*/) {
  if (pView) return false;  // no video here
  return WithInstance(
      [id = Text(pszStreamID)](zego_sdk::Instance& instance) { return instance.StartPlaying(id); }, false);
}

bool StopPlayingStream(const char* pszStreamID) {
  return WithInstance(
      [id = Text(pszStreamID)](zego_sdk::Instance& instance) { return instance.StopPlaying(id); }, false);
}

float GetCaptureSoundLevel() {
  return WithInstance(
      [](zego_sdk::Instance& instance) {
        // kZego selects the scale of the level the media core returns.
        return static_cast<float>(instance.media().CaptureLevel(media::LevelScale::kZego));
      },
      0.0f);
}

// *pnDeviceIdLength comes in as the buffer's size with the terminator and goes out as the id's
// length without it. Before InitSDK the id is empty and the length 0.
void GetDefaultAudioDeviceId(AV::AudioDeviceType deviceType, char* pszDeviceId, unsigned int* pnDeviceIdLength) {
  if (!pszDeviceId || !pnDeviceIdLength || *pnDeviceIdLength == 0) return;
  const std::string id = WithInstance(
      [deviceType](zego_sdk::Instance& instance) { return instance.media().DefaultDevice(Kind(deviceType)); },
      std::string());
  // The subtraction cannot wrap, as a size of 0 has returned above. With a size of 8 and an id of
  // 10 bytes, 7 are copied, the terminator goes to index 7 and 7 is reported.
  const std::size_t length = std::min<std::size_t>(*pnDeviceIdLength - 1, id.size());
  std::memcpy(pszDeviceId, id.data(), length);
  pszDeviceId[length] = '\0';
  *pnDeviceIdLength = static_cast<unsigned int>(length);
}

AV::DeviceInfo* GetAudioDeviceList(AV::AudioDeviceType deviceType, int& nDeviceCount) {
  // Cleared first, so a call before InitSDK gives null and 0 and not the caller's old count.
  nDeviceCount = 0;
  return WithInstance(
      [deviceType, &nDeviceCount](zego_sdk::Instance& instance) {
        return instance.DeviceList(deviceType, nDeviceCount);
      },
      static_cast<AV::DeviceInfo*>(nullptr));
}

bool SetAudioDevice(AV::AudioDeviceType deviceType, const char* pszDeviceId) {
  return WithInstance(
      [deviceType, id = Text(pszDeviceId)](zego_sdk::Instance& instance) {
        // Tested before SelectDevice, so the refused choice never reaches the media core.
        if (instance.faults().config().device_refused) {
          Log("SetAudioDevice refused (debug fault device_refused)");
          return false;
        }
        const bool ok = instance.media().SelectDevice(Kind(deviceType), id);
        Log("SetAudioDevice " + std::to_string(deviceType) + " " + id + (ok ? "" : " refused"));
        return ok;
      },
      false);
}

namespace {

// No reading gives -1. A reading is clamped to 0 to 100, so it cannot come out as -1 itself: 130
// becomes 100 and -5 becomes 0.
int DeviceVolume(media::DeviceKind kind, const char* id) {
  return WithInstance(
      [kind, id = Text(id)](zego_sdk::Instance& instance) {
        const std::optional<int> volume = instance.media().DeviceVolume(kind, id);
        return volume ? std::clamp(*volume, 0, 100) : -1;
      },
      -1);
}

// Clamps what is asked for in the same way, so 150 sets 100. The result is dropped because the
// public setters return nothing; before InitSDK the call does nothing.
void SetDeviceVolume(media::DeviceKind kind, const char* id, int volume) {
  WithInstance(
      [kind, id = Text(id), volume](zego_sdk::Instance& instance) {
        return instance.media().SetDeviceVolume(kind, id, std::clamp(volume, 0, 100));
      },
      false);
}

}  // namespace

int GetMicDeviceVolume(const char* pszDeviceId) { return DeviceVolume(media::DeviceKind::kInput, pszDeviceId); }
void SetMicDeviceVolume(const char* pszDeviceId, int volume) {
  SetDeviceVolume(media::DeviceKind::kInput, pszDeviceId, volume);
}
int GetSpeakerSimpleVolume(const char* pszDeviceId) { return DeviceVolume(media::DeviceKind::kOutput, pszDeviceId); }
void SetSpeakerSimpleVolume(const char* pszDeviceId, int volume) {
  SetDeviceVolume(media::DeviceKind::kOutput, pszDeviceId, volume);
}

}  // namespace LIVEROOM

namespace AUDIODEVICE {

// Any value but 0 switches stereo on. The lambda returns true just to give WithInstance a result,
// which is ignored.
void EnableCaptureStereo(int nEnable) {
  WithInstance(
      [nEnable](zego_sdk::Instance& instance) {
        instance.SetCaptureStereo(nEnable != 0);
        return true;
      },
      false);
}

}  // namespace AUDIODEVICE
}  // namespace ZEGO
