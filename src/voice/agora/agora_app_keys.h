// The service's Agora application id, built into the program.
#pragma once

namespace agora_app {

inline constexpr char kAppId[] = "3f6c0e9a8b2d47e1a5c9d0b7e4f21a68";

}  // namespace agora_app
