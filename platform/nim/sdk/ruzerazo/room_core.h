// The chat rooms of libnim_ruzerazo: the rooms this client is in, on libnim's link thread. Calls
// from any thread are posted there; every callback runs there, in the order the service sent
// what it reports.
//
// A room is entering (the enter sent), entered, or relinking (the IM link went down while it
// was entered: condition 1). After the relogin the SDK asks for a new token and enters again
// with the same information: condition 0 when it is back, the exit notice with the service's
// reason when it is refused. When the client gives up (its relogins failed, a logout or a
// kick-out) every room reports condition 2 and is forgotten.
#pragma once

#include <json/value.h>

#include <cstdint>
#include <map>
#include <mutex>
#include <string>

#include "platform/nim/c_api/nim_ruzerazo_def.h"
#include "platform/nim/sdk/client/link_port.h"

namespace nim_sdk {

class RoomCore {
 public:
  struct Callbacks {
    nim_ruzerazo_enter_cb_func enter = nullptr;
    const void* enter_data = nullptr;
    nim_ruzerazo_exit_cb_func exit = nullptr;
    const void* exit_data = nullptr;
    nim_ruzerazo_send_msg_ack_cb_func send_ack = nullptr;
    const void* send_ack_data = nullptr;
    nim_ruzerazo_receive_msg_cb_func receive_msg = nullptr;
    const void* receive_msg_data = nullptr;
    nim_ruzerazo_receive_notification_cb_func notification = nullptr;
    const void* notification_data = nullptr;
    nim_ruzerazo_link_condition_cb_func link_condition = nullptr;
    const void* link_condition_data = nullptr;
  };

  static RoomCore& Instance();

  // Listens to the client's link; Stop forgets the rooms and the registrations.
  void Start();
  void Stop();
  // Changes one registration under the lock.
  void Register(const std::function<void(Callbacks&)>& change);

  // False (nothing sent) for a room id of 0 or less, an empty token or enter information that
  // is not a JSON object.
  bool Enter(std::int64_t room_id, const std::string& token, const std::string& info_json);
  void Exit(std::int64_t room_id);
  void SendMsg(std::int64_t room_id, const std::string& msg_json);
  void GetMembers(std::int64_t room_id, const std::string& query_json,
                  nim_ruzerazo_get_members_cb_func cb, const void* user_data);
  void GetMembersByIds(std::int64_t room_id, const std::string& ids_json,
                       nim_ruzerazo_get_members_cb_func cb, const void* user_data);
  void SetAttribute(std::int64_t room_id, const std::string& info_json,
                    nim_ruzerazo_set_member_attribute_cb_func cb, const void* user_data);
  void Kick(std::int64_t room_id, const std::string& account, const std::string& notify_ext,
            nim_ruzerazo_kick_member_cb_func cb, const void* user_data);

 private:
  enum class State { kEntering, kEntered, kRelinking };
  struct Room {
    Json::Value info;  // nick, avatar, ext, notify_ext as the enter had them
    State state = State::kEntering;
    std::uint64_t generation = 0;
  };

  RoomCore() = default;
  // ---- On the link thread ----
  void OnLinkEvent(LinkPort::Event event, const std::string& type, const std::string& data);
  void OnNotice(const std::string& type, const Json::Value& data);
  void SendEnter(std::int64_t room_id, const std::string& token, std::uint64_t generation,
                 bool again);
  void Reenter(std::int64_t room_id);
  // The room of this road, or null when it was left or entered anew since.
  Room* Current(std::int64_t room_id, std::uint64_t generation);
  Callbacks Snapshot();
  void EmitEnter(std::int64_t room_id, int step, int code, const std::string& result);
  void EmitExit(std::int64_t room_id, int code, int reason);
  void EmitLink(std::int64_t room_id, int condition);

  std::mutex mutex_;
  Callbacks callbacks_;
  // Link thread only.
  std::map<std::int64_t, Room> rooms_;
  std::uint64_t next_generation_ = 1;
};

}  // namespace nim_sdk
