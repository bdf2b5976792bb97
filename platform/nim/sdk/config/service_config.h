// Where the SDK finds the service: every host name the program uses is sent to one address,
// and the certificate named here is trusted for it.
//
// Read from the environment (TALVO_SERVICE_ADDR "host:port", TALVO_SERVICE_CA a PEM file),
// else from "service.conf" next to the program ({"address": "...", "ca": "..."}). Without
// either, host names resolve normally and the system's trust store applies.
//
// A debug setting, off by default: an upper bound on every request's time-out
// (TALVO_SERVICE_DEBUG_TIMEOUT_CAP_MS, else "debug_timeout_cap_ms" in "service.conf"), so a
// test sees a time-out without waiting for the program's own one; without it each request
// keeps the time-out it asked for. platform/nim/README.md lists every setting.
#pragma once

#include <string>

namespace nim_sdk {

struct ServiceConfig {
  std::string address;  // "127.0.0.1:<port>", or empty
  std::string ca_file;  // PEM file, or empty
  long debug_timeout_cap_ms = 0;  // 0: no bound (the default)

  bool operator==(const ServiceConfig&) const = default;
};

inline constexpr char kServiceAddrEnv[] = "TALVO_SERVICE_ADDR";
inline constexpr char kServiceCaEnv[] = "TALVO_SERVICE_CA";
inline constexpr char kServiceConfFile[] = "service.conf";
inline constexpr char kServiceConfAddressKey[] = "address";
inline constexpr char kServiceConfCaKey[] = "ca";
inline constexpr char kDebugTimeoutCapEnv[] = "TALVO_SERVICE_DEBUG_TIMEOUT_CAP_MS";
inline constexpr char kServiceConfDebugTimeoutCapKey[] = "debug_timeout_cap_ms";

// Reads the configuration afresh; the transport does so each time its thread starts.
// `program_dir` (ending in "/") is where "service.conf" lies; the default is the program's.
ServiceConfig LoadServiceConfig();
ServiceConfig LoadServiceConfig(const std::string& program_dir);

// The time-out a request gets: its own (or the default when it set none), bounded by the
// configured cap when there is one.
long EffectiveTimeoutMs(long requested_ms, long default_ms, const ServiceConfig& config);

// Parses the text of a "service.conf"; an unreadable text gives an empty config.
ServiceConfig ParseServiceConfig(const std::string& json_text);

// The text of "service.conf" in `program_dir`, or "" when there is none.
std::string ReadServiceConfText(const std::string& program_dir);

}  // namespace nim_sdk
