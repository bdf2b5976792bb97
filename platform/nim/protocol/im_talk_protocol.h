// The IM link's one-to-one messages, shared by the SDK (libnim) and talvo-service; the envelope
// is im_link_protocol.h's.
//
// A message is a JSON object with the SDK's own keys (kMsg*). On the link "server_ext" and
// "msg_attach" are texts (JSON texts as a rule; a text that is not JSON is carried as it is).
//
// | type            | from    | data                          | answer data                        |
// |-----------------|---------|-------------------------------|------------------------------------|
// | talk_send       | client  | msg                           | client_msg_id, time (server's, ms) |
// | talk_msg        | service | msg with feature 0 or 3       |                                    |
// | talk_receipt    | client  | talk_id (the peer), time      |                                    |
// | talk_receipt    | service | talk_id (the reader), time    |                                    |
// | talk_receipts   | client  |                               | receipts: [{talk_id, time}]        |
// | talk_offline    | client  |                               | msgs (oldest first), more          |
// | talk_roam       | client  | since (server time, ms)       | msgs (oldest first), more          |
// | talk_stored     | client  | times (server times, ms)      |                                    |
//
// After each login the client asks, before it shows any message: talk_receipts, then
// talk_offline until "more" is false, then talk_roam from its sync point until "more" is false.
// A message waits for its receiver's next login ("talk_offline") when none of his clients is
// online and its "offline_msg" is not false; a receipt waits when none of the peer's is.
// A message pushed to a client (talk_msg) or given to it (talk_offline) waits for that client
// (account and client type) until it confirms it holds it (talk_stored, by server time); until
// then each talk_offline of a new link gives it again. A client confirms only what its store
// holds, and drops a message it holds already by its client id.
//
// talk_offline and talk_roam answers hold at most kOfflineBatch or kRoamBatch messages, and
// never more than kMaxBatchBytes of them as the link carries them (a page holds one message at
// least: a message is never over kMaxMessageBytes), so that no frame passes kMaxFrameBytes.
#pragma once

#include <cstddef>

namespace im_talk {

// ---- Frame types ------------------------------------------------------------------------------
inline constexpr char kTypeSend[] = "talk_send";
inline constexpr char kTypeMsg[] = "talk_msg";
inline constexpr char kTypeReceipt[] = "talk_receipt";
inline constexpr char kTypeReceipts[] = "talk_receipts";
inline constexpr char kTypeOffline[] = "talk_offline";
inline constexpr char kTypeRoam[] = "talk_roam";
inline constexpr char kTypeStored[] = "talk_stored";
inline constexpr char kTypePrefix[] = "talk_";

// ---- Payload keys -----------------------------------------------------------------------------
inline constexpr char kKeyMsg[] = "msg";
inline constexpr char kKeyMsgs[] = "msgs";
inline constexpr char kKeyMore[] = "more";
inline constexpr char kKeySince[] = "since";
inline constexpr char kKeyReceipts[] = "receipts";
inline constexpr char kKeyTalkId[] = "talk_id";
inline constexpr char kKeyTime[] = "time";
inline constexpr char kKeyTimes[] = "times";

// ---- Message keys (the SDK's) -----------------------------------------------------------------
inline constexpr char kMsgToType[] = "to_type";
inline constexpr char kMsgToAccid[] = "to_accid";
inline constexpr char kMsgFromId[] = "from_id";
inline constexpr char kMsgFromClientType[] = "from_client_type";
inline constexpr char kMsgTime[] = "time";
inline constexpr char kMsgBody[] = "msg_body";
inline constexpr char kMsgType[] = "msg_type";
inline constexpr char kMsgAttach[] = "msg_attach";
inline constexpr char kMsgClientId[] = "client_msg_id";
inline constexpr char kMsgServerExt[] = "server_ext";
inline constexpr char kMsgResendFlag[] = "resend_flag";
inline constexpr char kMsgCloudHistory[] = "cloud_history";
inline constexpr char kMsgRoam[] = "roam_msg";
inline constexpr char kMsgSync[] = "sync_msg";
inline constexpr char kMsgPushEnable[] = "push_enable";
inline constexpr char kMsgPushNeedBadge[] = "push_need_badge";
inline constexpr char kMsgRoutable[] = "routable_msg";
inline constexpr char kMsgOffline[] = "offline_msg";
inline constexpr char kMsgLogStatus[] = "log_status";
inline constexpr char kMsgFeature[] = "feature";
inline constexpr char kMsgTalkId[] = "talk_id";  // the session: the peer of the local account

// ---- Values -----------------------------------------------------------------------------------
inline constexpr int kSessionP2p = 0;
inline constexpr int kMsgTypeText = 0;
inline constexpr int kMsgTypeTip = 10;
inline constexpr int kMsgTypeCustom = 100;
// How a message reached this client.
inline constexpr int kFeatureLive = 0;
inline constexpr int kFeatureOffline = 1;
inline constexpr int kFeatureRoaming = 2;
inline constexpr int kFeatureOwnOtherClient = 3;
// Body, attachment and server extension of one message together, in bytes as the link carries
// them (JSON escapes counted: every character past ASCII is written \uXXXX, 6 bytes), so that a
// frame that carries the message (its other fields bounded, the service's added) stays under
// the link's limit of 64 KiB.
inline constexpr std::size_t kMaxMessageBytes = 60 * 1024;
inline constexpr int kOfflineBatch = 100;
inline constexpr int kRoamBatch = 200;
// The messages of one talk_offline or talk_roam answer together, as the link carries them
// (the service's fields and "feature" included): room for a largest message with its sender
// and time, and under the frame limit with the envelope.
inline constexpr std::size_t kMaxBatchBytes = 62 * 1024;
// Server times in one talk_stored.
inline constexpr std::size_t kMaxStoredTimes = 1000;
// An unanswered send is given up after this long (resent over a new link within it).
inline constexpr int kSendTimeoutMs = 10000;

// ---- Result codes -----------------------------------------------------------------------------
inline constexpr int kCodeTooLarge = 413;     // the message is over kMaxMessageBytes on the link
inline constexpr int kCodeBadMessage = 414;   // a field missing, of the wrong type or value
inline constexpr int kCodeNoAccount = 10404;  // no such receiver
inline constexpr int kCodeBlacklisted = 7101; // the receiver has blacklisted the sender

}  // namespace im_talk
