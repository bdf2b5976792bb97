// FollowUserInfo: one person of the follow list, the fans list or the user search, read from
// the service's reply by the lenient JSON rules (a missing key gives "" or 0).
#pragma once

#include <string>
#include <vector>

#include <json/value.h>

struct FollowUserInfo {
  std::string token;
  std::string nickname;
  std::string avatar;
  std::string sign;
  std::string timeHint;
  int vipLevel = 0;
  int vipStatus = 0;
  int gender = 0;  // 1 male
  int age = 0;
  int isFriend = 0;  // 1: follows back
  std::vector<std::string> godIcons;
};

// A fans page's person: the same without isFriend, named by "fansToken".
struct FansUserInfo {
  std::string token;
  std::string nickname;
  std::string avatar;
  std::string sign;
  std::string timeHint;
  int vipLevel = 0;
  int vipStatus = 0;
  int gender = 0;
  int age = 0;
  std::vector<std::string> godIcons;
};

// Every element of "list" in a follow reply's "result", in order.
std::vector<FollowUserInfo> ReadFollowList(const Json::Value& result);
// Every element of "list" in a fans reply's "result", in order, as follow-list rows that never
// show the follows-back mark.
std::vector<FollowUserInfo> ReadFansList(const Json::Value& result);
FollowUserInfo ToFollowUserInfo(const FansUserInfo& fan);
// Every element of "user" in a search reply's "result", in order: token "user_token", time hint
// "time_hint", icons "god_icons", gender and age converted from their texts, VIP fields and the
// follows-back mark 0.
std::vector<FollowUserInfo> ReadSearchUsers(const Json::Value& result);
