// The own user's seat as the room window keeps it: his microphone state, his token, and the
// guard seats he holds for the host of a radio room (the three held flags and the records of the
// last request). The purchase window reads it through a pointer while it builds itself.
//
// A guard seat is bought for one host. When the host seat changes hands the flags and records
// of the previous host are dropped: kept, they would send a speak request for a guard seat the
// user does not hold under the new host. UI thread only.
#pragma once

#include <string>
#include <vector>

#include "ruzerazo/session/records/guard_seat_record.h"
#include "ruzerazo/window/room_command_dispatcher.h"

struct OwnSeatState {
  int seat_index = -1;
  int mic_state = self_mic::kOffSeat;
  std::string token;
  bool has_gold_guard = false;
  bool has_silver_guard = false;
  bool has_bronze_guard = false;
  std::vector<GuardSeatRecord> guard_seats;

  // The host seat is held by `host_token` ("" while free). Another holder than the last one
  // seen drops the guard flags and records; true when it did.
  bool FollowHost(const std::string& host_token);
  const std::string& guard_host() const { return guard_host_; }
  // A successful guard-seat reply for `host_token`: the records replace the old ones and the three
  // flags follow them exactly (a seat that expired on the server no longer counts). A reply for
  // another host than the one on the host seat now is dropped; false then.
  bool ApplyGuardSeats(const std::string& host_token, std::vector<GuardSeatRecord> records);
  // The first record of that level, or null.
  const GuardSeatRecord* FindGuardSeat(int seat_type) const;

 private:
  // The host the guard flags and records belong to.
  std::string guard_host_;
};
