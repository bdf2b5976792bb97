// How this machine's client presents itself to the service: its system, a device id and the
// MAC address of its first network interface.
#pragma once

#include "platform/nim/sdk/link/client_session.h"

namespace nim_sdk {

// A new device id each time (the SDK keeps one for its life).
ClientIdentity MakeClientIdentity();

}  // namespace nim_sdk
