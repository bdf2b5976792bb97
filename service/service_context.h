// What endpoint handlers share: the store, the clock and the log.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "service/store.h"

namespace talvo::service {

struct ServiceContext {
  Store& store;
  // Whole seconds since 1970.
  std::function<std::int64_t()> now;
  // One line of the service's log (stdout): SMS codes and notable events.
  std::function<void(const std::string&)> log;
};

}  // namespace talvo::service
