// The logged-in account: what the login reply says (the login part) and what the profile
// reply adds (the profile part). A plain value; copies are independent.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <json/value.h>

struct AccountInfo {
  AccountInfo() = default;
  // The login part from the login reply's "result"; the profile part stays at its defaults.
  explicit AccountInfo(const Json::Value& login_result);

  // Fills the profile part from the profile reply's "result". The "catLogo" texts are
  // appended to `godCatList`, which is not emptied first.
  void ReadProfile(const Json::Value& profile_result);

  // Login part.
  int64_t uid = 0;
  std::string token;  // session token sent as "token"; also the IM account
  std::string userId;
  std::string mobile;
  std::string nationCode;
  std::string accessToken;  // value of the "X-AccessToken" header
  bool userInfoAbsence = false;
  bool passwordAbsence = false;

  // Profile part.
  std::string wekNo;
  std::string sign;
  std::string avatar;
  std::string nickname;
  std::string gender;
  std::string birthday;
  int isAuth = 0;
  std::string diamondVipLevel;
  std::string balance;  // "diamond_amount" of the account reply, later a gift reply's "balance"
  int isGod = 0;
  std::string godId;
  std::vector<std::string> godCatList;
  int isFollowed = 0;
  std::string vipLevel;   // no reply fills it
  std::string vipStatus;  // no reply fills it
};
