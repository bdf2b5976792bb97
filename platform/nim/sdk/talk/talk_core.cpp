/*
 * Runs the messages of one account: it sends and follows each message until it is answered or out
 * of time, takes in what the service delivers, and keeps both in the store. Changes gather in one
 * transaction, and what was received is confirmed to the service only after CommitNow has written
 * it. Each login starts a sync in a fixed order, receipts, offline pages, then roaming pages,
 * while live messages wait in held_. link_epoch_ grows with each login and loss, so answers meant
 * for an older link are dropped. State belongs to the SDK's thread, except the mutex-guarded copy
 * of the receipts.
 */
#include "platform/nim/sdk/talk/talk_core.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <set>
#include <utility>

#include "platform/nim/c_api/nim_msglog_def.h"
#include "platform/nim/c_api/nim_session_def.h"
#include "platform/nim/c_api/nim_talk_def.h"
#include "platform/nim/common/json_text.h"
#include "platform/nim/common/lower_ascii.h"
#include "platform/nim/protocol/im_link_protocol.h"
#include "platform/nim/protocol/im_talk_message.h"
#include "platform/nim/protocol/im_talk_protocol.h"
#include "platform/nim/sdk/client/client_settings.h"
#include "platform/nim/sdk/client/current_account.h"
#include "platform/nim/sdk/link/sdk_log.h"
#include "platform/nim/sdk/talk/talk_notices.h"
#include "platform/nim/sdk/tools/app_data_dirs.h"

