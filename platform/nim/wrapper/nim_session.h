// The program's view of the SDK's recent sessions and message log. Results are handed to the
// UI thread, where the program's handlers run.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace nim {

// One session change as the SDK reports it.
struct SessionData {
  std::string id_;          // the session (peer) id; "" for a change of every session
  int type_ = 0;            // 0 one-to-one, 1 team
  int unread_count_ = 0;
  int command_ = 0;         // NIMSessionCommand; 9: every unread count was reset
  int64_t msg_timetag_ = 0;
};

class Session {
 public:
  // (result code, the change, the total unread count after it)
  using ChangeCallback = std::function<void(int res_code, const SessionData& data, int total_unread)>;

  // Marks every session read; false when the SDK's entry point is missing (the callback is not
  // called then).
  static bool ResetAllUnreadCountAsync(const ChangeCallback& callback,
                                       const std::string& json_extension = "");
  // Reads a change record's JSON text; a text that is no object gives a default record.
  static SessionData ParseSessionData(const std::string& json);
};

class MsgLog {
 public:
  using ResultCallback = std::function<void(int res_code)>;

  // Marks every message of the log read; `callback` may be empty.
  static bool ReadAllAsync(const ResultCallback& callback, const std::string& json_extension = "");
};

}  // namespace nim
