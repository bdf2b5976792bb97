// The tests' side of room_peer: starts one peer process (its own data folder, Qt offscreen,
// the service's address from the environment), sends it commands and waits for its events.
//
//   RoomPeer a;
//   ASSERT_TRUE(a.Start());
//   const Json::Value me = a.Login("13800000003");
//   a.Send("join 100001");
//   EXPECT_FALSE(a.WaitFor("enter").isNull());
#pragma once

#include <chrono>
#include <string>

#include "peer_process.h"

namespace room_test {

class RoomPeer : public talvo_test::PeerProcess {
 public:
  RoomPeer() : PeerProcess("room_peer") {
    // The program's voice engines, headless: no sound server, silence in, nothing out.
    SetEnv("TALVO_VOICE_INPUT", "silence");
    SetEnv("TALVO_VOICE_OUTPUT", "null");
    SetEnv("PULSE_SERVER", "unix:/nonexistent/talvo-test-no-server");
    SetEnv("TALVO_VOICE_FAULTS", "");
  }

  // Logs in; the "logged_in" event (token, nickname), null when the login failed.
  Json::Value Login(const std::string& mobile) {
    Send("login " + mobile);
    return WaitFor("logged_in", std::chrono::seconds(20));
  }
};

}  // namespace room_test
