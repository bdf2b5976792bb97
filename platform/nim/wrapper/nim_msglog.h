// The program's side of the local message log. Completions and notices are read on the SDK's
// thread and handed to the UI thread (kThreadUI), once each, in order; none after
// nim::Client::Cleanup. A call whose entry point is missing returns false and calls nothing.
#pragma once

#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <string>
#include <vector>

#include "platform/nim/wrapper/nim_talk.h"

namespace nim {

struct QueryMsglogResult {
  int count_ = 0;
  int source_ = 0;  // 0: the local log
  std::list<IMMessage> msglogs_;  // newest first
};

struct MessageStatusChanged {
  std::string talk_id_;
  int64_t msg_timetag_ = 0;  // up to which time
  NIMMsgLogStatus status_ = kNIMMsgLogStatusNone;
};

struct MessageStatusChangedResult {
  int rescode_ = 0;
  std::list<MessageStatusChanged> results_;
};

class MsgLog {
 public:
  using QueryMsgCallback = std::function<void(int res_code, const std::string& id,
                                              NIMSessionType to_type,
                                              const QueryMsglogResult& result)>;
  using QuerySingleMsgCallback =
      std::function<void(int res_code, const std::string& msg_id, const IMMessage& msg)>;
  // The messages found, by client id (an id the log does not hold has none).
  using QueryMsgsByIDsCallback =
      std::function<void(int res_code, const std::map<std::string, IMMessage>& found)>;
  using DeleteCallback = std::function<void(int res_code, const std::string& msg_id)>;
  using MessageStatusChangedCallback = std::function<void(const MessageStatusChangedResult&)>;
  using BatchStatusReadCallback =
      std::function<void(int res_code, const std::string& uid, NIMSessionType to_type)>;
  using ResultCallback = std::function<void(int res_code)>;

  // The session's messages older than `anchor_msg_time` (0: from the newest), newest first.
  static bool QueryMsgAsync(const std::string& account_id, NIMSessionType to_type,
                            int limit_count, int64_t anchor_msg_time,
                            const QueryMsgCallback& cb, const std::string& json_extension = "");
  static bool QueryMsgByIDAysnc(const std::string& client_msg_id, const QuerySingleMsgCallback& cb,
                                const std::string& json_extension = "");
  // Many messages in one lookup of the log (the recent sessions' last messages).
  static bool QueryMsgsByIDsAsync(const std::vector<std::string>& client_msg_ids,
                                  const QueryMsgsByIDsCallback& cb,
                                  const std::string& json_extension = "");
  // `cb` may be empty.
  static bool DeleteAsync(const std::string& session_id, NIMSessionType to_type,
                          const std::string& msg_id, const DeleteCallback& cb,
                          const std::string& json_extension = "");
  // Keeps a message in the local log only, never sent: its time and status as given (an unset
  // time: now). `cb` (may be empty) gets 200, 414 for a message that makes no sense, 417 when
  // the log holds its client id already.
  static bool StoreLocalAsync(const IMMessage& msg, const DeleteCallback& cb,
                              const std::string& json_extension = "");
  // Tells the peer the session is read up to this received message; `cb` gets the completion
  // (200; 415 without a link).
  static bool SendReceiptAsync(const std::string& json_msg, const MessageStatusChangedCallback& cb,
                               const std::string& json_extension = "");
  // From memory, at once.
  static bool QueryMessageBeReaded(const IMMessage& msg);
  static bool QueryReceiptSent(const IMMessage& msg);
  static bool BatchStatusReadAsync(const std::string& account_id, NIMSessionType to_type,
                                   const BatchStatusReadCallback& cb,
                                   const std::string& json_extension = "");
  // Marks every message of the log read; `callback` may be empty.
  static bool ReadAllAsync(const ResultCallback& callback, const std::string& json_extension = "");
  static void RegMessageStatusChanged(const MessageStatusChangedCallback& cb,
                                      const std::string& json_extension = "");

  static QueryMsglogResult ParseQueryResult(const std::string& json);
  static MessageStatusChangedResult ParseStatusChanged(int rescode, const std::string& json);
};

}  // namespace nim
