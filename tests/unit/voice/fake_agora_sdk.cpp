/*
 * Plays the Agora engine for tests without any network or audio. CreateEngine goes through
 * LoadFactory to MakeEngine, and the engine made there hands out parameter and device manager
 * objects through queryInterface. These objects hold no state of their own: they write what was
 * called into the one FakeAgoraSdk instance and read their answers from its fields. A test
 * therefore sets the fields first, runs the code under test, then reads the recorded lines; Reset
 * brings the answers back to their defaults.
 */
#include "fake_agora_sdk.h"

#include <cstring>

#include "platform/agora/agora_rtc_loader.h"
#include "platform/base/no_destructor.h"

namespace rtc = agora::rtc;

namespace {

// Building a std::string from a null pointer is undefined, so null gets a text of its own. In the
// records it also stays distinct from an empty string, which leaves nothing between two spaces.
std::string Str(const char* text) { return text ? text : "(null)"; }

class FakeParameters final : public rtc::IRtcEngineParameter {
 public:
  // The object deletes itself, since the caller holds just an interface pointer. It has to come
  // from new, as queryInterface makes it, and nothing may touch it after this call.
  void release() override {
    FakeAgoraSdk::Get().Record("parameters.release");
    delete this;
  }
  int setBool(const char* key, bool value) override {
    FakeAgoraSdk::Get().Record("setBool " + Str(key) + " " + (value ? "true" : "false"));
    return 0;
  }
  int setInt(const char* key, int value) override {
    FakeAgoraSdk::Get().Record("setInt " + Str(key) + " " + std::to_string(value));
    // Read at the time of the call, so a test can change the answer between two calls on the same
    // object.
    return FakeAgoraSdk::Get().set_int_result;
  }
  int setString(const char* key, const char* value) override {
    FakeAgoraSdk::Get().Record("setString " + Str(key) + " " + Str(value));
    return 0;
  }
  int setObject(const char* key, const char* value) override {
    FakeAgoraSdk::Get().Record("setObject " + Str(key) + " " + Str(value));
    return 0;
  }
  int setParameters(const char* parameters) override {
    FakeAgoraSdk::Get().Record("setParameters " + Str(parameters));
    return FakeAgoraSdk::Get().set_parameters_result;
  }
  int convertPath(const char* path, char* out, size_t size) override {
    FakeAgoraSdk::Get().Record("convertPath " + Str(path));
    // A refusal returns before the output is written, so the caller's buffer keeps what it held.
    if (FakeAgoraSdk::Get().convert_path_result < 0) return FakeAgoraSdk::Get().convert_path_result;
    // The prefix makes a converted path differ from its input: "a.log" becomes "engine:a.log", cut
    // to fit size and still terminated.
    std::snprintf(out, size, "engine:%s", path);
    return 0;
  }
};

// A live view of playback_devices, not a snapshot: changing that list between getCount and
// getDevice changes what an index refers to.
class FakeCollection final : public rtc::IAudioDeviceCollection {
 public:
  int getCount() override { return static_cast<int>(FakeAgoraSdk::Get().playback_devices.size()); }
  int getDevice(int index, char name[rtc::MAX_DEVICE_ID_LENGTH], char id[rtc::MAX_DEVICE_ID_LENGTH]) override {
    const auto& devices = FakeAgoraSdk::Get().playback_devices;
    // With two devices, 0 and 1 are valid; -1 and 2 return the negated error code and leave both
    // buffers untouched.
    if (index < 0 || index >= static_cast<int>(devices.size())) return -rtc::ERR_INVALID_ARGUMENT;
    // The stored pair is (id, name) while the parameters come as name, id, so the order is swapped
    // here. A text too long for the buffer is cut and still ends in NUL.
    std::snprintf(id, rtc::MAX_DEVICE_ID_LENGTH, "%s", devices[index].first.c_str());
    std::snprintf(name, rtc::MAX_DEVICE_ID_LENGTH, "%s", devices[index].second.c_str());
    return 0;
  }
  void release() override {
    FakeAgoraSdk::Get().Record("collection.release");
    delete this;
  }
};

class FakeDeviceManager final : public rtc::IAudioDeviceManager {
 public:
  // Each call allocates a new collection, which the caller has to release.
  rtc::IAudioDeviceCollection* enumeratePlaybackDevices() override { return new FakeCollection; }
  rtc::IAudioDeviceCollection* enumerateRecordingDevices() override { return nullptr; }
  int getPlaybackDevice(char id[rtc::MAX_DEVICE_ID_LENGTH]) override {
    std::snprintf(id, rtc::MAX_DEVICE_ID_LENGTH, "%s", FakeAgoraSdk::Get().playback_device.c_str());
    return 0;
  }
  // The recording side answers with a negated error code and leaves no line in the record, here
  // and in the other recording device methods.
  int getRecordingDevice(char*) override { return -rtc::ERR_NOT_SUPPORTED; }
  int setPlaybackDevice(const char id[rtc::MAX_DEVICE_ID_LENGTH]) override {
    FakeAgoraSdk::Get().Record("setPlaybackDevice " + Str(id));
    // An id is taken whether or not playback_devices lists it; getPlaybackDevice reports it from
    // then on, until Reset clears it.
    FakeAgoraSdk::Get().playback_device = id;
    return 0;
  }
  int setRecordingDevice(const char*) override { return -rtc::ERR_NOT_SUPPORTED; }
  // The answer stays 128 whatever setPlaybackDeviceVolume was given, so a volume change shows in
  // the recorded calls and not by reading it back.
  int getPlaybackDeviceVolume(int* volume) override {
    *volume = 128;
    return 0;
  }
  int setPlaybackDeviceVolume(int volume) override {
    FakeAgoraSdk::Get().Record("setPlaybackDeviceVolume " + std::to_string(volume));
    return 0;
  }
  int getRecordingDeviceVolume(int*) override { return -rtc::ERR_NOT_SUPPORTED; }
  int setRecordingDeviceVolume(int) override { return -rtc::ERR_NOT_SUPPORTED; }
  void release() override {
    FakeAgoraSdk::Get().Record("manager.release");
    delete this;
  }
};

class FakeEngine final : public rtc::IRtcEngine {
 public:
  int initialize(const rtc::RtcEngineContext& context) override {
    // Kept so that the test can raise engine events itself. Neither release nor Reset clears it,
    // so it may be called only while the handler's owner is alive.
    FakeAgoraSdk::Get().handler = context.eventHandler;
    FakeAgoraSdk::Get().Record(std::string("initialize ") + (context.eventHandler ? "handler " : "(null) ") +
                               Str(context.appId));
    return 0;
  }
  void release(bool sync) override {
    FakeAgoraSdk::Get().Record(std::string("release ") + (sync ? "1" : "0"));
    // Pairs with the increment in MakeEngine; a count that does not come back down shows an engine
    // nobody released.
    --FakeAgoraSdk::Get().engines_alive;
    delete this;
  }
  // A device manager asked for while has_device_manager is false falls through to the second
  // check, is not the parameter interface either, and gets null with the error. The casts to the
  // interface type come before the conversion to void*, because the caller casts back to that
  // interface and needs the same address.
  int queryInterface(rtc::INTERFACE_ID_TYPE iid, void** inter) override {
    if (iid == rtc::AGORA_IID_AUDIO_DEVICE_MANAGER && FakeAgoraSdk::Get().has_device_manager) {
      *inter = static_cast<rtc::IAudioDeviceManager*>(new FakeDeviceManager());
      return 0;
    }
    if (iid != rtc::AGORA_IID_RTC_ENGINE_PARAMETER || !FakeAgoraSdk::Get().has_parameters) {
      *inter = nullptr;
      return -rtc::ERR_NOT_SUPPORTED;
    }
    *inter = static_cast<rtc::IRtcEngineParameter*>(new FakeParameters());
    return 0;
  }
  int joinChannel(const char* token, const char* channel, const char* info, rtc::uid_t uid) override {
    FakeAgoraSdk::Get().Record("joinChannel " + Str(token) + " " + Str(channel) + " " + Str(info) + " " +
                               std::to_string(uid));
    return FakeAgoraSdk::Get().join_result;
  }
  int leaveChannel() override {
    FakeAgoraSdk::Get().Record("leaveChannel");
    return 0;
  }
  int setClientRole(rtc::CLIENT_ROLE_TYPE role) override {
    FakeAgoraSdk::Get().Record("setClientRole " + std::to_string(role));
    return 0;
  }
  int setChannelProfile(rtc::CHANNEL_PROFILE_TYPE profile) override {
    FakeAgoraSdk::Get().Record("setChannelProfile " + std::to_string(profile));
    return 0;
  }
  int setAudioProfile(rtc::AUDIO_PROFILE_TYPE profile, rtc::AUDIO_SCENARIO_TYPE scenario) override {
    FakeAgoraSdk::Get().Record("setAudioProfile " + std::to_string(profile) + " " + std::to_string(scenario));
    return 0;
  }
  int disableVideo() override {
    FakeAgoraSdk::Get().Record("disableVideo");
    return 0;
  }
  int stopPreview() override {
    FakeAgoraSdk::Get().Record("stopPreview");
    return 0;
  }
};

// Both counters rise here but only engines_alive falls again: 2 made and 1 alive means one of two
// engines was released.
rtc::IRtcEngine* MakeEngine() {
  ++FakeAgoraSdk::Get().engines_made;
  ++FakeAgoraSdk::Get().engines_alive;
  return new FakeEngine();
}

}  // namespace

