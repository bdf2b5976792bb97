// libnim: one-to-one messages. A message is a JSON object with the keys of
// platform/nim/protocol/im_talk_protocol.h ("to_type", "to_accid", "from_id", "time",
// "msg_body", "msg_type", "msg_attach", "client_msg_id", the settings "server_ext" (a JSON
// object or text) ... "offline_msg", "log_status", "from_client_type", "feature", "talk_id").
// Every callback runs on the SDK's thread, in the order of what it reports; texts are valid
// during the call only.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

// Where a message stands in the local log ("log_status").
enum NIMMsgLogStatus {
  kNIMMsgLogStatusUnread = 1,   // received, not read
  kNIMMsgLogStatusRead = 2,     // received and read
  kNIMMsgLogStatusSending = 4,
  kNIMMsgLogStatusSendFailed = 5,
  kNIMMsgLogStatusSent = 6,
  kNIMMsgLogStatusReceipt = 7,  // sent, and read by the peer
  kNIMMsgLogStatusRefused = 10, // the peer has blacklisted the sender
};

// Keys of the acknowledgement: "talk_id", "msg_id" (the client message id), "rescode",
// "msg_timetag" (the server's time, 0 unless 200).
#define kNIMSendAckKeyTalkId "talk_id"
#define kNIMSendAckKeyMsgId "msg_id"
#define kNIMSendAckKeyRescode "rescode"
#define kNIMSendAckKeyTimetag "msg_timetag"
// Keys of a received message's notice: "rescode", "feature", "content" (the message).
#define kNIMMsgKeyRescode "rescode"
#define kNIMMsgKeyFeature "feature"
#define kNIMMsgKeyContent "content"

// result: the acknowledgement (JSON object).
typedef void (*nim_talk_ack_cb_func)(const char* result, const void* user_data);
// content: one message's notice (JSON object); for a batch, a JSON array of them.
typedef void (*nim_talk_receive_cb_func)(const char* content, const char* json_extension,
                                         const void* user_data);
// Recalled messages: never reported by this service.
typedef void (*nim_talk_recall_msg_func)(int rescode, const char* content,
                                         const char* json_extension, const void* user_data);

// Keeps the message in the log as sending (4) and sends it; its acknowledgement comes once
// through the registered ack callback: 200 (sent, 6), 7101 (refused, 10), 408 (no answer within
// 10 s, resent over every new link meanwhile, 5), 413/414 (too large or malformed, not kept), or
// the service's code (5).
typedef void (*nim_talk_send_msg_func)(const char* json_msg, const char* json_extension);
typedef void (*nim_talk_reg_ack_cb_func)(const char* json_extension, nim_talk_ack_cb_func cb,
                                         const void* user_data);
// Live messages (feature 0) and those from the account's other clients (3), one at a time.
typedef void (*nim_talk_reg_receive_cb_func)(const char* json_extension,
                                             nim_talk_receive_cb_func cb, const void* user_data);
// What a login brings: offline (1) batches, then roaming (2) ones, one array per batch.
typedef void (*nim_talk_reg_receive_msgs_cb_func)(const char* json_extension,
                                                  nim_talk_receive_cb_func cb,
                                                  const void* user_data);
typedef void (*nim_talk_reg_recall_msg_cb_func)(const char* json_extension,
                                                nim_talk_recall_msg_func cb,
                                                const void* user_data);

#ifdef __cplusplus
}
#endif
