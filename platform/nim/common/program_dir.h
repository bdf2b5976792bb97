// The folder of the running program, where the SDK's libraries and configuration lie.
#pragma once

#include <string>

namespace nim_common {

// The executable's folder, ending in "/"; "./" when it cannot be found.
std::string ProgramDir();

}  // namespace nim_common