FakeAgoraSdk& FakeAgoraSdk::Get() {
  static nbase::NoDestructor<FakeAgoraSdk> sdk;
  return *sdk;
}

// The engine counters and the handler are left as they are, so a test that needs the counts has to
// compare with values taken beforehand.
void FakeAgoraSdk::Reset() {
  std::lock_guard guard(lock_);
  calls_.clear();
  factory_missing = false;
  has_parameters = true;
  set_parameters_result = 0;
  set_int_result = 0;
  convert_path_result = 0;
  join_result = 0;
  has_device_manager = false;
  playback_devices.clear();
  playback_device.clear();
}

void FakeAgoraSdk::ClearCalls() {
  std::lock_guard guard(lock_);
  calls_.clear();
}

void FakeAgoraSdk::Record(std::string call) {
  std::lock_guard guard(lock_);
  calls_.push_back(std::move(call));
}

// Returns a copy, so the caller can walk through it while other threads go on recording.
std::vector<std::string> FakeAgoraSdk::Calls() const {
  std::lock_guard guard(lock_);
  return calls_;
}

// Searching backwards from position 0 can match only at the start, which makes this a starts-with
// test. Mind longer names: "setPlaybackDevice" also picks "setPlaybackDeviceVolume 5", and a
// trailing space in the prefix avoids that. The lock is taken inside Calls and must not be held
// here, as the mutex is not recursive.
std::vector<std::string> FakeAgoraSdk::CallsOf(const std::string& prefix) const {
  std::vector<std::string> out;
  for (const std::string& call : Calls()) {
    if (call.rfind(prefix, 0) == 0) out.push_back(call);
  }
  return out;
}

// The loader's two functions, in place of the library's.
namespace agora_loader {

AgoraRtcEngineFactory LoadFactory(std::string* error) {
  if (FakeAgoraSdk::Get().factory_missing) {
    if (error) *error = "no factory";
    return nullptr;
  }
  return &MakeEngine;
}

// Goes through LoadFactory so that factory_missing governs both functions; on failure the error
// text has been written there, and on success it stays untouched.
rtc::IRtcEngine* CreateEngine(std::string* error) {
  AgoraRtcEngineFactory factory = LoadFactory(error);
  return factory ? factory() : nullptr;
}

}  // namespace agora_loader
