// The INI reader on files of any content: the file is the input after its first line, which
// names the section and key to look up ("section=key"); each is read with the longest and a
// short value bound, then a value is written into that file and read back.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>

#include "fuzz/fuzz_target.h"
#include "platform/os/ini_file.h"

namespace {

// One file per process, on a memory file system where there is one: every run writes it.
const std::string& IniPath() {
  static const std::string path = [] {
    const std::string dir = ::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    return dir + "/fuzz_ini_file." + std::to_string(::getpid()) + ".ini";
  }();
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input = talvo_fuzz::Text(data, size);
  const std::size_t end = input.find('\n');
  const std::string_view ask = input.substr(0, end);
  const std::string_view contents = end == std::string_view::npos ? "" : input.substr(end + 1);
  const std::size_t equals = ask.find('=');
  const std::string_view section = ask.substr(0, equals);
  const std::string_view key = equals == std::string_view::npos ? "key" : ask.substr(equals + 1);
  const std::string& path = IniPath();
  std::ofstream(path, std::ios::binary | std::ios::trunc) << contents;
  nos::ReadIniString(path, section, key);
  nos::ReadIniString(path, section, key, 3);
  if (nos::WriteIniString(path, section, key, contents.substr(0, 64))) {
    nos::ReadIniString(path, section, key);
  }
  std::remove(path.c_str());
  return 0;
}