namespace nim_sdk {

namespace {

namespace im = im_link;
namespace talk = im_talk;

constexpr char kStoreFile[] = "msg.db";
constexpr char kDbKeyKey[] = "db_encrypt_key";
constexpr int kClientTypePc = 4;
// A burst: what changes within this long after the first change is written together, after the
// frames it sends have gone out. A commit holds the SDK's thread until the disk has the file
// (fsync); with a few milliseconds a conversation's every next message waited for the last
// one's write on a busy disk (median 11-14 ms from send to the receiving program, against
// 1.7 ms now). A crash loses at most this much, and what it loses the next login roams again:
// the sync point moves in the same transaction.
constexpr int kBurstMs = 50;
// Server times in one confirmation: the frame stays small.
constexpr std::size_t kConfirmChunk = 500;

using nim_common::LowerAscii;

std::int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// Read anew whenever OnLogin opens a file, so a changed configuration takes effect only at the
// next opening.
std::string DatabaseKey() {
  const Json::Value config = nim_common::ParseJsonObject(GetClientSettings().global_config_json);
  return config[kDbKeyKey].isString() ? config[kDbKeyKey].asString() : "";
}

// The receipts as the program asks about them from its own thread.
struct ReceiptMemory {
  std::mutex mutex;
  std::map<std::string, ReceiptTimes> by_session;
};

// Allocated once and not freed, so a program thread that asks while the process is ending still
// finds the mutex and the map.
ReceiptMemory& Receipts() {
  static auto* memory = new ReceiptMemory();
  return *memory;
}

// The whole map is replaced, so no receipt of an account logged in earlier is left to answer for
// this one.
void RememberReceipts(const std::map<std::string, ReceiptTimes>& all) {
  std::lock_guard lock(Receipts().mutex);
  Receipts().by_session = all;
}

// Runs the change under the lock. A session seen for the first time gets an entry with both times
// 0. The change must not call back into these functions, since the mutex cannot be locked twice by
// one thread.
template <typename Change>
void ChangeReceipt(const std::string& session_id, Change change) {
  std::lock_guard lock(Receipts().mutex);
  change(Receipts().by_session[session_id]);
}

// "server_ext" and "msg_attach" travel as texts: an object the program hands over is written
// out, a text is kept as it is.
Json::Value WithTextFields(Json::Value msg) {
  for (const char* key : {talk::kMsgServerExt, talk::kMsgAttach}) {
    // Membership is asked first because indexing a non-const JSON object would add the missing
    // field as null.
    if (msg.isMember(key) && (msg[key].isObject() || msg[key].isArray()))
      msg[key] = nim_common::CompactJson(msg[key]);
  }
  return msg;
}

// Built from messages that may have failed their checks, so an id that is not a text becomes an
// empty one instead of being copied.
Json::Value AckJson(const Json::Value& msg, int code, std::int64_t time) {
  Json::Value ack(Json::objectValue);
  ack[kNIMSendAckKeyTalkId] = msg[talk::kMsgTalkId].isString() ? msg[talk::kMsgTalkId] : Json::Value("");
  ack[kNIMSendAckKeyMsgId] = msg[talk::kMsgClientId].isString() ? msg[talk::kMsgClientId] : Json::Value("");
  ack[kNIMSendAckKeyRescode] = code;
  ack[kNIMSendAckKeyTimetag] = Json::Int64(time);
  return ack;
}

Json::Value Notice(Json::Value msg, int feature) {
  Json::Value notice(Json::objectValue);
  notice[kNIMMsgKeyRescode] = im::kCodeOk;
  notice[kNIMMsgKeyFeature] = feature;
  notice[kNIMMsgKeyContent] = std::move(msg);
  return notice;
}

}  // namespace

TalkCore::TalkCore(LinkEnv& env, Requester request, int send_timeout_ms)
    : env_(env), request_(std::move(request)), send_timeout_ms_(send_timeout_ms) {}

// The timers' functions hold a pointer to this object, so the pending ones have to be cancelled
// before it goes.
TalkCore::~TalkCore() {
  if (commit_timer_) env_.CancelTimer(commit_timer_);
  for (auto& [id, send] : sends_) {
    if (send.deadline) env_.CancelTimer(send.deadline);
  }
  store_.Close();
}

void TalkCore::ScheduleCommit() {
  // The first change starts the timer and later ones do not push it back, so steady traffic cannot
  // put off the write: changes at 0, 20 and 40 ms are all written at about 50 ms. Times waiting in
  // handled_ are reason enough, because a message the store had already changes nothing there but
  // still has to be confirmed.
  if (commit_timer_ || (!store_.InTransaction() && handled_.empty())) return;
  commit_timer_ = env_.StartTimer(kBurstMs, [this] {
    commit_timer_ = 0;
    CommitNow();
  });
}

void TalkCore::CommitNow() {
  if (commit_timer_) env_.CancelTimer(commit_timer_);
  commit_timer_ = 0;
  // The list is taken out before the commit, so when the commit fails these times are dropped
  // together with the undone changes.
  std::vector<std::int64_t> handled = std::move(handled_);
  handled_.clear();
  // What was not written is not confirmed: the service gives it again at the next login.
  if (store_.Commit()) Confirm(std::move(handled));
}

void TalkCore::ToConfirm(const Json::Value& msg, int feature) {
  // Only what the service pushed or gave to this client waits for it there.
  if (feature != talk::kFeatureLive && feature != talk::kFeatureOffline) return;
  const Json::Value& time = msg[talk::kMsgTime];
  // A confirmation names messages by their server time alone, so one without a positive time
  // cannot be confirmed.
  if (time.isInt64() && time.asInt64() > 0) handled_.push_back(time.asInt64());
}

void TalkCore::Confirm(std::vector<std::int64_t> times) {
  // Without a link the service keeps them, and the next login's sync gives them again: they
  // are dropped as held then and confirmed.
  if (!logged_in_ || times.empty()) return;
  // 1200 times go out as three requests of 500, 500 and 200. The requests stand alone: a refused
  // one is logged and does not hold up the others.
  for (std::size_t start = 0; start < times.size(); start += kConfirmChunk) {
    Json::Value list(Json::arrayValue);
    for (std::size_t i = start; i < std::min(times.size(), start + kConfirmChunk); ++i)
      list.append(Json::Int64(times[i]));
    Json::Value data(Json::objectValue);
    data[talk::kKeyTimes] = list;
    request_(talk::kTypeStored, data, [](int code, const Json::Value&) {
      if (code != im::kCodeOk && code != im::kCodeLinkFailed)
        SdkLog("the service refused a confirmation: " + std::to_string(code));
    });
  }
}

// ---- Login and link ---------------------------------------------------------------------------

void TalkCore::OnLogin(const std::string& account) {
  const std::string lower = LowerAscii(account);
  const std::string dir = UserAppDataDir(account);
  const std::string path = dir.empty() ? "" : dir + kStoreFile;
  // The same account in the same folder keeps its open store (and what it keeps in memory).
  SetCurrentAccount(lower);
  // path() gives the file that was asked for even when the store fell back to memory. Such a store
  // is therefore kept on a repeated login, and the messages held only in memory are not lost by
  // opening it again.
  if (lower == account_ && store_.IsOpen() && !path.empty() && store_.path() == path) return;
  account_ = lower;
  if (path.empty()) {
    SdkLog("no folder for the account; its messages are kept in memory");
    store_.Open(":memory:", "");
  } else {
    store_.Open(path, DatabaseKey());
  }
  std::map<std::string, ReceiptTimes> all;
  for (auto& [session, times] : store_.AllReceipts()) all[session] = times;
  RememberReceipts(all);
}

// The epoch is raised before anything is requested, so the sync's requests carry the new number.
// Waiting messages go out before the sync starts; while roamed_ is false their acknowledgements do
// not move the sync point, which would skip messages not fetched yet.
void TalkCore::OnLoggedIn() {
  logged_in_ = true;
  roamed_ = false;
  ++link_epoch_;
  ResendWaiting();
  StartSync();
}

void TalkCore::OnLost() {
  logged_in_ = false;
  syncing_ = false;
  roamed_ = false;
  ++link_epoch_;  // what the old link's sync still gets is dropped
  held_.clear();  // the service delivers them again: they are still waiting or roaming there
  // The sends stay listed and their deadlines keep running; clearing the flag is what lets
  // ResendWaiting send them over the next link.
  for (auto& [id, send] : sends_) send.in_flight = false;
}

// Has to run while the link is still up, since Confirm sends nothing once logged_in_ is false.
void TalkCore::OnLoggingOut() { CommitNow(); }

void TalkCore::OnEnded() {
  OnLost();
  // A copy is walked because FinishSend removes each id from send_order_. Every message still
  // waiting gets its acknowledgement, with the timeout code.
  const std::list<std::string> order = send_order_;
  for (const std::string& id : order) FinishSend(id, im::kCodeTimeout, 0);
}

// ---- Sending ----------------------------------------------------------------------------------

void TalkCore::Send(const Json::Value& given) {
  Json::Value msg = WithTextFields(given);
  talk::MessageCheck check = talk::ReadOutgoing(msg);
  if (!check.msg) {
    SdkLog("a message was not sent: " + check.error);
    // A refusal is told through the acknowledgement like any other outcome. The message has not
    // been given its session id at this point, so the receiver's id is used as the talk id when it
    // is a text.
    Json::Value ack = AckJson(msg.isObject() ? msg : Json::Value(Json::objectValue), check.code, 0);
    if (msg.isObject() && msg[talk::kMsgToAccid].isString()) ack[kNIMSendAckKeyTalkId] = msg[talk::kMsgToAccid];
    TalkNotices::Ack(nim_common::CompactJson(ack));
    return;
  }
  Json::Value kept = std::move(*check.msg);
  const std::string id = kept[talk::kMsgClientId].asString();
  // A second entry would overwrite the first one's deadline, so the repeated call is dropped and
  // the first send's acknowledgement serves for both.
  if (sends_.count(id)) {
    SdkLog("a message is sent again while its first send waits: " + id);
    return;
  }
  // These fields are set here whatever the caller wrote. Ids are lower-cased because sessions are
  // matched by exact text: messages to "Bob" and "bob" have to land in one session.
  kept[talk::kMsgToAccid] = LowerAscii(kept[talk::kMsgToAccid].asString());
  kept[talk::kMsgFromId] = account_;
  kept[talk::kMsgFromClientType] = kClientTypePc;
  kept[talk::kMsgTalkId] = kept[talk::kMsgToAccid];
  // The local clock serves until the service answers; FinishSend then puts the server's time in
  // its place.
  kept[talk::kMsgTime] = Json::Int64(NowMs());
  kept[talk::kMsgLogStatus] = kNIMMsgLogStatusSending;
  kept[talk::kMsgFeature] = talk::kFeatureLive;
  // An id the store holds already is an earlier message sent again: its row stays and only the
  // status goes back to sending.
  if (!store_.AddMessage(kept)) store_.SetStatus(id, kNIMMsgLogStatusSending);
  NotifySession(store_.TouchSession(kept, false), kNIMSessionCommandAdd);
  ScheduleCommit();

  PendingSend& send = sends_[id];
  send.msg = kept;
  send_order_.push_back(id);
  // The deadline runs from this call, not from the moment the message goes out, so one written
  // without a link fails in time too. The timer has fired when this runs, so its handle is cleared
  // and FinishSend does not cancel it.
  send.deadline = env_.StartTimer(send_timeout_ms_, [this, id] {
    auto found = sends_.find(id);
    if (found == sends_.end()) return;
    found->second.deadline = 0;
    SdkLog("no acknowledgement in time for " + id);
    FinishSend(id, im::kCodeTimeout, 0);
  });
  // Without a login the message simply stays listed, and OnLoggedIn sends it.
  if (logged_in_) SendOver(id);
}

// Stores a message without sending it: there is no pending entry, no deadline and no
// acknowledgement, only the returned code. An id the store holds already is refused before the
// session is touched.
int TalkCore::StoreLocal(const Json::Value& given) {
  Json::Value msg = WithTextFields(given);
  talk::MessageCheck check = talk::ReadOutgoing(msg);
  if (!check.msg) {
    SdkLog("a message was not stored: " + check.error);
    return check.code;
  }
  Json::Value kept = std::move(*check.msg);
  kept[talk::kMsgToAccid] = LowerAscii(kept[talk::kMsgToAccid].asString());
  kept[talk::kMsgFromId] = account_;
  kept[talk::kMsgFromClientType] = kClientTypePc;
  kept[talk::kMsgTalkId] = kept[talk::kMsgToAccid];
  // Unlike Send, the caller's own time and status count: a positive integer time is kept, while 0,
  // a negative or a missing one becomes the current time, and a missing status becomes sent.
  const Json::Value& time = msg[talk::kMsgTime];
  kept[talk::kMsgTime] = Json::Int64(time.isInt64() && time.asInt64() > 0 ? time.asInt64() : NowMs());
  const Json::Value& status = msg[talk::kMsgLogStatus];
  kept[talk::kMsgLogStatus] = status.isInt() ? status.asInt() : int{kNIMMsgLogStatusSent};
  kept[talk::kMsgFeature] = talk::kFeatureLive;
  if (!store_.AddMessage(kept)) return im::kCodeRefused;
  NotifySession(store_.TouchSession(kept, false), kNIMSessionCommandAdd);
  ScheduleCommit();
  return im::kCodeOk;
}

void TalkCore::SendOver(const std::string& id) {
  auto found = sends_.find(id);
  // A message already on its way over this link is not sent twice; OnLost or a link failure clears
  // the flag.
  if (found == sends_.end() || found->second.in_flight) return;
  found->second.in_flight = true;
  Json::Value data(Json::objectValue);
  data[talk::kKeyMsg] = found->second.msg;
  // These fields are our own bookkeeping and are removed from the copy in data only. The message
  // in sends_ keeps them, since the acknowledgement later needs its talk id.
  for (const char* local : {talk::kMsgLogStatus, talk::kMsgFeature, talk::kMsgTalkId,
                            talk::kMsgFromId, talk::kMsgFromClientType, talk::kMsgTime}) {
    data[talk::kKeyMsg].removeMember(local);
  }
  request_(talk::kTypeSend, data, [this, id](int code, const Json::Value& answer) {
    OnSendAnswer(id, code, answer);
  });
}

void TalkCore::OnSendAnswer(const std::string& id, int code, const Json::Value& data) {
  auto found = sends_.find(id);
  if (found == sends_.end()) return;  // given up already
  if (code == im::kCodeLinkFailed) {
    // The link went first: sent again over the next one, until the deadline.
    found->second.in_flight = false;
    return;
  }
  const Json::Value& time = data[talk::kKeyTime];
  // Any failure, or an answer without an integer time, passes 0, which SetStatus takes as leaving
  // the stored time alone.
  FinishSend(id, code, code == im::kCodeOk && time.isInt64() ? time.asInt64() : 0);
}

void TalkCore::FinishSend(const std::string& id, int code, std::int64_t time) {
  auto found = sends_.find(id);
  if (found == sends_.end()) return;
  // The entry is taken out before anything else, so a send ends once: of the deadline, the answer
  // and OnEnded, whichever comes later finds nothing and returns.
  PendingSend send = std::move(found->second);
  sends_.erase(found);
  send_order_.remove(id);
  if (send.deadline) env_.CancelTimer(send.deadline);
  // Every code but success and the blacklist's counts as failed, the timeout included.
  int status = kNIMMsgLogStatusSendFailed;
  if (code == im::kCodeOk) status = kNIMMsgLogStatusSent;
  if (code == talk::kCodeBlacklisted) status = kNIMMsgLogStatusRefused;
  store_.SetStatus(id, status, time);
  // The acknowledgement follows, on this link, whatever the service sent it before: past a
  // link's roaming nothing lies between.
  if (code == im::kCodeOk && roamed_) store_.AdvanceSyncPoint(time);
  ScheduleCommit();
  TalkNotices::Ack(nim_common::CompactJson(AckJson(send.msg, code, time)));
}

void TalkCore::ResendWaiting() {
  // Goes by send_order_ so that the messages leave in the order they were written.
  for (const std::string& id : send_order_) SendOver(id);
}

// ---- Receiving --------------------------------------------------------------------------------

bool TalkCore::Keep(Json::Value msg, int feature, Json::Value* kept, bool batch) {
  if (!msg.isObject()) {
    SdkLog("dropped a message from the service: not an object");
    return false;
  }
  msg[talk::kMsgFeature] = feature;
  talk::MessageCheck check = talk::ReadDelivered(msg);
  if (!check.msg) {
    SdkLog("dropped a message from the service: " + check.error);
    ToConfirm(msg, feature);  // given again, it would be dropped again
    return false;
  }
  Json::Value& out = *check.msg;
  if (deleted_in_sync_.count(out[talk::kMsgClientId].asString())) {
    // Deleted since an earlier page of this sync brought it: handled, and not stored again.
    if (feature == talk::kFeatureLive || feature == talk::kFeatureOffline) ToConfirm(out, feature);
    return false;
  }
  const std::string from = LowerAscii(out[talk::kMsgFromId].asString());
  const bool own = from == account_;
  // The session is named after the other side. For account "a", a message from "a" to "b" and one
  // from "b" to "a" both belong to session "b".
  out[talk::kMsgTalkId] = own ? LowerAscii(out[talk::kMsgToAccid].asString()) : from;
  int status = kNIMMsgLogStatusUnread;
  if (own) {
    status = kNIMMsgLogStatusSent;
    const ReceiptTimes receipts = store_.Receipts(out[talk::kMsgTalkId].asString());
    // The receipt may have come before the message, when there was no row to change. With the
    // peer's receipt at 500, an own message of time 400 is stored as receipted at once, and one of
    // 600 as sent.
    if (receipts.read_by_peer >= out[talk::kMsgTime].asInt64()) status = kNIMMsgLogStatusReceipt;
  } else if (feature == talk::kFeatureRoaming) {
    // Roamed messages from others come in as read, so a history fetched at login does not raise
    // the unread counts.
    status = kNIMMsgLogStatusRead;
  }
  out[talk::kMsgLogStatus] = status;
  const bool added = store_.AddMessage(out);
  const bool waits_for_us = feature == talk::kFeatureLive || feature == talk::kFeatureOffline;
  // Had already (not a failed write): confirmed again.
  if (waits_for_us && (added || store_.FindMessage(out[talk::kMsgClientId].asString())))
    ToConfirm(out, feature);
  if (!added) return false;  // had it already
  // Moved here only for single messages after the roaming is done. Earlier, a live message would
  // push the point past older ones still to be fetched; for a batch, SyncRoaming moves it once the
  // page is stored.
  if (!batch && roamed_) store_.AdvanceSyncPoint(out[talk::kMsgTime].asInt64());
  *kept = std::move(out);
  return true;
}

bool TalkCore::OnNotice(const im_link::Frame& frame) {
  if (frame.type == talk::kTypeMsg) {
    // Messages that come during the sync wait, so the older ones are told first. Receipts are not
    // held and are applied at once.
    if (syncing_) {
      held_.push_back(frame.data);
    } else {
      OnLiveMessage(frame.data);
    }
    return true;
  }
  if (frame.type == talk::kTypeReceipt) {
    OnReceiptNotice(frame.data);
    return true;
  }
  return false;
}

void TalkCore::OnLiveMessage(const Json::Value& data) {
  const Json::Value& msg = data[talk::kKeyMsg];
  if (!msg.isObject()) {
    SdkLog("dropped a message from the service: not an object");
    return;
  }
  const Json::Value& feature = msg[talk::kMsgFeature];
  // Any feature but the one for our own other client is taken as live, a missing or malformed one
  // included.
  const int kind = feature.isInt() && feature.asInt() == talk::kFeatureOwnOtherClient
                       ? talk::kFeatureOwnOtherClient
                       : talk::kFeatureLive;
  Json::Value kept;
  if (!Keep(msg, kind, &kept)) return;
  const bool unread = kept[talk::kMsgLogStatus].asInt() == kNIMMsgLogStatusUnread;
  // The message and its session are in the store before the program is told of either, and the
  // message is told before the session change.
  const SessionRow row = store_.TouchSession(kept, unread);
  ScheduleCommit();
  TalkNotices::Receive(nim_common::CompactJson(Notice(kept, kind)));
  NotifySession(row, kNIMSessionCommandAdd);
}

// ---- Receipts ---------------------------------------------------------------------------------

void TalkCore::OnReceiptNotice(const Json::Value& data) {
  const Json::Value& peer = data[talk::kKeyTalkId];
  const Json::Value& time = data[talk::kKeyTime];
  if (!peer.isString() || !time.isInt64()) {
    SdkLog("dropped a malformed receipt");
    return;
  }
  ApplyPeerReceipt(LowerAscii(peer.asString()), time.asInt64());
}

void TalkCore::ApplyPeerReceipt(const std::string& session_id, std::int64_t time) {
  store_.SetReceiptReadByPeer(session_id, time);
  // The larger time wins, so a receipt that arrives late cannot take the mark back: 900 after 1000
  // leaves 1000. The status change below touches only rows that are still sent, so failed messages
  // stay failed.
  ChangeReceipt(session_id, [time](ReceiptTimes& t) { t.read_by_peer = std::max(t.read_by_peer, time); });
  store_.ChangeStatuses(session_id, kNIMMsgLogStatusSent, kNIMMsgLogStatusReceipt, time);
  ScheduleCommit();
  Json::Value change(Json::objectValue);
  change[kNIMMsglogStatusKeyTalkId] = session_id;
  change[kNIMMsglogStatusKeyTimetag] = Json::Int64(time);
  change[kNIMMsglogStatusKeyStatus] = kNIMMsgLogStatusReceipt;
  TalkNotices::StatusChanged(im::kCodeOk, nim_common::CompactJson(change));
}

void TalkCore::SendReceipt(const Json::Value& msg,
                           std::function<void(int, const std::string&)> done) {
  const Json::Value& time = msg[talk::kMsgTime];
  std::string session = msg[talk::kMsgTalkId].isString() ? msg[talk::kMsgTalkId].asString() : "";
  // A message without a talk id is taken as one received from the peer, so its sender names the
  // session.
  if (session.empty() && msg[talk::kMsgFromId].isString()) session = msg[talk::kMsgFromId].asString();
  session = LowerAscii(session);
  auto completion = [done](int code, const std::string& session_id, std::int64_t t) {
    Json::Value result(Json::objectValue);
    result[kNIMMsglogStatusKeyRescode] = code;
    result[kNIMMsglogStatusKeyTalkId] = session_id;
    result[kNIMMsglogStatusKeyTimetag] = Json::Int64(t);
    if (done) done(code, nim_common::CompactJson(result));
  };
  // A receipt needs both a session and a positive time; without them nothing is requested, and the
  // caller is answered at once with time 0.
  if (session.empty() || !time.isInt64() || time.asInt64() <= 0) {
    completion(talk::kCodeBadMessage, session, 0);
    return;
  }
  const std::int64_t t = time.asInt64();
  Json::Value data(Json::objectValue);
  data[talk::kKeyTalkId] = session;
  data[talk::kKeyTime] = Json::Int64(t);
  request_(talk::kTypeReceipt, data, [this, session, t, completion](int code, const Json::Value&) {
    // Recorded only once the service has accepted it, so until then, and after a failure,
    // IsReceiptSent still says no. The caller is answered in every case.
    if (code == im::kCodeOk) {
      store_.SetReceiptSent(session, t);
      ChangeReceipt(session, [t](ReceiptTimes& r) { r.sent = std::max(r.sent, t); });
      ScheduleCommit();
    }
    completion(code, session, t);
  });
}

// Meant for our own messages: without a talk id the receiver names the session. It may be called
// from any thread, as it reads only the message given and the receipts under their lock.
bool TalkCore::IsReadByPeer(const Json::Value& msg) {
  const std::string session = LowerAscii(msg[talk::kMsgTalkId].isString() ? msg[talk::kMsgTalkId].asString()
                                                                      : msg[talk::kMsgToAccid].asString());
  const std::int64_t time = msg[talk::kMsgTime].isInt64() ? msg[talk::kMsgTime].asInt64() : 0;
  std::lock_guard lock(Receipts().mutex);
  auto found = Receipts().by_session.find(session);
  // The check for a positive time matters because an entry's times start at 0: a message without a
  // time would otherwise count as read.
  return time > 0 && found != Receipts().by_session.end() && found->second.read_by_peer >= time;
}

// Meant for received messages, so here the sender is used when the talk id is missing.
bool TalkCore::IsReceiptSent(const Json::Value& msg) {
  const std::string session = LowerAscii(msg[talk::kMsgTalkId].isString() ? msg[talk::kMsgTalkId].asString()
                                                                      : msg[talk::kMsgFromId].asString());
  const std::int64_t time = msg[talk::kMsgTime].isInt64() ? msg[talk::kMsgTime].asInt64() : 0;
  std::lock_guard lock(Receipts().mutex);
  auto found = Receipts().by_session.find(session);
  return time > 0 && found != Receipts().by_session.end() && found->second.sent >= time;
}

bool TalkCore::DeleteMessage(const std::string& session_id, const std::string& client_id) {
  if (!store_.DeleteMessage(client_id)) return false;
  // Until the sync ends, a later page may bring the same message again; Keep looks the id up here
  // and does not store it anew.
  if (syncing_) deleted_in_sync_.insert(client_id);
  if (auto row = store_.RefreshSession(session_id)) NotifySession(*row, kNIMSessionCommandMsgDeleted);
  ScheduleCommit();
  return true;
}

// ---- The sync of a login ----------------------------------------------------------------------

void TalkCore::StartSync() {
  syncing_ = true;
  held_.clear();
  deleted_in_sync_.clear();
  held_floor_ = 0;
  // When a login sync is set it runs first. It gets one function to ask whether this link is still
  // the current one and another to continue with; the second checks again, since the link may have
  // changed meanwhile.
  if (!login_sync_) return SyncReceipts();
  const std::uint64_t epoch = link_epoch_;
  login_sync_([this, epoch] { return SyncCurrent(epoch); },
              [this, epoch] {
                if (SyncCurrent(epoch)) SyncReceipts();
              });
}

// The receipts come before the messages because Keep reads them to choose the status of our own
// messages in the pages that follow.
void TalkCore::SyncReceipts() {
  const std::uint64_t epoch = link_epoch_;
  request_(talk::kTypeReceipts, Json::Value(Json::objectValue),
           [this, epoch](int code, const Json::Value& data) {
             // A stale answer has to return before it touches any state. Any other refusal ends
             // the sync but leaves roamed_ false, so the sync point does not pass messages that
             // were not fetched.
             if (!SyncGoesOn(epoch, code)) return;
             if (code != im::kCodeOk) return EndSync();
             const Json::Value& receipts = data[talk::kKeyReceipts];
             if (receipts.isArray()) {
               for (const Json::Value& receipt : receipts) {
                 if (receipt.isObject() && receipt[talk::kKeyTalkId].isString() && receipt[talk::kKeyTime].isInt64())
                   ApplyPeerReceipt(LowerAscii(receipt[talk::kKeyTalkId].asString()),
                                    receipt[talk::kKeyTime].asInt64());
               }
             }
             SyncOffline();
           });
}

void TalkCore::SyncOffline() {
  const std::uint64_t epoch = link_epoch_;
  request_(talk::kTypeOffline, Json::Value(Json::objectValue),
           [this, epoch](int code, const Json::Value& data) {
             if (!SyncGoesOn(epoch, code)) return;
             if (code != im::kCodeOk) return EndSync();
             KeepBatch(data[talk::kKeyMsgs], talk::kFeatureOffline);
             if (data[talk::kKeyMore].isBool() && data[talk::kKeyMore].asBool()) return SyncOffline();
             // The offline pages have not moved the sync point, so roaming starts from the stored
             // one. A message that comes both ways is recognized by its client id and dropped the
             // second time.
             SyncRoaming(store_.SyncPoint());
           });
}

void TalkCore::SyncRoaming(std::int64_t since) {
  const std::uint64_t epoch = link_epoch_;
  Json::Value ask(Json::objectValue);
  ask[talk::kKeySince] = Json::Int64(since);
  request_(talk::kTypeRoam, ask, [this, epoch, since](int code, const Json::Value& data) {
    if (!SyncGoesOn(epoch, code)) return;
    if (code != im::kCodeOk) return EndSync();
    const Json::Value& msgs = data[talk::kKeyMsgs];
    // The latest time is taken over the whole page, dropped messages included, so a malformed one
    // is not asked for again.
    std::int64_t last = since;
    if (msgs.isArray()) {
      for (const Json::Value& msg : msgs) {
        if (msg.isObject() && msg[talk::kMsgTime].isInt64()) last = std::max<std::int64_t>(last, msg[talk::kMsgTime].asInt64());
      }
    }
    KeepBatch(msgs, talk::kFeatureRoaming);
    // The page is held whole now (stored, had already, or malformed and dropped), but for what
    // came live meanwhile and is stored after the sync.
    const std::int64_t held_up_to = held_floor_ > 0 ? std::min(last, held_floor_ - 1) : last;
    if (held_up_to > since) store_.AdvanceSyncPoint(held_up_to);
    // A page without a later time ends the loop even when more is announced, because the next
    // request would be the same one again.
    if (data[talk::kKeyMore].isBool() && data[talk::kKeyMore].asBool() && last > since)
      return SyncRoaming(last);
    // Set before EndSync, which passes the held messages through Keep: they may move the sync
    // point now.
    roamed_ = true;
    EndSync();
  });
}

void TalkCore::KeepBatch(const Json::Value& msgs, int feature) {
  if (!msgs.isArray()) return;
  Json::Value notices(Json::arrayValue);
  std::set<std::string> sessions;
  std::set<std::string> held_ids;
  std::vector<MsgStore::Bump> bumps;
  // Collected anew for each page, as live messages can arrive between two pages.
  for (const Json::Value& data : held_) {
    const Json::Value& msg = data[talk::kKeyMsg];
    if (msg.isObject() && msg[talk::kMsgClientId].isString())
      held_ids.insert(msg[talk::kMsgClientId].asString());
  }
  for (const Json::Value& msg : msgs) {
    // One that came live during the sync is handed over as live, after the sync.
    if (msg.isObject() && msg[talk::kMsgClientId].isString() &&
        held_ids.count(msg[talk::kMsgClientId].asString())) {
      // Keeps the earliest time among the skipped messages, 0 meaning none so far; SyncRoaming
      // stops the sync point just below it.
      const Json::Value& time = msg[talk::kMsgTime];
      if (time.isInt64() && time.asInt64() > 0 &&
          (held_floor_ == 0 || time.asInt64() < held_floor_))
        held_floor_ = time.asInt64();
      continue;
    }
    Json::Value kept;
    if (!Keep(msg, feature, &kept, true)) continue;
    // The session id has to be read before the message is moved into its notice.
    sessions.insert(kept[talk::kMsgTalkId].asString());
    notices.append(Notice(std::move(kept), feature));
  }
  // The page's sessions once each, from the messages kept in the notices.
  bumps.reserve(notices.size());
  // The bumps point into the notices, so notices must not change until BumpSessions has returned.
  for (const Json::Value& notice : notices) {
    const Json::Value& kept = notice[kNIMMsgKeyContent];
    bumps.push_back({&kept, kept[talk::kMsgLogStatus].asInt() == kNIMMsgLogStatusUnread});
  }
  store_.BumpSessions(bumps);
  // The login's batches are one burst, written when the sync ends; a crash before that loses
  // nothing: the service keeps them until they are confirmed after the write, and the sync
  // point moves in the same write.
  if (notices.empty()) return;
  TalkNotices::ReceiveMsgs(nim_common::CompactJson(notices));
  // Every change told after the page is stored: one total for them all.
  const int total_unread = store_.TotalUnread();
  for (const std::string& id : sessions) {
    // The row is read after the whole page is in, so twenty new messages of one session make one
    // change notice with the final count.
    if (auto row = store_.FindSession(id)) NotifySession(*row, kNIMSessionCommandAdd, total_unread);
  }
}

bool TalkCore::SyncGoesOn(std::uint64_t epoch, int code) const {
  // A link that goes answers what waits on it with 415 before its loss is told: that sync ends
  // with the loss, and the next login's syncs again. Ended here, it handed the live messages it
  // held over before what the service still kept for this client.
  return SyncCurrent(epoch) && code != im::kCodeLinkFailed;
}

void TalkCore::EndSync() {
  syncing_ = false;
  deleted_in_sync_.clear();
  ScheduleCommit();
  // The list is moved out and syncing_ is already false, so a message that arrives from now on is
  // handled directly. The held ones follow in the order they came.
  std::deque<Json::Value> held = std::move(held_);
  held_.clear();
  for (const Json::Value& data : held) OnLiveMessage(data);
}

// ---- Sessions ---------------------------------------------------------------------------------

Json::Value TalkCore::SessionJson(const SessionRow& row, int command) {
  Json::Value record(Json::objectValue);
  record[kNIMSessionId] = row.id;
  record[kNIMSessionType] = row.type;
  record[kNIMSessionUnreadCount] = row.unread;
  record[kNIMSessionCommand] = command;
  record[kNIMSessionMsgTimetag] = Json::Int64(row.time);
  const Json::Value& msg = row.last_msg;
  // A session without a last message leaves these fields out altogether.
  if (msg.isObject()) {
    record[kNIMSessionMsgClientId] = msg[talk::kMsgClientId];
    record[kNIMSessionMsgSenderAccid] = msg[talk::kMsgFromId];
    record[kNIMSessionMsgType] = msg[talk::kMsgType];
    // Body and attachment may be missing from a message; they are then reported as empty texts and
    // not as null.
    record[kNIMSessionMsgBody] = msg.get(talk::kMsgBody, "");
    record[kNIMSessionMsgAttach] = msg.get(talk::kMsgAttach, "");
    record[kNIMSessionMsgStatus] = msg[talk::kMsgLogStatus];
  }
  // True for the two commands that can change which message is the session's last.
  record[kNIMSessionLastUpdatedMsg] =
      command == kNIMSessionCommandAdd || command == kNIMSessionCommandMsgDeleted;
  return record;
}

// Asks the store for the total on each call; KeepBatch uses the other form to ask once for a whole
// page.
void TalkCore::NotifySession(const SessionRow& row, int command) {
  NotifySession(row, command, store_.TotalUnread());
}

void TalkCore::NotifySession(const SessionRow& row, int command, int total_unread) {
  TalkNotices::SessionChanged(im::kCodeOk, nim_common::CompactJson(SessionJson(row, command)), total_unread);
}

}  // namespace nim_sdk
