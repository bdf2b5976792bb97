// The program's side of one-to-one messages: the message record, sending, and the message
// notices. Every notice is read into its record on the SDK's thread and the program's handler
// runs on the UI thread (kThreadUI), once, in the order the SDK reported; none runs once
// nim::Client::Cleanup has returned.
#pragma once

#include <json/value.h>

#include <cstdint>
#include <functional>
#include <list>
#include <optional>
#include <string>

namespace nim {

enum NIMSessionType { kNIMSessionTypeP2P = 0, kNIMSessionTypeTeam = 1 };

enum NIMMessageType {
  kNIMMessageTypeText = 0,
  kNIMMessageTypeNotification = 5,
  kNIMMessageTypeTips = 10,
  kNIMMessageTypeCustom = 100,
};

enum NIMMessageFeature {
  kNIMMessageFeatureDefault = 0,        // live
  kNIMMessageFeatureLeaveMsg = 1,       // offline
  kNIMMessageFeatureRoamMsg = 2,        // roaming
  kNIMMessageFeatureSyncMsg = 3,        // from another client of the same account
  kNIMMessageFeatureCustomizedMsg = 4,
};

enum NIMMsgLogStatus {
  kNIMMsgLogStatusNone = 0,
  kNIMMsgLogStatusUnread = 1,
  kNIMMsgLogStatusRead = 2,
  kNIMMsgLogStatusDeleted = 3,
  kNIMMsgLogStatusSending = 4,
  kNIMMsgLogStatusSendFailed = 5,
  kNIMMsgLogStatusSent = 6,
  kNIMMsgLogStatusReceipt = 7,
  kNIMMsgLogStatusRefused = 10,
};

// The delivery settings of a message; unset ones are left to the SDK's defaults.
struct MessageSetting {
  Json::Value server_ext_;  // a JSON object, or the text as received when it is not JSON
  std::optional<bool> resend_flag_;
  std::optional<bool> server_history_saved_;  // "cloud_history"
  std::optional<bool> roaming_;               // "roam_msg"
  std::optional<bool> self_sync_;             // "sync_msg"
  std::optional<bool> need_push_;             // "push_enable"
  std::optional<bool> push_need_badge_;
  std::optional<bool> routable_;              // "routable_msg"
  std::optional<bool> need_offline_;          // "offline_msg"
};

struct IMMessage {
  NIMSessionType session_type_ = kNIMSessionTypeP2P;  // "to_type"
  std::string receiver_accid_;                          // "to_accid"
  std::string sender_accid_;                            // "from_id"
  int64_t timetag_ = 0;                                 // "time", ms
  std::string content_;                                 // "msg_body"
  NIMMessageType type_ = kNIMMessageTypeText;           // "msg_type"
  std::string attach_;                                  // "msg_attach", JSON text as a rule
  std::string client_msg_id_;                           // "client_msg_id"
  MessageSetting msg_setting_;
  NIMMsgLogStatus status_ = kNIMMsgLogStatusNone;       // "log_status"
  int sender_client_type_ = 0;                          // "from_client_type"
  NIMMessageFeature feature_ = kNIMMessageFeatureDefault;  // "feature"
  std::string local_talk_id_;                           // "talk_id": the session

  // The message as the SDK takes it.
  std::string ToJsonString() const;
  Json::Value ToJsonObject() const;
};

// Reads a message object; false (the record left default) for anything but an object.
bool ParseMessage(const Json::Value& json, IMMessage* msg);
bool ParseMessage(const std::string& json, IMMessage* msg);

// The acknowledgement of a send.
struct SendMessageArc {
  std::string talk_id_;
  std::string msg_id_;  // the client message id
  int rescode_ = 0;     // 200; 7101 refused by the peer; 408 no answer in 10 s; 413, 414
  int64_t msg_timetag_ = 0;  // the server's time on 200
};

struct RecallMsgNotify {
  std::string from_id_;
  std::string to_id_;
  std::string msg_id_;
};

class Talk {
 public:
  using SendMsgAckCallback = std::function<void(const SendMessageArc&)>;
  using ReceiveMsgCallback = std::function<void(const IMMessage&)>;
  using ReceiveMsgsCallback = std::function<void(const std::list<IMMessage>&)>;
  using RecallMsgsCallback = std::function<void(int rescode, const std::list<RecallMsgNotify>&)>;

  // A new client message id (a UUID).
  static std::string NewClientMsgId();
  // A text message to `receiver`, with a fresh client message id and the current time.
  static IMMessage CreateTextMessage(const std::string& receiver, const std::string& text,
                                     const MessageSetting& setting = {});

  // Sends; the acknowledgement comes through RegSendMsgCb. False when the entry point is
  // missing.
  static bool SendMsg(const std::string& json_msg, const std::string& json_extension = "");
  static void RegSendMsgCb(const SendMsgAckCallback& cb, const std::string& json_extension = "");
  // Live messages (feature 0) and those of the account's other clients (3).
  static void RegReceiveCb(const ReceiveMsgCallback& cb, const std::string& json_extension = "");
  // What a login brings: offline (1) and roaming (2) messages, a list per batch.
  static void RegReceiveMessagesCb(const ReceiveMsgsCallback& cb,
                                   const std::string& json_extension = "");
  // Never reported by this service; kept for the program's registration.
  static void RegRecallMsgsCallback(const RecallMsgsCallback& cb,
                                    const std::string& json_extension = "");

  static SendMessageArc ParseSendAck(const std::string& json);
};

}  // namespace nim
