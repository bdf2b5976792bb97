// Reads back a minidump file the way an independent reader would: every record is found
// through the header's stream directory, and Problems() checks that each stream, string,
// stack and context the file points at lies inside it with the size its record type has.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace talvo_test {

// Record sizes and stream numbers of the minidump format, from its public description.
namespace md {
inline constexpr uint32_t kThreadList = 3, kModuleList = 4, kMemoryList = 5, kException = 6,
                          kSystemInfo = 7, kMiscInfo = 15, kLinuxMaps = 0x47670009;
// A list stream is a 4-byte count followed by records of these sizes, so module i starts at rva +
// 4 + 108 * i.
inline constexpr uint32_t kHeader = 32, kDirEntry = 12, kSystemInfoSize = 56,
                          kExceptionSize = 168, kThreadSize = 48, kModuleSize = 108,
                          kMemoryDescriptor = 16, kContextAmd64 = 1232;
// Field offsets.
inline constexpr uint32_t kSysCsdVersion = 24, kExcContext = 160, kThreadStack = 24,
                          kThreadContext = 40, kModuleName = 20, kModuleCodeView = 76,
                          kMiscProcessId = 8;
// Numbers are read low byte first, so in the file this signature is the bytes 4c 45 70 42.
inline constexpr uint32_t kCvElf = 0x4270454c;  // "BpEL"
}  // namespace md

// Holds the whole file in memory. The number readers return 0 for a position past the end, so a
// truncated dump yields zeros that Problems() can report instead of reads outside the buffer.
struct MiniDumpView {
  std::vector<uint8_t> bytes;
  // A type that occurs twice keeps its last entry, which leaves the map smaller than stream_count;
  // Problems() uses that to detect repeats.
  std::map<uint32_t, std::pair<uint32_t, uint32_t>> streams;  // type -> (size, rva)
  uint32_t stream_count = 0;

  // A file that cannot be opened gives an empty buffer, and the returned view then has valid()
  // false.
  static MiniDumpView Load(const std::string& path) {
    MiniDumpView v;
    std::ifstream in(path, std::ios::binary);
    v.bytes.assign(std::istreambuf_iterator<char>(in), {});
    // The signature is the bytes "MDMP" at the start of the file.
    if (v.bytes.size() < md::kHeader || v.U32(0) != 0x504d444d) return v;
    v.stream_count = v.U32(8);
    const uint32_t dir = v.U32(12);
    // Stops at the first entry outside the file, so an exaggerated stream count cannot keep the
    // loop running.
    for (uint32_t i = 0; i < v.stream_count && v.InFile(dir + md::kDirEntry * i, md::kDirEntry); ++i) {
      const uint32_t at = dir + md::kDirEntry * i;
      // A directory entry is the type, the size and the file offset, four bytes each.
      v.streams[v.U32(at)] = {v.U32(at + 4), v.U32(at + 8)};
    }
    return v;
  }

  bool valid() const { return bytes.size() >= md::kHeader && U32(0) == 0x504d444d; }
  uint16_t U16(size_t at) const { return at + 2 <= bytes.size() ? uint16_t(bytes[at] | bytes[at + 1] << 8) : 0; }
  uint32_t U32(size_t at) const { return at + 4 <= bytes.size() ? uint32_t(U16(at) | uint32_t(U16(at + 2)) << 16) : 0; }
  // A value cut off by the end of the file keeps its low half if that is complete; the high half
  // reads as 0.
  uint64_t U64(size_t at) const { return U32(at) | uint64_t(U32(at + 4)) << 32; }
  // The sum is made in 64 bits, so a 32-bit offset near its maximum plus a size does not wrap to a
  // small number.
  bool InFile(uint64_t rva, uint64_t size) const { return rva + size <= bytes.size(); }
  // Offset 0 can stand for a missing stream because the header lies there.
  uint32_t StreamRva(uint32_t type) const {
    auto it = streams.find(type);
    return it == streams.end() ? 0 : it->second.second;
  }
  uint32_t StreamSize(uint32_t type) const {
    auto it = streams.find(type);
    return it == streams.end() ? 0 : it->second.first;
  }

