// Command line of talvo-service: --data-dir DIR [--port N] [--host ADDRESS] [--bench-rooms N]
// [--bench-history N] [--bench-sessions N] [--bench-gifts N].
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
  int bench_history = 0;   // messages added between two demo users at start
  int bench_sessions = 0;  // peers who wrote once to the demo user
  int bench_gifts = 0;     // paid gifts added to the catalogue for the gift panel's benchmark
};

inline constexpr int kMaxBenchRooms = 10000;
inline constexpr int kMaxBenchHistory = 100000;
inline constexpr int kMaxBenchSessions = 10000;
inline constexpr int kMaxBenchGifts = 1000;

// nullopt with *error set when the arguments are not usable.
std::optional<ServiceOptions> ParseOptions(const std::vector<std::string>& args, std::string* error);

inline constexpr const char* kUsage =
    "usage: talvo-service --data-dir DIR [--port N] [--host 127.0.0.1] [--bench-rooms N]\n"
    "                     [--bench-history N] [--bench-sessions N] [--bench-gifts N]\n"
    "       talvo-service ctl --data-dir DIR COMMAND [ARG...]";

}  // namespace talvo::service
