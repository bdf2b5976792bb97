// `talvo-service ctl --data-dir DIR COMMAND [ARG...]`: sends one command to the running service
// of that data folder and prints its answer.
#pragma once

#include <string>
#include <vector>

namespace talvo::service {

// args: what follows "ctl". Returns the exit code: 0 done, 1 refused by the service, 2 the
// service could not be reached or the command line is wrong.
int RunCtl(const std::vector<std::string>& args);

inline constexpr const char* kCtlUsage =
    "usage: talvo-service ctl --data-dir DIR COMMAND [ARG...]   (COMMAND help lists them)";

}  // namespace talvo::service
