/*
 * Defines the SDK's free functions so that the engine under test links against them and runs
 * without the library. Each recorded function turns its arguments into one line in the FakeZegoSdk
 * instance and answers from that instance's fields, so a test sets the fields before the call that
 * reads them. The Set...Callback functions store the sinks, and nothing here calls them: login
 * results, stream updates and publish states happen when the test calls a sink itself.
 */
#include "fake_zego_sdk.h"

#include <algorithm>
#include <cstring>

#include "platform/base/encoding_util.h"
#include "platform/base/no_destructor.h"

namespace {

std::string Str(const char* text) { return text ? text : "(null)"; }
// Flags are written as 1 and 0, so a line reads "EnableMic 1".
std::string B(bool value) { return value ? "1" : "0"; }

}  // namespace

FakeZegoSdk& FakeZegoSdk::Get() {
  static nbase::NoDestructor<FakeZegoSdk> sdk;
  return *sdk;
}

// The registered sinks stay in place, so a test can join, call Reset to drop the set-up calls, and
// still raise events on the same engine.
void FakeZegoSdk::Reset() {
  std::lock_guard guard(lock_);
  calls_.clear();
  login_result = true;
  enable_mic_result = true;
  // A function and not a flag, so that a test can refuse one stream and accept the others, or
  // change its answer from call to call.
  start_playing_result = [](const std::string&) { return true; };
  stop_playing_result = true;
  capture_level = 0.0f;
  mic_volume = 42;
  default_input_id = "mic-default";
  default_output_id = "speaker-default";
  fill_whole_buffer = false;
}

void FakeZegoSdk::Record(std::string call) {
  std::lock_guard guard(lock_);
  calls_.push_back(std::move(call));
}

std::vector<std::string> FakeZegoSdk::Calls() const {
  std::lock_guard guard(lock_);
  return calls_;
}

// Matches at the start of a line only. A prefix ending in a stream id also picks longer ids:
// "StartPlayingStream a1" finds both "a1 0 (null)" and "a10 0 (null)". Calls takes the lock, so it
// must not be held here.
std::vector<std::string> FakeZegoSdk::CallsOf(const std::string& prefix) const {
  std::vector<std::string> out;
  for (const std::string& call : Calls()) {
    if (call.rfind(prefix, 0) == 0) out.push_back(call);
  }
  return out;
}

