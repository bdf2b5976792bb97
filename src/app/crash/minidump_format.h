// Numbers of the minidump file format that the dump writer and its readers share.
#pragma once

#include <cstdint>

namespace crash::minidump {

inline constexpr uint32_t kSignature = 0x504d444d;  // "MDMP"
inline constexpr uint32_t kVersion = 0xa793;
inline constexpr uint64_t kDumpFlags = 0x50;  // indirectly referenced memory | scan memory

inline constexpr uint32_t kHeaderSize = 32;
inline constexpr uint32_t kDirectoryEntrySize = 12;
inline constexpr uint32_t kSystemInfoSize = 56;
inline constexpr uint32_t kSystemInfoCsdVersionOffset = 24;  // after the version numbers
inline constexpr uint32_t kMiscInfoSize = 24;
inline constexpr uint32_t kMiscInfoProcessId = 0x1;  // flag: the process id field is set
inline constexpr uint32_t kExceptionStreamSize = 168;
inline constexpr uint32_t kThreadSize = 48;
inline constexpr uint32_t kModuleSize = 108;
inline constexpr uint32_t kVersionInfoSize = 52;  // in a module record, before its CodeView
inline constexpr uint32_t kCvSignatureElf = 0x4270454c;  // "BpEL": the ELF build id follows
inline constexpr uint32_t kMaxBuildIdSize = 64;
inline constexpr uint32_t kMemoryDescriptorSize = 16;
inline constexpr uint32_t kContextAmd64Size = 1232;

enum StreamType : uint32_t {
  kThreadListStream = 3,
  kModuleListStream = 4,
  kMemoryListStream = 5,
  kExceptionStream = 6,
  kSystemInfoStream = 7,
  kMiscInfoStream = 15,
  kLinuxMapsStream = 0x47670009,  // the raw text of /proc/self/maps
};

inline constexpr uint16_t kArchAmd64 = 9;
inline constexpr uint16_t kArchArm64 = 12;
inline constexpr uint16_t kArchUnknown = 0xffff;
inline constexpr uint32_t kPlatformLinux = 0x8201;

inline constexpr uint32_t kContextAmd64 = 0x00100000;
inline constexpr uint32_t kContextControl = 0x1;
inline constexpr uint32_t kContextInteger = 0x2;
inline constexpr uint32_t kContextSegments = 0x4;
inline constexpr uint32_t kContextFloatingPoint = 0x8;

}  // namespace crash::minidump
