// Where the SDK finds the service: every host name the program uses is sent to one address,
// and the certificate named here is trusted for it.
//
// Read from the environment (TALVO_SERVICE_ADDR "host:port", TALVO_SERVICE_CA a PEM file),
// else from "service.conf" next to the program ({"address": "...", "ca": "..."}). Without
// either, host names resolve normally and the system's trust store applies.
#pragma once

#include <string>

namespace nim_sdk {

struct ServiceConfig {
  std::string address;  // "127.0.0.1:<port>", or empty
  std::string ca_file;  // PEM file, or empty

  bool operator==(const ServiceConfig&) const = default;
};

inline constexpr char kServiceAddrEnv[] = "TALVO_SERVICE_ADDR";
inline constexpr char kServiceCaEnv[] = "TALVO_SERVICE_CA";
inline constexpr char kServiceConfFile[] = "service.conf";
inline constexpr char kServiceConfAddressKey[] = "address";
inline constexpr char kServiceConfCaKey[] = "ca";

// Read afresh on every call, so a service started later in the process is picked up.
ServiceConfig LoadServiceConfig();

// Parses the text of a "service.conf"; an unreadable text gives an empty config.
ServiceConfig ParseServiceConfig(const std::string& json_text);

}  // namespace nim_sdk