namespace ZEGO {
namespace LIVEROOM {

namespace {
FakeZegoSdk& Sdk() { return FakeZegoSdk::Get(); }
}  // namespace

bool SetLogDir(const char* dir) {
  Sdk().Record("SetLogDir " + Str(dir));
  return true;
}
void SetBusinessType(int type) { Sdk().Record("SetBusinessType " + std::to_string(type)); }
bool SetUser(const char* id, const char* name) {
  Sdk().Record("SetUser " + Str(id) + " " + Str(name));
  return true;
}
void SetUseTestEnv(bool test) { Sdk().Record("SetUseTestEnv " + B(test)); }
// The sink is replaced, not added to, and null unregisters it. The record keeps just whether there
// was one, since an address would differ from run to run.
bool SetRoomCallback(IRoomCallback* cb) {
  Sdk().room = cb;
  Sdk().Record("SetRoomCallback " + B(cb != nullptr));
  return true;
}
bool SetLivePublisherCallback(ILivePublisherCallback* cb) {
  Sdk().publisher = cb;
  Sdk().Record("SetLivePublisherCallback " + B(cb != nullptr));
  return true;
}
bool SetLivePlayerCallback(ILivePlayerCallback* cb) {
  Sdk().player = cb;
  Sdk().Record("SetLivePlayerCallback " + B(cb != nullptr));
  return true;
}
bool SetDeviceStateCallback(AV::IZegoDeviceStateCallback* cb) {
  Sdk().device = cb;
  Sdk().Record("SetDeviceStateCallback " + B(cb != nullptr));
  return true;
}
bool InitSDK(unsigned int app_id, unsigned char* sign, int size) {
  // The sign is raw bytes that may contain zeros, so it is read by its size and written as hex. A
  // null pointer or a size of 0 or less becomes "(null)" before any view is built on it.
  const std::string sign_hex =
      sign && size > 0 ? nbase::BinaryToHexString(std::string_view(reinterpret_cast<char*>(sign), size)) : "(null)";
  Sdk().Record("InitSDK " + std::to_string(app_id) + " " + sign_hex + " " + std::to_string(size));
  return true;
}
bool UnInitSDK() {
  Sdk().Record("UnInitSDK");
  return true;
}
// Switching off succeeds and switching on is refused: EnableCamera(false, 0) returns true.
bool EnableCamera(bool enable, int channel) {
  Sdk().Record("EnableCamera " + B(enable) + " " + std::to_string(channel));
  return !enable;
}
bool EnableMic(bool enable) {
  Sdk().Record("EnableMic " + B(enable));
  return Sdk().enable_mic_result;
}
bool EnableAux(bool enable) {
  Sdk().Record("EnableAux " + B(enable));
  return true;
}
bool MuteAux(bool mute) {
  Sdk().Record("MuteAux " + B(mute));
  return true;
}
// Answers like EnableCamera: true for off, false for on.
bool EnableNoiseSuppress(bool enable) {
  Sdk().Record("EnableNoiseSuppress " + B(enable));
  return !enable;
}
bool EnableLoopback(bool enable) {
  Sdk().Record("EnableLoopback " + B(enable));
  return true;
}
bool SetPlayVolume(int volume, const char* stream) {
  Sdk().Record("SetPlayVolume " + std::to_string(volume) + " " + Str(stream));
  return true;
}
bool SetLatencyMode(ZegoLatencyMode mode) {
  Sdk().Record("SetLatencyMode " + std::to_string(static_cast<int>(mode)));
  return true;
}
bool SetAudioChannelCount(int count) {
  Sdk().Record("SetAudioChannelCount " + std::to_string(count));
  return true;
}
// Returns the immediate answer only; the login's outcome arrives when the test calls OnLoginRoom.
// The brackets make an empty name visible, as in "LoginRoom 100001 1 []".
bool LoginRoom(const char* room, int role, const char* name) {
  Sdk().Record("LoginRoom " + Str(room) + " " + std::to_string(role) + " [" + Str(name) + "]");
  return Sdk().login_result;
}
bool LogoutRoom() {
  Sdk().Record("LogoutRoom");
  return true;
}
bool StartPublishing(const char* title, const char* stream, int flag, const char* params) {
  Sdk().Record("StartPublishing [" + Str(title) + "] " + Str(stream) + " " + std::to_string(flag) + " [" +
               Str(params) + "]");
  return true;
}
bool StopPublishing(int flag, const char* msg, int channel) {
  Sdk().Record("StopPublishing " + std::to_string(flag) + " " + Str(msg) + " " + std::to_string(channel));
  return true;
}
// Recorded before the answer is looked up, so refused attempts count as well, which is what the
// retry tests rely on.
bool StartPlayingStream(const char* stream, void* view, const char* params) {
  Sdk().Record("StartPlayingStream " + Str(stream) + " " + B(view != nullptr) + " " + Str(params));
  return Sdk().start_playing_result(Str(stream));
}
bool StopPlayingStream(const char* stream) {
  Sdk().Record("StopPlayingStream " + Str(stream));
  return Sdk().stop_playing_result;
}
float GetCaptureSoundLevel() {
  Sdk().Record("GetCaptureSoundLevel");
  return Sdk().capture_level;
}
// The length goes both ways: the buffer's capacity on entry, the number of characters without the
// terminator on return. With 512 and "mic-default", 11 bytes are copied, id[11] becomes NUL and
// the length 11. The capacity must be at least 1, because one byte is set aside for the
// terminator. In the fill_whole_buffer case the length stays at the capacity and no NUL is
// written.
void GetDefaultAudioDeviceId(AV::AudioDeviceType type, char* id, unsigned int* length) {
  Sdk().Record("GetDefaultAudioDeviceId " + std::to_string(static_cast<int>(type)) + " " + std::to_string(*length));
  const std::string& value = type == AV::AudioDevice_Input ? Sdk().default_input_id : Sdk().default_output_id;
  if (Sdk().fill_whole_buffer) {
    std::memset(id, 'x', *length);  // no room left for a terminator
    return;
  }
  const size_t n = std::min<size_t>(value.size(), *length - 1);
  std::memcpy(id, value.data(), n);
  id[n] = '\0';
  *length = static_cast<unsigned>(n);
}
// Reports an empty list: count 0 goes with the null pointer, so there is nothing to walk or free.
AV::DeviceInfo* GetAudioDeviceList(AV::AudioDeviceType, int& count) {
  count = 0;
  return nullptr;
}
bool SetAudioDevice(AV::AudioDeviceType type, const char* id) {
  Sdk().Record("SetAudioDevice " + std::to_string(static_cast<int>(type)) + " " + Str(id));
  return true;
}
// Comes from mic_volume alone; a value passed to SetMicDeviceVolume is recorded but does not
// change it.
int GetMicDeviceVolume(const char* id) {
  Sdk().Record("GetMicDeviceVolume " + Str(id));
  return Sdk().mic_volume;
}
void SetMicDeviceVolume(const char* id, int volume) {
  Sdk().Record("SetMicDeviceVolume " + Str(id) + " " + std::to_string(volume));
}
// Neither speaker volume function leaves a record, so calls to them do not show up in a compared
// call list.
int GetSpeakerSimpleVolume(const char*) { return 0; }
void SetSpeakerSimpleVolume(const char*, int) {}

}  // namespace LIVEROOM

namespace AUDIODEVICE {
void EnableCaptureStereo(int enable) { FakeZegoSdk::Get().Record("EnableCaptureStereo " + std::to_string(enable)); }
}  // namespace AUDIODEVICE
}  // namespace ZEGO
