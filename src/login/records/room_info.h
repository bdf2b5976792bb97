// One chat room as the service describes it (lobby list entries, the enter reply, the
// create reply), and the lobby's room-list reply.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <json/value.h>

#include "login/records/user_model.h"

struct RoomInfo {
  RoomInfo() = default;
  explicit RoomInfo(const Json::Value& object);

  // The owner's token: the "user_token" of `user_model`.
  std::string GetOwnerToken() const;
  // `chat_room_id` as signed decimal text: the "roomId" every room command sends.
  std::string GetRoomIdString() const;

  std::string room_id;
  std::string ownerToken;  // never read from JSON: copied from user_model.user_token
  std::string room_title;
  std::string room_tag;
  std::string tag_color;
  std::string theme_border;
  std::string city_name;
  std::string create_time;
  std::string vNum;
  std::string password;
  std::string top_color;
  std::string top_title;
  std::string host_token;
  std::string host_nickname;
  std::string superManager;
  std::vector<std::string> admin_list;
  std::string seatFrameUrl;
  std::string backgroundUrl;
  std::string mixed;  // the voice engine as decimal text
  std::string total_income;
  UserModel user_model;
  std::string room_no;
  int templet = 0;           // RoomTemplate
  int64_t chat_room_id = 0;  // the IM chat-room id
  int status = 0;
  int people_limit = 0;
  std::string online_user_count;
  int is_top = 0;
  std::string is_collect;
  int hostIsManager = 0;
};

// The lobby's room-list reply ("result").
struct RuzeRazoList {
  RuzeRazoList() = default;
  explicit RuzeRazoList(const Json::Value& object);

  std::string tip;
  std::vector<RoomInfo> list;
};
