// Between libzegoliveroom.so and its engine, libzegoliveroom_engine.so next to it: the library
// the program links is a thin front that loads the engine (the room session and the media
// core with its sound server, codec and relay libraries) at the first SDK call, so a program
// that has not yet started the SDK carries none of it. The engine exports one function, which
// hands out the table of its implementations of the public functions.
#pragma once

#include <cstddef>

#include "platform/zego/zego_liveroom.h"

// Every public function, as (namespace, name).
#define ZEGO_ENGINE_FUNCTIONS(X)           \
  X(LIVEROOM, SetLogDir)                   \
  X(LIVEROOM, SetBusinessType)             \
  X(LIVEROOM, SetUser)                     \
  X(LIVEROOM, SetUseTestEnv)               \
  X(LIVEROOM, SetRoomCallback)             \
  X(LIVEROOM, SetLivePublisherCallback)    \
  X(LIVEROOM, SetLivePlayerCallback)       \
  X(LIVEROOM, SetDeviceStateCallback)      \
  X(LIVEROOM, InitSDK)                     \
  X(LIVEROOM, UnInitSDK)                   \
  X(LIVEROOM, EnableCamera)                \
  X(LIVEROOM, EnableMic)                   \
  X(LIVEROOM, EnableAux)                   \
  X(LIVEROOM, MuteAux)                     \
  X(LIVEROOM, EnableNoiseSuppress)         \
  X(LIVEROOM, EnableLoopback)              \
  X(LIVEROOM, SetPlayVolume)               \
  X(LIVEROOM, SetLatencyMode)              \
  X(LIVEROOM, SetAudioChannelCount)        \
  X(LIVEROOM, LoginRoom)                   \
  X(LIVEROOM, LogoutRoom)                  \
  X(LIVEROOM, StartPublishing)             \
  X(LIVEROOM, StopPublishing)              \
  X(LIVEROOM, StartPlayingStream)          \
  X(LIVEROOM, StopPlayingStream)           \
  X(LIVEROOM, GetCaptureSoundLevel)        \
  X(LIVEROOM, GetDefaultAudioDeviceId)     \
  X(LIVEROOM, GetAudioDeviceList)          \
  X(LIVEROOM, SetAudioDevice)              \
  X(LIVEROOM, GetMicDeviceVolume)          \
  X(LIVEROOM, SetMicDeviceVolume)          \
  X(LIVEROOM, GetSpeakerSimpleVolume)      \
  X(LIVEROOM, SetSpeakerSimpleVolume)      \
  X(AUDIODEVICE, EnableCaptureStereo)

namespace zego_sdk {

struct EngineTable {
  std::size_t size;  // sizeof(EngineTable) as the engine was built: a front and engine of
                     // different builds do not mix
#define ZEGO_ENGINE_ENTRY(space, name) decltype(&ZEGO::space::name) name;
  ZEGO_ENGINE_FUNCTIONS(ZEGO_ENGINE_ENTRY)
#undef ZEGO_ENGINE_ENTRY
};

inline constexpr char kEngineLibraryName[] = "libzegoliveroom_engine.so";
inline constexpr char kEngineTableFunction[] = "zego_liveroom_engine_table";
using EngineTableFunction = const EngineTable* (*)();

}  // namespace zego_sdk