  // A MINIDUMP_STRING (byte length, UTF-16LE, terminator) as UTF-8.
  std::string String(uint32_t rva) const {
    std::string s;
    // The length counts bytes without the terminator: "Linux" has length 10, giving five units
    // from rva + 4.
    const uint32_t len = U32(rva);
    for (uint32_t i = 0; i < len / 2; ++i) {
      uint32_t c = U16(rva + 4 + 2 * i);
      // Joins a surrogate pair and steps over its second unit: d83d de00 becomes 0x10000 + 0xf400
      // + 0x200 = 0x1f600. A high surrogate in the last position has no partner and is encoded as
      // it is.
      if (c >= 0xd800 && c < 0xdc00 && i + 1 < len / 2) {
        c = 0x10000 + ((c - 0xd800) << 10) + (U16(rva + 4 + 2 * ++i) - 0xdc00);
      }
      if (c < 0x80) {
        s += static_cast<char>(c);
      } else if (c < 0x800) {
        s += static_cast<char>(0xc0 | c >> 6);
        s += static_cast<char>(0x80 | (c & 0x3f));
      } else if (c < 0x10000) {
        // For example, U+623F becomes e6 88 bf.
        s += static_cast<char>(0xe0 | c >> 12);
        s += static_cast<char>(0x80 | (c >> 6 & 0x3f));
        s += static_cast<char>(0x80 | (c & 0x3f));
      } else {
        s += static_cast<char>(0xf0 | c >> 18);
        s += static_cast<char>(0x80 | (c >> 12 & 0x3f));
        s += static_cast<char>(0x80 | (c >> 6 & 0x3f));
        s += static_cast<char>(0x80 | (c & 0x3f));
      }
    }
    return s;
  }

  std::vector<std::string> ModuleNames() const {
    std::vector<std::string> names;
    const uint32_t rva = StreamRva(md::kModuleList);
    if (!rva) return names;
    for (uint32_t i = 0, n = U32(rva); i < n; ++i) {
      names.push_back(String(U32(rva + 4 + md::kModuleSize * i + md::kModuleName)));
    }
    return names;
  }

  // The build id of each module that has an ELF CodeView record ("BpEL"), as lower-case hex.
  std::map<std::string, std::string> ModuleBuildIds() const {
    std::map<std::string, std::string> ids;
    const uint32_t rva = StreamRva(md::kModuleList);
    for (uint32_t i = 0, n = rva ? U32(rva) : 0; i < n; ++i) {
      const uint32_t m = rva + 4 + md::kModuleSize * i;
      // The location is a size followed by a file offset, hence the + 4 for the second.
      const uint32_t cv_size = U32(m + md::kModuleCodeView), cv = U32(m + md::kModuleCodeView + 4);
      // Modules without such a record get no entry in the map. Four bytes would hold the signature
      // alone, with no id after it.
      if (cv_size <= 4 || !InFile(cv, cv_size) || U32(cv) != md::kCvElf) continue;
      std::string hex;
      // Starts behind the signature, so a 24-byte record gives a 20-byte id and 40 hex digits.
      for (uint32_t k = 4; k < cv_size; ++k) {
        char byte[3];
        std::snprintf(byte, sizeof(byte), "%02x", bytes[cv + k]);
        hex += byte;
      }
      ids[String(U32(m + md::kModuleName))] = hex;
    }
    return ids;
  }

