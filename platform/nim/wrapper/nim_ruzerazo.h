// The program's view of libnim_ruzerazo: start and stop, the chat-room notices, enter and exit,
// messages, members and kicks. Unlike the client's, every callback here runs on the SDK's own
// thread (the link thread, one for all chat-room callbacks, in the service's order): the
// program's bridge posts what needs the UI thread itself.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <json/value.h>

enum NIMRuzeRazoEnterStep {
  kNIMRuzeRazoEnterStepInit = 1,
  kNIMRuzeRazoEnterStepLinking = 2,
  kNIMRuzeRazoEnterStepLinked = 3,
  kNIMRuzeRazoEnterStepAuthorising = 4,
  kNIMRuzeRazoEnterStepResult = 5,  // the enter's result; 1 to 4 are progress
};

enum NIMRuzeRazoExitReason {
  kNIMRuzeRazoExitReasonExit = 0,         // the user's own exit
  kNIMRuzeRazoExitReasonRoomInvalid = 1,  // the room was closed
  kNIMRuzeRazoExitReasonKickByManager = 2,
  kNIMRuzeRazoExitReasonKickByMultiSpot = 3,
  kNIMRuzeRazoExitReasonIllegalState = 4,
  kNIMRuzeRazoExitReasonBeBlacklisted = 5,
};

enum NIMRuzeRazoLinkCondition : int {
  kNIMRuzeRazoLinkConditionAlive = 0,
  kNIMRuzeRazoLinkConditionDeadAndRetry = 1,  // the IM link is down; the SDK re-enters
  kNIMRuzeRazoLinkConditionDead = 2,          // given up: enter again by hand
};

namespace nim_ruzerazo {

// Result codes beside the client's: 403 blacklisted (or not allowed), 404 no such room, 13004
// muted, 416 too frequent, 417 the attribute is set already.
enum NIMRuzeRazoResCode {
  kResSuccess = 200,
  kResBlacklisted = 403,
  kResRoomNotExists = 404,
  kResLinkFailed = 415,
  kResTooFrequent = 416,
  kResUnchanged = 417,
  kResMuted = 13004,
};

// Member types and the kinds a member query asks for.
enum NIMRuzeRazoMemberType {
  kMemberNormal = 0,
  kMemberCreator = 1,
  kMemberAdmin = 2,
  kMemberTemporary = 3,
};
enum NIMRuzeRazoMemberKind { kMemberKindFixed = 0, kMemberKindTemporary = 1 };
enum NIMRuzeRazoMemberAttribute { kMemberAttributeAdmin = 1, kMemberAttributeNormal = 2 };
// Message types the program uses.
enum NIMRuzeRazoMsgType { kMsgTypeText = 0, kMsgTypeCustom = 100 };
// Notification ids the program uses.
enum NIMRuzeRazoNotificationId {
  kNotificationMemberIn = 301,
  kNotificationMemberOut = 302,
  kNotificationCommand = 312,
  kNotificationKicked = 313,
};

struct RuzeRazoInfo {
  int64_t id_ = 0;
  std::string name_;
  std::string creator_id_;
  int online_count_ = 0;
  // Fields of the wrong type are left at their defaults.
  void ParseFromJsonValue(const Json::Value& value);
};

struct RuzeRazoMemberInfo {
  int64_t room_id_ = 0;
  std::string account_id_;
  int type_ = kMemberTemporary;
  std::string nick_;
  std::string avatar_;
  std::string ext_;
  int online_state_ = 0;  // 1 online
  int64_t enter_timetag_ = 0;  // ms
  bool temp_mute_ = false;
  void ParseFromJsonValue(const Json::Value& value);
};

struct RuzeRazoMessage {
  int64_t room_id_ = 0;
  int msg_type_ = kMsgTypeText;
  std::string msg_attach_;
  std::string msg_body_;
  std::string client_msg_id_;
  std::string ext_;
  std::string from_id_;
  std::string from_nick_;
  std::string from_avatar_;
  int64_t timetag_ = 0;  // ms, the service's
  void ParseFromJsonValue(const Json::Value& value);
};

struct RuzeRazoNotification {
  int id_ = 0;
  std::string ext_;
  std::string operator_id_;
  std::string operator_nick_;
  std::vector<std::string> target_ids_;
  std::vector<std::string> target_nick_;
  bool temp_muted_ = false;
  void ParseFromJsonValue(const Json::Value& value);
};

struct RuzeRazoEnterInfo {
  std::string nick_;
  std::string avatar_;
  std::string ext_;
  std::string notify_ext_;  // goes into the 301 every member gets
  std::string ToJsonString() const;
};

struct RuzeRazoGetMembersParameters {
  int type_ = kMemberKindFixed;
  int64_t timestamp_offset_ = 0;  // members who entered before it, ms; 0 from now
  int limit_ = 100;
};

class RuzeRazo {
 public:
  using EnterCallback = std::function<void(int64_t room_id, NIMRuzeRazoEnterStep step,
                                           int error_code, const RuzeRazoInfo& info,
                                           const RuzeRazoMemberInfo& my_info)>;
  using ExitCallback =
      std::function<void(int64_t room_id, int error_code, NIMRuzeRazoExitReason reason)>;
  using SendMsgAckCallback =
      std::function<void(int64_t room_id, int error_code, const RuzeRazoMessage& result)>;
  using ReceiveMsgCallback = std::function<void(int64_t room_id, const RuzeRazoMessage& result)>;
  using NotificationCallback =
      std::function<void(int64_t room_id, const RuzeRazoNotification& notification)>;
  using LinkConditionCallback =
      std::function<void(int64_t room_id, NIMRuzeRazoLinkCondition condition)>;
  using GetMembersCallback = std::function<void(int64_t room_id, int error_code,
                                                const std::vector<RuzeRazoMemberInfo>& members)>;
  using SetMemberAttributeCallback =
      std::function<void(int64_t room_id, int error_code, const RuzeRazoMemberInfo& info)>;
  using KickMemberCallback = std::function<void(int64_t room_id, int error_code)>;

