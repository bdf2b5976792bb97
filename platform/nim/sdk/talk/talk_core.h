// One-to-one messages on the SDK's thread: sending with acknowledgement, resend over a new link
// and time-out; receiving live messages; the sync of each login (receipts, offline messages in
// batches, then roaming ones the store lacks) before any live message is shown; read receipts
// both ways. Everything is kept in the account's MsgStore, a transaction per burst: what changes
// within 50 ms (after the frames it sends have gone out), or a whole login's sync.
//
// Exactly once: the service keeps each message for this client until it confirms it
// (talk_stored), which it does only once the burst holding it is written; a message the store
// holds already is dropped by its id and confirmed again. The sync point (from which a login
// roams) moves only over what the store holds without a gap: a roamed page, and on a link whose
// roaming is done, what that link brings in order. What a dying link lost is never passed over.
#pragma once

#include <json/value.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <list>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "platform/nim/protocol/im_link_frame.h"
#include "platform/nim/protocol/im_talk_protocol.h"
#include "platform/nim/sdk/link/link_env.h"
#include "platform/nim/sdk/talk/msg_store.h"

namespace nim_sdk {

class ClientSession;

class TalkCore {
 public:
  // Sends a request over the logged-in link; the answer comes once (415 without a link).
  using Requester = std::function<void(const std::string& type, const Json::Value& data,
                                       std::function<void(int, const Json::Value&)> answer)>;

  // `send_timeout_ms`: how long a send waits for its acknowledgement before it fails with 408.
  TalkCore(LinkEnv& env, Requester request, int send_timeout_ms = im_talk::kSendTimeoutMs);
  ~TalkCore();
  TalkCore(const TalkCore&) = delete;
  TalkCore& operator=(const TalkCore&) = delete;

  // The program logs in as `account`: its store is opened (another account's is closed).
  void OnLogin(const std::string& account);
  void OnLoggedIn();
  void OnLost();
  // A logout goes out next: what the store holds is written and confirmed before it, or a
  // fresh folder of this client would be given it again.
  void OnLoggingOut();
  // Logged out, kicked out, or the relogins gave up: sends still waiting fail.
  void OnEnded();
  // A notice of the link; false when it is not a message notice.
  bool OnNotice(const im_link::Frame& frame);

  void Send(const Json::Value& msg);
  // Keeps a message of the local account in the store only, never sent: its own time and log
  // status when it gives them (else now and 6). 200; 414 when it makes no sense; 417 when the
  // store holds its client id already (nothing changes then).
  int StoreLocal(const Json::Value& msg);
  // Deletes a message from the log; false when the log has none of that id. The rest of a sync
  // under way does not bring it back (its offline and roaming pages may both hold it).
  bool DeleteMessage(const std::string& session_id, const std::string& client_id);
  // Sends a read receipt for a received message; `done` gets the code and the completion.
  void SendReceipt(const Json::Value& msg, std::function<void(int, const std::string&)> done);

  // What a login syncs before its receipts and messages (the users' lists): it gets whether the
  // login is still current and runs `done` when it is over.
  using LoginSync = std::function<void(std::function<bool()> current, std::function<void()> done)>;
  void SetLoginSync(LoginSync sync) { login_sync_ = std::move(sync); }

  MsgStore& store() { return store_; }
  const std::string& account() const { return account_; }
  // The session change notice for the row.
  void NotifySession(const SessionRow& row, int command);
  void NotifySession(const SessionRow& row, int command, int total_unread);
  // Commits the burst 50 ms after its first change (the login's sync: at its end).
  void ScheduleCommit();

  // Record of a session for the program.
  static Json::Value SessionJson(const SessionRow& row, int command);
  // From memory, any thread: whether the peer has read this sent message, or a receipt for
  // this received message was sent.
  static bool IsReadByPeer(const Json::Value& msg);
  static bool IsReceiptSent(const Json::Value& msg);

 private:
  struct PendingSend {
    Json::Value msg;
    LinkEnv::TimerId deadline = 0;
    bool in_flight = false;
  };

  void SendOver(const std::string& client_id);
  void OnSendAnswer(const std::string& client_id, int code, const Json::Value& data);
  void FinishSend(const std::string& client_id, int code, std::int64_t time);
  void ResendWaiting();

  // Stores a delivered message; false when it is malformed or there already. The sync point
  // moves on unless `batch` (a roamed page moves it once) or this link has not roamed yet.
  bool Keep(Json::Value msg, int feature, Json::Value* kept, bool batch = false);
  // The message counts as handled: confirmed to the service once the burst is written.
  void ToConfirm(const Json::Value& msg, int feature);
  void Confirm(std::vector<std::int64_t> times);
  // Writes the burst under way and confirms what it held.
  void CommitNow();
  void OnLiveMessage(const Json::Value& data);
  void OnReceiptNotice(const Json::Value& data);
  void ApplyPeerReceipt(const std::string& session_id, std::int64_t time);

  void StartSync();
  void SyncReceipts();
  void SyncOffline();
  void SyncRoaming(std::int64_t since);
  // Stores a batch and tells the program: one array, one change per session.
  void KeepBatch(const Json::Value& msgs, int feature);
  void EndSync();
  bool SyncCurrent(std::uint64_t epoch) const { return epoch == link_epoch_; }
  // Whether an answer belongs to this sync and is to be acted on (a failure then ends it).
  bool SyncGoesOn(std::uint64_t epoch, int code) const;

  LinkEnv& env_;
  Requester request_;
  const int send_timeout_ms_;
  MsgStore store_;
  std::string account_;
  bool logged_in_ = false;
  bool syncing_ = false;
  // This link has roamed to its end: everything it brings from now on follows without a gap.
  bool roamed_ = false;
  // The earliest message passed over in this sync's roaming because it came live meanwhile:
  // the sync point stays before it until it is stored (0: none).
  std::int64_t held_floor_ = 0;
  // Server times of messages handled since the last write, and of those written (sent with
  // the next talk_stored).
  std::vector<std::int64_t> handled_;
  std::uint64_t link_epoch_ = 0;  // a new one per login; answers of an older sync are dropped
  std::deque<Json::Value> held_;  // live messages that came during the sync
  std::set<std::string> deleted_in_sync_;  // client ids the program deleted during the sync
  std::list<std::string> send_order_;
  std::map<std::string, PendingSend> sends_;
  LinkEnv::TimerId commit_timer_ = 0;
  LoginSync login_sync_;
};

}  // namespace nim_sdk
