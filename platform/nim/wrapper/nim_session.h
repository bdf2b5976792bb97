// The program's view of the SDK's recent sessions. Results and changes are read on the SDK's
// thread and handed to the UI thread (kThreadUI), once each, in order; none after
// nim::Client::Cleanup.
#pragma once

#include <cstdint>
#include <functional>
#include <list>
#include <string>
#include <vector>

#include "platform/nim/wrapper/nim_msglog.h"

namespace nim {

// One session (a change record, or a row of the recent sessions).
struct SessionData {
  std::string id_;          // the session (peer) id; "" for a change of every session
  int type_ = 0;            // 0 one-to-one, 1 team
  int unread_count_ = 0;
  int command_ = 0;         // NIMSessionCommand: 0 new message, 1 removed, 5 a message
                            // deleted, 9 unread count reset
  std::string msg_id_;      // the last message's client id
  std::string msg_sender_accid_;
  int64_t msg_timetag_ = 0;
  int msg_type_ = 0;
  std::string msg_content_;
  std::string msg_attach_;
  int msg_status_ = 0;
  bool last_updated_msg_ = false;  // the change came with a new last message
};

// One change as the SDK told it.
struct SessionChange {
  int res_code_ = 0;
  SessionData data_;
  int total_unread_ = 0;  // after it
};

struct SessionDataList {
  int count_ = 0;
  int unread_count_ = 0;
  std::list<SessionData> sessions_;  // the latest first
};

class Session {
 public:
  // (result code, the change, the total unread count after it)
  using ChangeCallback = std::function<void(int res_code, const SessionData& data, int total_unread)>;
  using QuerySessionListCallback = std::function<void(int unread_count, const SessionDataList&)>;

  static bool QueryAllRecentSessionAsync(const QuerySessionListCallback& cb,
                                         const std::string& json_extension = "");
  // The changes told in a row: those the SDK tells while the UI thread has not yet taken the
  // ones before, with nothing else of the SDK's posted between, come in one call, in order (a
  // login's sync tells hundreds at once).
  using ChangesCallback = std::function<void(const std::vector<SessionChange>& changes)>;

  // Every change of the recent sessions, one call each.
  static void RegChangeCb(const ChangeCallback& cb, const std::string& json_extension = "");
  // The same, a call for each run of changes (replaces RegChangeCb's handler, and the reverse).
  static void RegChangesCb(const ChangesCallback& cb, const std::string& json_extension = "");
  static bool SetUnreadCountZeroAsync(NIMSessionType to_type, const std::string& id,
                                      const ChangeCallback& cb,
                                      const std::string& json_extension = "");
  // Marks every session read; false when the SDK's entry point is missing (the callback is not
  // called then).
  static bool ResetAllUnreadCountAsync(const ChangeCallback& callback,
                                       const std::string& json_extension = "");
  static bool DeleteRecentSession(NIMSessionType to_type, const std::string& id,
                                  const ChangeCallback& cb, const std::string& json_extension = "");

  // Reads a record's JSON text; a text that is no object gives a default record.
  static SessionData ParseSessionData(const std::string& json);
  static SessionDataList ParseSessionList(const std::string& json);
};

}  // namespace nim