  // app_install_dir: where the SDK lies, empty for the program folder.
  static bool Init(const std::string& app_install_dir, const std::string& json_extension = "");
  // No registered callback starts once it has returned.
  static void Cleanup(const std::string& json_extension = "");

  // One callback each; a later registration replaces the earlier one.
  static void RegEnterCb(const EnterCallback& cb, const std::string& json_extension = "");
  static void RegExitCb(const ExitCallback& cb, const std::string& json_extension = "");
  static void RegSendMsgAckCb(const SendMsgAckCallback& cb,
                              const std::string& json_extension = "");
  static void RegReceiveMsgCb(const ReceiveMsgCallback& cb,
                              const std::string& json_extension = "");
  static void RegNotificationCb(const NotificationCallback& cb,
                                const std::string& json_extension = "");
  static void RegLinkConditionCb(const LinkConditionCallback& cb,
                                 const std::string& json_extension = "");

  // True when the SDK took the call; the result comes through the enter callback.
  static bool Enter(int64_t room_id, const std::string& request_enter_data,
                    const RuzeRazoEnterInfo& info = {}, const std::string& json_extension = "");
  static void Exit(int64_t room_id, const std::string& json_extension = "");
  // A message record ready for SendMsg.
  static std::string CreateRoomMessage(int msg_type, const std::string& client_msg_id,
                                       const std::string& attach, const std::string& msg_body,
                                       const std::string& ext = "");
  static void SendMsg(int64_t room_id, const std::string& msg,
                      const std::string& json_extension = "");
  static void GetMembersOnlineAsync(int64_t room_id, const RuzeRazoGetMembersParameters& parameters,
                                    const GetMembersCallback& callback,
                                    const std::string& json_extension = "");
  static void GetMembersByIdsOnlineAsync(int64_t room_id, const std::vector<std::string>& ids,
                                         const GetMembersCallback& callback,
                                         const std::string& json_extension = "");
  static void SetMemberAttributeOnlineAsync(int64_t room_id, const std::string& account,
                                            NIMRuzeRazoMemberAttribute attribute, bool opt,
                                            const SetMemberAttributeCallback& callback,
                                            const std::string& json_extension = "");
  static void KickMemberAsync(int64_t room_id, const std::string& account,
                              const std::string& notify_ext, const KickMemberCallback& callback,
                              const std::string& json_extension = "");
};

}  // namespace nim_ruzerazo
