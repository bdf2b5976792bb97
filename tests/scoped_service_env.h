// Points the SDK's transport at a service for the life of the object (the environment
// variables of its service configuration), restoring what was there before.
#pragma once

#include <string>

#include "platform/nim/sdk/config/service_config.h"
#include "scoped_env.h"

namespace talvo_test {

class ScopedServiceEnv {
 public:
  ScopedServiceEnv(const std::string& address, const std::string& ca_file)
      : address_(nim_sdk::kServiceAddrEnv, address.c_str()),
        ca_(nim_sdk::kServiceCaEnv, ca_file.c_str()) {}

 private:
  ScopedEnv address_;
  ScopedEnv ca_;
};

}  // namespace talvo_test
