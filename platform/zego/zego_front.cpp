// libzegoliveroom.so itself: each public function loads the engine on first use and calls its
// implementation. Without an engine every function answers as before InitSDK, as the
// headers say (false, null, -1, an empty id), and the reason is printed once.
#include <dlfcn.h>

#include <cstdio>
#include <string>
#include <utility>

#include "platform/zego/zego_engine_table.h"

namespace {

using zego_sdk::EngineTable;

// The folder of this library, where the engine lies.
std::string OwnFolder() {
  // The address of a function local to this library is looked up, as the public names exist in the
  // engine too and could not tell the two apart as surely.
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&OwnFolder), &info) == 0 || !info.dli_fname) return "";
  const std::string path = info.dli_fname;
  const std::size_t slash = path.rfind('/');
  // The slash is kept so a file name can be appended: "/opt/app/libzegoliveroom.so" gives
  // "/opt/app/". An empty result leaves a bare file name, which dlopen looks for on the loader's
  // search path.
  return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

// Resolves every symbol at once, so an engine with a missing library fails here and not in the
// middle of a later call. RTLD_LOCAL keeps the engine's symbols out of the lookups of other
// libraries.
const EngineTable* LoadEngine() {
  const std::string path = OwnFolder() + zego_sdk::kEngineLibraryName;
  // Kept loaded for the life of the process: UnInitSDK may run on the engine's own thread.
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  std::string error;
  const EngineTable* table = nullptr;
  if (!handle) {
    // Read right after the failed dlopen and copied into `error`, since a later dl call may
    // replace the message.
    const char* why = dlerror();
    error = why ? why : "not loaded";
  } else if (auto function = reinterpret_cast<zego_sdk::EngineTableFunction>(
                 dlsym(handle, zego_sdk::kEngineTableFunction))) {
    table = function();
    // `size` is the table's first member, so it can be read before any entry is trusted to be
    // where this build expects it. With 34 functions and 8-byte pointers the table is 280 bytes;
    // an engine with one function more says 288 and is refused.
    if (table && table->size != sizeof(EngineTable)) {
      table = nullptr;
      error = "another build's engine";
    }
  } else {
    error = "no engine table";
  }
  if (!table) std::fprintf(stderr, "zegoliveroom: engine %s unusable: %s\n", path.c_str(), error.c_str());
  return table;
}

// The static is set once even when several threads make the first call together; the others wait
// for the load. A failure is kept as well: null is the answer for the rest of the process, with no
// second attempt.
const EngineTable* Engine() {
  static const EngineTable* const engine = LoadEngine();
  return engine;
}

// `entry` picks the table's function pointer and `otherwise` is the answer without an engine. R is
// deduced from `otherwise` alone, so it must have the function's own result type: 0.0f for a
// float, a cast null for a pointer. Forwarding keeps references, so an int& argument still reaches
// the caller's variable.
template <typename F, typename R, typename... A>
R Call(F EngineTable::*entry, R otherwise, A&&... args) {
  const EngineTable* engine = Engine();
  return engine ? (engine->*entry)(std::forward<A>(args)...) : otherwise;
}

template <typename F, typename... A>
void CallVoid(F EngineTable::*entry, A&&... args) {
  if (const EngineTable* engine = Engine()) (engine->*entry)(std::forward<A>(args)...);
}

}  // namespace

