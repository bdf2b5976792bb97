#include "ruzerazo/window/custom_message_dispatcher.h"

#include <ctime>
#include <utility>

#include "app/log/log.h"
#include "app/log/log_secrets.h"
#include "common/json/json_read.h"
#include "ruzerazo/session/records/da_shang_info.h"
#include "ruzerazo/session/records/emotion_info.h"
#include "ruzerazo/session/records/room_custom_message.h"
#include "ruzerazo/session/room_member_readers.h"
#include "ruzerazo/window/online_members.h"
#include "ruzerazo/window/room_message_queue.h"

namespace {

constexpr int kCodeOk = 200;
constexpr int kCodeMuted = 13004;

constexpr wchar_t kMutedToast[] = L"您处于禁言状态，请5分钟后再进行此操作";
constexpr wchar_t kSendFailedToast[] = L"消息发送失败";
constexpr wchar_t kForceClosedText[] = L"您的聊天室因违规被强制关闭，请联系【官方聊天室管理】";

constexpr wchar_t kLogLeaveNotice[] = L"ensure leave";
constexpr wchar_t kLogGift[] = L"MSG: [{0}] 打赏 [{1}]【{2}】x{3}";
constexpr wchar_t kLogDropped[] = L"MSG: type {0} message dropped";
constexpr wchar_t kLogNotFromService[] = L"MSG: custom type {0} from {1} ignored: not the service's";
constexpr wchar_t kLogSendFailed[] = L"MSG: send of type {0} failed, code={1}";

// "data" keys the dispatcher reads itself.
namespace data_key {
constexpr char kUserId[] = "userId";
constexpr char kNewTop[] = "new_top";
constexpr char kMsg[] = "msg";
constexpr char kPassword[] = "password";
}  // namespace data_key

// The payload of an envelope: "data" when it is an object; anything else reads as an object
// without members.
// Read in place: a gift's "data" is most of the message, and a copy of it costs the gift path.
const Json::Value& DataOf(const Json::Value& envelope) {
  static const Json::Value kNoData(Json::objectValue);
  const Json::Value& data = JsonMember(envelope, kRoomCustomMsgDataKey);
  return data.isObject() ? data : kNoData;
}

bool IsOwnSoundLevel(const nim_ruzerazo::RuzeRazoMessage& msg) {
  if (msg.msg_type_ != nim_ruzerazo::kMsgTypeCustom) return false;
  Json::Value envelope;
  return ParseJsonObject(msg.msg_attach_, envelope) &&
         CustomMessageDispatcher::CustomType(envelope) == kRoomCustomMsgSoundLevel;
}

}  // namespace

CustomMessageDispatcher::CustomMessageDispatcher(CustomMessageWindow& window, RoomMessageQueue& queue)
    : window_(window), queue_(queue) {}

int CustomMessageDispatcher::CustomType(const Json::Value& envelope) {
  return StringToInt(JsonString(envelope, kRoomCustomMsgTypeKey));
}

bool CustomMessageDispatcher::IsServiceOnlyType(int type) {
  switch (type) {
    case kRoomCustomMsgLeaveNotice:
    case kRoomCustomMsgGift:
    case kRoomCustomMsgForceClosed:
    case kRoomCustomMsgFreeGift:
    case kRoomCustomMsgGuardOpened:
    case kRoomCustomMsgCharmTop:
    case kRoomCustomMsgRicherTop:
    case kRoomCustomMsgOrder:
    case kRoomCustomMsgOrderToo:
    case kRoomCustomMsgRedPacket:
    case kRoomCustomMsgAdminSet:
    case kRoomCustomMsgAdminRemoved:
    case kRoomCustomMsgPassword:
      return true;
    default:
      return false;
  }
}

// ---- Messages (IM SDK thread) -----------------------------------------------------------------

void CustomMessageDispatcher::OnReceiveMsg(int64_t room_id, const nim_ruzerazo::RuzeRazoMessage& msg) {
  if (room_id != window_.CurrentRoomId()) return;
  QueueRoomMessage(msg);
}

void CustomMessageDispatcher::OnSendMsgResult(int64_t room_id, int code,
                                              const nim_ruzerazo::RuzeRazoMessage& msg) {
  if (code == kCodeOk) {
    if (room_id == window_.CurrentRoomId()) QueueRoomMessage(msg);
    return;
  }
  // The speaker's level goes out every second by itself: its failures are only logged.
  if (IsOwnSoundLevel(msg)) {
    QLOG_APP(kLogSendFailed) << msg.msg_type_ << code;
    return;
  }
  if (code == kCodeMuted) {
    window_.ShowToast(kMutedToast);
    return;
  }
  if (room_id != window_.CurrentRoomId()) return;
  QLOG_APP(kLogSendFailed) << msg.msg_type_ << code;
  window_.ShowToast(kSendFailedToast);
}

void CustomMessageDispatcher::QueueRoomMessage(const nim_ruzerazo::RuzeRazoMessage& msg) {
  switch (msg.msg_type_) {
    case nim_ruzerazo::kMsgTypeText:
      queue_.Push(room_queue::TextMessage{msg});
      return;
    case nim_ruzerazo::kMsgTypeCustom:
      HandleCustomMessage(msg);
      return;
    default:
      // Images and any other kind have no row.
      QLOG_APP(kLogDropped) << msg.msg_type_;
      return;
  }
}

