/*
 * Copies the two replies into the account by key, in two separate steps: construction reads the
 * login reply and ReadProfile the profile reply, and neither writes the other's fields.
 */
#include "login/records/account_info.h"

#include "common/json/json_read.h"

AccountInfo::AccountInfo(const Json::Value& login_result) {
  uid = JsonInt64(login_result, "uid");
  userId = JsonString(login_result, "userId");
  mobile = JsonString(login_result, "mobile");
  nationCode = JsonString(login_result, "nationCode");
  accessToken = JsonString(login_result, "accessToken");
  userInfoAbsence = JsonBool(login_result, "userInfoAbsence");
  passwordAbsence = JsonBool(login_result, "passwordAbsence");
  token = JsonString(login_result, "token");
}

void AccountInfo::ReadProfile(const Json::Value& profile_result) {
  wekNo = JsonString(profile_result, "wekNo");
  sign = JsonString(profile_result, "sign");
  avatar = JsonString(profile_result, "avatar");
  nickname = JsonString(profile_result, "nickname");
  gender = JsonString(profile_result, "gender");
  birthday = JsonString(profile_result, "birthday");
  isAuth = JsonInt(profile_result, "isAuth");
  diamondVipLevel = JsonString(profile_result, "diamondVipLevel");
  isGod = JsonInt(profile_result, "isGod");
  godId = JsonString(profile_result, "godId");
  isFollowed = JsonInt(profile_result, "isFollowed");
  // The plain fields above are overwritten by a second call, but this list grows: a reply with two
  // categories read twice into the same object leaves four entries.
  for (const Json::Value& category : JsonElements(JsonMember(profile_result, "godCatList")))
    godCatList.push_back(JsonString(category, "catLogo"));
}
