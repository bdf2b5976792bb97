// The program's callbacks for one-to-one messages, the message log's status changes and the
// recent sessions' changes: registered from any thread, called on the SDK's thread, forgotten
// when the client stops (nothing is called after nim_client_cleanup).
#pragma once

#include <functional>
#include <string>

#include "platform/nim/c_api/nim_msglog_def.h"
#include "platform/nim/c_api/nim_session_def.h"
#include "platform/nim/c_api/nim_talk_def.h"
#include "platform/nim/c_api/nim_user_def.h"

namespace nim_sdk {

struct TalkNoticeSlots {
  nim_talk_ack_cb_func ack = nullptr;
  const void* ack_data = nullptr;
  nim_talk_receive_cb_func receive = nullptr;
  const void* receive_data = nullptr;
  nim_talk_receive_cb_func receive_msgs = nullptr;
  const void* receive_msgs_data = nullptr;
  nim_talk_recall_msg_func recall = nullptr;
  const void* recall_data = nullptr;
  nim_msglog_status_changed_cb_func status = nullptr;
  const void* status_data = nullptr;
  nim_session_change_cb_func session = nullptr;
  const void* session_data = nullptr;
  nim_user_name_card_changed_cb_func cards = nullptr;
  const void* cards_data = nullptr;
  nim_user_special_relationship_change_cb_func relation = nullptr;
  const void* relation_data = nullptr;
  nim_robot_change_cb_func robots = nullptr;
  const void* robots_data = nullptr;
  nim_friend_change_cb_func friends = nullptr;
  const void* friends_data = nullptr;
  nim_online_event_cb_func online = nullptr;
  const void* online_data = nullptr;
};

class TalkNotices {
 public:
  // Changes the slots under the lock: registrations from two threads never lose one another.
  static void Update(const std::function<void(TalkNoticeSlots&)>& change);
  static TalkNoticeSlots Get();
  static void Clear();

  static void Ack(const std::string& json);
  static void Receive(const std::string& json);
  static void ReceiveMsgs(const std::string& json);
  static void StatusChanged(int code, const std::string& json);
  static void SessionChanged(int code, const std::string& json, int total_unread);
  static void CardsChanged(const std::string& json);
  static void RelationChanged(int type, const std::string& json);
  static void RobotsChanged(const std::string& json);
  static void FriendChanged(int type, const std::string& json);
  static void OnlineEvent(const std::string& json);

 private:
  static void Set(const TalkNoticeSlots& slots);
};

}  // namespace nim_sdk