void CustomMessageDispatcher::HandleCustomMessage(const nim_ruzerazo::RuzeRazoMessage& msg) {
  Json::Value envelope;
  if (!ParseJsonObject(msg.msg_attach_, envelope)) return;
  const int type = CustomType(envelope);
  // A member's client may pass off anything as a service message; the service's own come
  // from an account no user has.
  if (IsServiceOnlyType(type) && msg.from_id_ != kRoomServiceAccount) {
    QLOG_APP(kLogNotFromService) << type << LoggedAccount(msg.from_id_);
    return;
  }
  const Json::Value& data = DataOf(envelope);
  switch (type) {
    case kRoomCustomMsgLeaveNotice:
      QLOG_APP(kLogLeaveNotice);
      break;
    case kRoomCustomMsgGift:
    case kRoomCustomMsgFreeGift:
      OnGift(data);
      break;
    case kRoomCustomMsgForceClosed:
      window_.CloseForViolation(kForceClosedText);
      break;
    case kRoomCustomMsgSeatEmotion:
      queue_.Push(room_queue::Emotion{EmotionInfo(data)});
      break;
    case kRoomCustomMsgGuardOpened:
      queue_.Push(room_queue::GuardOpened{data});
      break;
    case kRoomCustomMsgSoundLevel: {
      const std::string token = JsonString(data, data_key::kUserId);
      if (!token.empty()) window_.ShowSpeaker(token);
      break;
    }
    case kRoomCustomMsgCharmTop:
      window_.SetCharmTop(JsonString(data, data_key::kNewTop) == window_.LocalToken());
      break;
    case kRoomCustomMsgRicherTop:
      window_.SetRicherTop(JsonString(data, data_key::kNewTop) == window_.LocalToken());
      break;
    case kRoomCustomMsgOrder:
    case kRoomCustomMsgOrderToo:
      OnOrder(data);
      break;
    case kRoomCustomMsgRedPacket:
      queue_.Push(room_queue::RedPacket{data});
      break;
    case kRoomCustomMsgRoomTip:
      OnRoomTip(data);
      break;
    case kRoomCustomMsgAdminSet:
      window_.AdminChanged(data, true);
      break;
    case kRoomCustomMsgAdminRemoved:
      window_.AdminChanged(data, false);
      break;
    case kRoomCustomMsgPassword:
      window_.SetRoomPassword(JsonString(data, data_key::kPassword));
      break;
    default:
      // 301 (only sent) and every type outside the table.
      break;
  }
}

void CustomMessageDispatcher::OnGift(const Json::Value& data) {
  // The log line takes its texts from the record, which reads them by the same rules: each
  // field of a gift is looked up and copied once.
  room_queue::Gift gift{DaShangInfo(data)};
  QLOG_APP(kLogGift) << gift.gift.boss_nickname << gift.gift.user_nickname << gift.gift.gift_name
                     << gift.gift.count;
  queue_.Push(std::move(gift));
}

void CustomMessageDispatcher::OnOrder(const Json::Value& data) {
  queue_.Push(room_queue::OrderMessage{data});
  // The wait lists are the UI thread's: the removal is posted there, never run under the lock.
  const std::string token = JsonString(data, data_key::kUserId);
  if (!token.empty()) window_.PostRemoveFromWaitList(token);
}

void CustomMessageDispatcher::OnRoomTip(const Json::Value& data) {
  queue_.Push(room_queue::Tip{JsonString(data, data_key::kMsg)});
  window_.FetchRoomNotice();
  window_.PostFetchRoomInfo();
}

// ---- Members (UI thread) ----------------------------------------------------------------------

RoomMember CustomMessageDispatcher::MemberFromNotification(
    const nim_ruzerazo::RuzeRazoNotification& notification, int64_t enter_time) {
  nim_ruzerazo::RuzeRazoMemberInfo info;
  info.account_id_ = notification.operator_id_;
  info.nick_ = notification.operator_nick_;
  info.ext_ = notification.ext_;
  info.temp_mute_ = notification.temp_muted_;
  RoomMember member = RoomMemberFromSdk(info);
  // The service names who entered; an extension never speaks for another account.
  if (!notification.operator_id_.empty()) member.token = notification.operator_id_;
  member.enter_time = enter_time;
  return member;
}

std::string CustomMessageDispatcher::DepartedToken(const nim_ruzerazo::RuzeRazoNotification& notification) {
  if (notification.id_ == nim_ruzerazo::kNotificationKicked) {
    return notification.target_ids_.empty() ? std::string() : notification.target_ids_.front();
  }
  return notification.operator_id_;
}

void CustomMessageDispatcher::OnMemberIn(const nim_ruzerazo::RuzeRazoNotification& notification) {
  const RoomMember member = MemberFromNotification(notification, std::time(nullptr));
  // Nobody to cache, list or show.
  if (member.token.empty()) return;
  window_.CacheMember(member);
  if (OnlineMembers::IsSuperManager(member)) return;
  window_.AddOnlineMember(member);
  queue_.Push(room_queue::MemberInOut{notification});
}

void CustomMessageDispatcher::OnMemberOut(const nim_ruzerazo::RuzeRazoNotification& notification) {
  const std::string token = DepartedToken(notification);
  if (token.empty() || window_.IsCachedSuperManager(token)) return;
  queue_.Push(room_queue::MemberInOut{notification});
}
