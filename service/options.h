// Command line of talvo-service: --data-dir DIR [--port N] [--host ADDRESS] [--bench-rooms N].
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace talvo::service {

struct ServiceOptions {
  std::filesystem::path data_dir;
  std::string host = "127.0.0.1";
  std::uint16_t port = 0;  // 0: a free port
  int bench_rooms = 0;     // rooms of the benchmark tab; 0: no such tab
};

inline constexpr int kMaxBenchRooms = 10000;

// nullopt with *error set when the arguments are not usable.
std::optional<ServiceOptions> ParseOptions(const std::vector<std::string>& args, std::string* error);

inline constexpr const char* kUsage =
    "usage: talvo-service --data-dir DIR [--port N] [--host 127.0.0.1] [--bench-rooms N]\n"
    "       talvo-service ctl --data-dir DIR COMMAND [ARG...]";

}  // namespace talvo::service
