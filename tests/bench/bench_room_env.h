#pragma once
// What the room benchmarks share: their "--runs N" and the world a room window is opened in
// without a service (nothing reachable, a silent voice engine, a signed-in account).

#include <algorithm>
#include <cstdlib>
#include <string>

#include "login/context/app_context.h"
#include "login/records/room_info.h"
#include "scoped_service_env.h"
#include "test_audio_service.h"

namespace bench_room_env {

// The value after "--runs", at least 1; `fallback` without one.
inline int RunsArg(int argc, char** argv, int fallback = 5) {
  int runs = fallback;
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::string(argv[i]) == "--runs") runs = std::max(1, std::atoi(argv[i + 1]));
  }
  return runs;
}

// Requests fail at once (no service listens), the voice engine is silent and the account is a
// bench user's.
struct OfflineRoom {
  talvo_test::ScopedServiceEnv service_env{"127.0.0.1:1", "/nonexistent.pem"};
  talvo_test::TestAudioServiceMaker voice{talvo_test::VoiceAnswer::kSilent};
  OfflineRoom() {
    AccountInfo account;
    account.token = "bench-token";
    AppContext::GetInstance()->SetAccountInfo(account);
  }
};

// The plain room the benches open (a template-3 room of the demo data, its chat room and mixing
// on).
inline RoomInfo BenchRoom() {
  RoomInfo room;
  room.room_id = "100009";
  room.room_title = "bench";
  room.templet = 3;
  room.chat_room_id = 5000000009;
  room.mixed = "1";
  return room;
}

}  // namespace bench_room_env