  // Everything that is out of shape, one line each; empty for a well-formed dump.
  std::string Problems() const {
    std::string out;
    // Failures are collected rather than returned at once, so one run shows them all. Only a
    // missing header ends the check early, since nothing else can be located without it.
    auto fail = [&out](const std::string& what) { out += what + "\n"; };
    if (!valid()) return "no minidump header\n";
    // Only the low 16 bits are the format version; the high half is left to the program that wrote
    // the dump.
    if ((U32(4) & 0xffff) != 0xa793) fail("header version");
    if (!InFile(U32(12), uint64_t(stream_count) * md::kDirEntry)) fail("stream directory outside the file");
    if (streams.size() != stream_count) fail("stream types repeat");
    for (const auto& [type, place] : streams) {
      if (!InFile(place.second, place.first)) fail("stream " + std::to_string(type) + " outside the file");
      if (place.second % 4) fail("stream " + std::to_string(type) + " not aligned");
    }
    auto check_string = [&](uint32_t rva, const std::string& what) {
      // The order matters: the length is read only once its four bytes are known to be in the
      // file. "Linux" then needs 10 bytes plus 2 for the terminator, and an odd length cannot be
      // UTF-16.
      if (!InFile(rva, 4) || !InFile(rva + 4, uint64_t(U32(rva)) + 2) || U32(rva) % 2 ||
          U16(rva + 4 + U32(rva)) != 0) {
        fail(what + ": bad string");
      }
    };
    auto check_location = [&](uint32_t at, const std::string& what) {
      // Size 0 means that nothing was recorded, which is allowed, so the offset is not looked at.
      if (U32(at) && !InFile(U32(at + 4), U32(at))) fail(what + " outside the file");
    };
    // Returns the record count for the caller's loop, or 0 for a missing stream so that the loop
    // is skipped. The size must match exactly: three threads take 4 + 3 * 48 = 148 bytes, with no
    // padding after the count.
    auto check_list = [&](uint32_t type, uint32_t record, const std::string& what) -> uint32_t {
      const uint32_t rva = StreamRva(type);
      if (!streams.count(type)) {
        fail(what + " missing");
        return 0;
      }
      if (StreamSize(type) != 4 + U32(rva) * uint64_t(record)) fail(what + " size disagrees with its count");
      return U32(rva);
    };

    // A missing stream has size 0 and is reported here as well.
    if (StreamSize(md::kSystemInfo) != md::kSystemInfoSize) fail("system info size");
    else check_string(U32(StreamRva(md::kSystemInfo) + md::kSysCsdVersion), "system info CSD version");

    const uint32_t exc = StreamRva(md::kException);
    if (StreamSize(md::kException) != md::kExceptionSize) fail("exception stream size");
    else check_location(exc + md::kExcContext, "exception context");

    const uint32_t threads = check_list(md::kThreadList, md::kThreadSize, "thread list");
    for (uint32_t i = 0; i < threads; ++i) {
      const uint32_t t = StreamRva(md::kThreadList) + 4 + i * md::kThreadSize;
      // The stack descriptor starts with a 64-bit address, so its location lies 8 bytes further
      // on; the thread context is a bare location.
      check_location(t + md::kThreadStack + 8, "thread stack");
      check_location(t + md::kThreadContext, "thread context");
    }
    // Both the first thread record and the exception stream begin with a thread id, which lets the
    // two be compared directly.
    if (threads && exc && U32(StreamRva(md::kThreadList) + 4) != U32(exc)) fail("crashing thread not first");

    const uint32_t modules = check_list(md::kModuleList, md::kModuleSize, "module list");
    for (uint32_t i = 0; i < modules; ++i) {
      const uint32_t m = StreamRva(md::kModuleList) + 4 + i * md::kModuleSize;
      if (U32(m + 8) == 0) fail("module without size");
      check_string(U32(m + md::kModuleName), "module name");
      check_location(m + md::kModuleCodeView, "module CodeView record");
    }

    const uint32_t ranges = check_list(md::kMemoryList, md::kMemoryDescriptor, "memory list");
    for (uint32_t i = 0; i < ranges; ++i) {
      check_location(StreamRva(md::kMemoryList) + 4 + i * md::kMemoryDescriptor + 8, "memory range");
    }

    // Bit 0 of the flags says that the process id field is filled in.
    if (StreamSize(md::kMiscInfo) < 24 || (U32(StreamRva(md::kMiscInfo) + 4) & 1) == 0) {
      fail("misc info without the process id");
    }
    if (!streams.count(md::kLinuxMaps)) fail("memory map missing");
    return out;
  }
};

// The build id that binutils' readelf reads from an ELF file, as lower-case hex; "" when
// readelf is missing or the file has none.
inline std::string ReadelfBuildId(const std::string& path) {
  std::string out;
  if (FILE* pipe = popen(("readelf -n '" + path + "' 2>/dev/null").c_str(), "r")) {
    char line[512];
    while (std::fgets(line, sizeof(line), pipe)) {
      const std::string text = line;
      const size_t at = text.find("Build ID: ");
      // 10 is the length of "Build ID: "; the id runs to the next space or line end.
      if (at != std::string::npos) out = text.substr(at + 10, text.find_first_of(" \n", at + 10) - at - 10);
    }
    pclose(pipe);
  }
  return out;
}

// What lldb, an independent minidump reader, makes of a dump: its thread list, module list
// and the crashing thread's backtrace. Empty when lldb is not installed.
inline std::string LldbReport(const std::string& dump_path) {
  // Looks for lldb first, so callers can tell from the empty result to skip their checks.
  if (std::system("command -v lldb >/dev/null 2>&1") != 0) return "";
  // Batch mode makes lldb exit after the commands, and the user's own init file is kept out of the
  // output.
  const std::string command = "lldb --batch --no-lldbinit -c '" + dump_path +
                              "' -o 'thread list' -o 'image list' -o 'bt' 2>/dev/null";
  std::string out;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[4096];
    for (size_t n; (n = fread(buffer, 1, sizeof(buffer), pipe)) > 0;) out.append(buffer, n);
    pclose(pipe);
  }
  return out;
}

}  // namespace talvo_test