namespace ZEGO {
namespace LIVEROOM {

// The setup calls made before InitSDK load the engine too, because the settings are kept on its
// side.
bool SetLogDir(const char* pszLogDir) { return Call(&EngineTable::SetLogDir, false, pszLogDir); }
void SetBusinessType(int nType) { CallVoid(&EngineTable::SetBusinessType, nType); }
// Arguments pass through unchecked, here and below; the engine's implementation of the same name
// does the refusing.
bool SetUser(const char* pszUserID, const char* pszUserName) {
  return Call(&EngineTable::SetUser, false, pszUserID, pszUserName);
}
void SetUseTestEnv(bool bTestEnv) { CallVoid(&EngineTable::SetUseTestEnv, bTestEnv); }
bool SetRoomCallback(IRoomCallback* pCB) { return Call(&EngineTable::SetRoomCallback, false, pCB); }
bool SetLivePublisherCallback(ILivePublisherCallback* pCB) {
  return Call(&EngineTable::SetLivePublisherCallback, false, pCB);
}
bool SetLivePlayerCallback(ILivePlayerCallback* pCB) { return Call(&EngineTable::SetLivePlayerCallback, false, pCB); }
bool SetDeviceStateCallback(AV::IZegoDeviceStateCallback* pCB) {
  return Call(&EngineTable::SetDeviceStateCallback, false, pCB);
}

bool InitSDK(unsigned int uiAppID, unsigned char* pBufAppSignature, int nSignatureSize) {
  return Call(&EngineTable::InitSDK, false, uiAppID, pBufAppSignature, nSignatureSize);
}
bool UnInitSDK() { return Call(&EngineTable::UnInitSDK, false); }

bool EnableCamera(bool bEnable, int nChannelIndex) { return Call(&EngineTable::EnableCamera, false, bEnable, nChannelIndex); }
bool EnableMic(bool bEnable) { return Call(&EngineTable::EnableMic, false, bEnable); }
bool EnableAux(bool bEnable) { return Call(&EngineTable::EnableAux, false, bEnable); }
bool MuteAux(bool bMute) { return Call(&EngineTable::MuteAux, false, bMute); }
bool EnableNoiseSuppress(bool bEnable) { return Call(&EngineTable::EnableNoiseSuppress, false, bEnable); }
bool EnableLoopback(bool bEnable) { return Call(&EngineTable::EnableLoopback, false, bEnable); }
bool SetPlayVolume(int volume, const char* pszStreamID) {
  return Call(&EngineTable::SetPlayVolume, false, volume, pszStreamID);
}
bool SetLatencyMode(ZegoLatencyMode mode) { return Call(&EngineTable::SetLatencyMode, false, mode); }
bool SetAudioChannelCount(int count) { return Call(&EngineTable::SetAudioChannelCount, false, count); }

bool LoginRoom(const char* pszRoomID, int role, const char* pszRoomName) {
  return Call(&EngineTable::LoginRoom, false, pszRoomID, role, pszRoomName);
}
bool LogoutRoom() { return Call(&EngineTable::LogoutRoom, false); }

bool StartPublishing(const char* pszTitle, const char* pszStreamID, int flag, const char* pszParams) {
  return Call(&EngineTable::StartPublishing, false, pszTitle, pszStreamID, flag, pszParams);
}
bool StopPublishing(int flag, const char* pszMsg, int nChannelIndex) {
  return Call(&EngineTable::StopPublishing, false, flag, pszMsg, nChannelIndex);
}
bool StartPlayingStream(const char* pszStreamID, void* pView, const char* pszParams) {
  return Call(&EngineTable::StartPlayingStream, false, pszStreamID, pView, pszParams);
}
bool StopPlayingStream(const char* pszStreamID) { return Call(&EngineTable::StopPlayingStream, false, pszStreamID); }

float GetCaptureSoundLevel() { return Call(&EngineTable::GetCaptureSoundLevel, 0.0f); }

void GetDefaultAudioDeviceId(AV::AudioDeviceType deviceType, char* pszDeviceId, unsigned int* pnDeviceIdLength) {
  // Written out because the fallback has to fill the caller's buffer, which neither helper can do.
  // A length of 0 leaves no room even for the terminator, so nothing is written then.
  if (Engine()) {
    Engine()->GetDefaultAudioDeviceId(deviceType, pszDeviceId, pnDeviceIdLength);
  } else if (pszDeviceId && pnDeviceIdLength && *pnDeviceIdLength > 0) {
    pszDeviceId[0] = '\0';
    *pnDeviceIdLength = 0;
  }
}
AV::DeviceInfo* GetAudioDeviceList(AV::AudioDeviceType deviceType, int& nDeviceCount) {
  // Set before the call, so that a missing engine gives null together with a count of 0.
  nDeviceCount = 0;
  return Call(&EngineTable::GetAudioDeviceList, static_cast<AV::DeviceInfo*>(nullptr), deviceType, nDeviceCount);
}
bool SetAudioDevice(AV::AudioDeviceType deviceType, const char* pszDeviceId) {
  return Call(&EngineTable::SetAudioDevice, false, deviceType, pszDeviceId);
}
// -1 cannot be mistaken for a volume, as the engine keeps its readings within 0 to 100.
int GetMicDeviceVolume(const char* pszDeviceId) { return Call(&EngineTable::GetMicDeviceVolume, -1, pszDeviceId); }
void SetMicDeviceVolume(const char* pszDeviceId, int volume) {
  CallVoid(&EngineTable::SetMicDeviceVolume, pszDeviceId, volume);
}
int GetSpeakerSimpleVolume(const char* pszDeviceId) {
  return Call(&EngineTable::GetSpeakerSimpleVolume, -1, pszDeviceId);
}
void SetSpeakerSimpleVolume(const char* pszDeviceId, int volume) {
  CallVoid(&EngineTable::SetSpeakerSimpleVolume, pszDeviceId, volume);
}

}  // namespace LIVEROOM

namespace AUDIODEVICE {

// The table is flat: an entry carries just the function's name, so a name may not occur in both
// namespaces.
void EnableCaptureStereo(int nEnable) { CallVoid(&EngineTable::EnableCaptureStereo, nEnable); }

}  // namespace AUDIODEVICE
}  // namespace ZEGO
