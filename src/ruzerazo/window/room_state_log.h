// What the log shows of the room state, fetched every 8 s: a line only when the reply changed,
// and then a summary (version, seats taken, list counts), never the reply itself, which holds
// every member's session token and the room's password.
#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <string_view>

// "mcode 200 version 12 seats 3/8 host 1 waiting 2 radio_waiting 1"; a failure shows its
// mcode and msg (masked), a reply that is not JSON only its length.
std::string SummarizeRoomStateReply(std::string_view reply);

class RoomStateLog {
 public:
  // The summary to log for this reply, or nullopt when it is the same as the one before
  // (the same result, HTTP code and text). Called from the transport's thread.
  std::optional<std::string> LineFor(bool ok, int code, std::string_view reply);

 private:
  std::mutex mutex_;
  bool seen_ = false;
  bool last_ok_ = false;
  int last_code_ = 0;
  std::string last_reply_;
};
