// Points the SDK's transport at a service for the life of the object (the environment
// variables of its service configuration, with an optional time-out cap), restoring what was
// there before. The transport reads its configuration when its thread starts, so it is
// stopped on entry and on exit: the next request starts it with the configuration in force.
// Nothing may be under way on the transport then.
#pragma once

#include <string>

#include "platform/nim/sdk/config/service_config.h"
#include "platform/nim/wrapper/nim_http.h"
#include "scoped_env.h"

namespace talvo_test {

class ScopedServiceEnv {
 public:
  ScopedServiceEnv(const std::string& address, const std::string& ca_file,
                   const char* timeout_cap_ms = nullptr)
      : address_(nim_sdk::kServiceAddrEnv, address.c_str()),
        ca_(nim_sdk::kServiceCaEnv, ca_file.c_str()),
        timeout_cap_(nim_sdk::kDebugTimeoutCapEnv, timeout_cap_ms) {
    nim_http::Uninit();
  }
  ~ScopedServiceEnv() { nim_http::Uninit(); }
  ScopedServiceEnv(const ScopedServiceEnv&) = delete;
  ScopedServiceEnv& operator=(const ScopedServiceEnv&) = delete;

 private:
  ScopedEnv address_;
  ScopedEnv ca_;
  ScopedEnv timeout_cap_;
};

}  // namespace talvo_test
