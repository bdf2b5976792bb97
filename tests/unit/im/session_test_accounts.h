// The two accounts the private-chat tests talk between, named once for the whole test program.
#pragma once

namespace im_session_test {

inline constexpr char kSelf[] = "selftoken0001";
inline constexpr char kPeer[] = "peertoken0002";

}  // namespace im_session_test
