// Reads back the parts of a minidump file that tests check.
#pragma once

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace talvo_test {

struct MiniDumpView {
  std::vector<uint8_t> bytes;
  std::map<uint32_t, std::pair<uint32_t, uint32_t>> streams;  // type -> (size, rva)

  static MiniDumpView Load(const std::string& path) {
    MiniDumpView v;
    std::ifstream in(path, std::ios::binary);
    v.bytes.assign(std::istreambuf_iterator<char>(in), {});
    if (v.bytes.size() < 32 || v.U32(0) != 0x504d444d) return v;
    const uint32_t count = v.U32(8), dir = v.U32(12);
    for (uint32_t i = 0; i < count && dir + 12 * (i + 1) <= v.bytes.size(); ++i) {
      const uint32_t at = dir + 12 * i;
      v.streams[v.U32(at)] = {v.U32(at + 4), v.U32(at + 8)};
    }
    return v;
  }

  bool valid() const { return bytes.size() >= 32 && U32(0) == 0x504d444d; }
  uint16_t U16(size_t at) const { return at + 2 <= bytes.size() ? uint16_t(bytes[at] | bytes[at + 1] << 8) : 0; }
  uint32_t U32(size_t at) const { return at + 4 <= bytes.size() ? uint32_t(U16(at) | uint32_t(U16(at + 2)) << 16) : 0; }
  uint64_t U64(size_t at) const { return U32(at) | uint64_t(U32(at + 4)) << 32; }
  uint32_t StreamRva(uint32_t type) const {
    auto it = streams.find(type);
    return it == streams.end() ? 0 : it->second.second;
  }

  // A MINIDUMP_STRING as UTF-8 (ASCII paths are all the tests need).
  std::string String(uint32_t rva) const {
    std::string s;
    const uint32_t len = U32(rva);
    for (uint32_t i = 0; i < len / 2; ++i) s += static_cast<char>(U16(rva + 4 + 2 * i));
    return s;
  }

  std::vector<std::string> ModuleNames() const {
    std::vector<std::string> names;
    const uint32_t rva = StreamRva(4);
    if (!rva) return names;
    for (uint32_t i = 0, n = U32(rva); i < n; ++i) names.push_back(String(U32(rva + 4 + 108 * i + 20)));
    return names;
  }
};

}  // namespace talvo_test
