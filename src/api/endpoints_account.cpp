// Login, account, follows, fans and search.
#include "api/api_constants.h"
#include "api/api_hosts.h"
#include "api/endpoint_send.h"
#include "api/endpoints.h"
#include "api/user_token.h"
#include "app/text_util.h"

namespace ap = api_protocol;
namespace param = api_protocol::param;
using api_detail::PostJson;
using api_detail::RequestWithOwnToken;

namespace api {

// Takes the password as typed and hashes it here with GetMd5, so a caller that hashes first would
// send a hash of a hash. No user token goes in, and the outcome comes back through the callback
// alone.
void Login(const std::string& mobile, const std::string& password, const ReplyCallback& callback) {
  ApiRequest request(ap::kPathLogin);
  request.AddParam(param::mobile, mobile);
  request.AddParam(param::password, GetMd5(password));
  PostJson(GetPassportHost(), request, callback, "api::Login");
}

// Goes to the content host, while Login and AuthCodeLogin go to the passport host. It pairs the
// mobile number with the code alone, so neither a password nor a token is needed.
void SimCodeLogin(const std::string& mobile, const std::string& code,
                  const ReplyCallback& callback) {
  ApiRequest request(ap::kPathSimCodeLogin);
  request.AddParam(param::mobile, mobile);
  request.AddParam(param::code, code);
  PostJson(GetContentHost(), request, callback, "api::SimCodeLogin");
}

// The send mode and business type are fixed here, so this call serves the login case over SMS;
// another purpose needs its own constants rather than a caller's argument.
void SendSimCode(const std::string& mobile, const ReplyCallback& callback) {
  ApiRequest request(ap::kPathSendSimCode);
  request.AddParam(param::mobile, mobile);
  request.AddParam(param::sendMode, ap::kSendModeSms);
  request.AddParam(param::bizType, ap::kBizTypeLogin);
  PostJson(GetPassportHost(), request, callback, "api::SendSimCode");
}

// Passes the caller's verify code along with the same login business type that SendSimCode uses;
// keep the two in step if either changes.
void GetAuthCode(const std::string& mobile, const std::string& verify_code,
                 const ReplyCallback& callback) {
  ApiRequest request(ap::kPathGetAuthCode);
  request.AddParam(param::mobile, mobile);
  request.AddParam(param::verifyCode, verify_code);
  request.AddParam(param::bizType, ap::kBizTypeLogin);
  PostJson(GetPassportHost(), request, callback, "api::GetAuthCode");
}

// Does not call GetAuthCode itself, so the caller must already hold the auth token. The nation
// code is fixed to China, and the mobile number is passed on without a check or a prefix.
void AuthCodeLogin(const std::string& mobile, const std::string& auth_token,
                   const ReplyCallback& callback) {
  ApiRequest request(ap::kPathAuthCodeLogin);
  request.AddParam(param::mobile, mobile);
  request.AddParam(param::authToken, auth_token);
  request.AddParam(param::nationCode, ap::kNationCodeChina);
  PostJson(GetPassportHost(), request, callback, "api::AuthCodeLogin");
}

// Differs from SendSimCode in host and in keys: this one posts to the content host with typeid_
// and send_mode, the other to the passport host with bizType and sendMode. The keys of one cannot
// be reused for the other.
void SimCodeForLogin(const std::string& mobile, const ReplyCallback& callback) {
  ApiRequest request(ap::kPathSimCodeForLogin);
  request.AddParam(param::mobile, mobile);
  request.AddParam(param::typeid_, ap::kSmsTypeLogin);
  request.AddParam(param::send_mode, ap::kSendModeSms);
  PostJson(GetContentHost(), request, callback, "api::SimCodeForLogin");
}

// Two tokens go in: fromToken is the signed-in user's own, toToken the profile being looked up.
// Swapping them would still compile, as both are strings.
void GetUserSimpleProfile(const std::string& to_token, const ReplyCallback& callback) {
  ApiRequest request(ap::kPathUserSimpleProfile);
  request.AddParam(param::fromToken, GetUserToken());
  request.AddParam(param::toToken, to_token);
  PostJson(GetContentHost(), request, callback, "api::GetUserSimpleProfile");
}

// RequestWithOwnToken has already put in the caller's identity, so user_token here names the user
// being asked about.
void GetUserBaseInfo(const std::string& user_token, const ReplyCallback& callback) {
  ApiRequest request = RequestWithOwnToken(ap::kPathUserBaseInfo);
  request.AddParam(param::user_token, user_token);
  PostJson(GetContentHost(), request, callback, "api::GetUserBaseInfo");
}

// Needs no arguments because the own token says whose account it is. It is the one call in this
// group that uses the trade host.
void GetAccount(const ReplyCallback& callback) {
  PostJson(GetTradeHost(), RequestWithOwnToken(ap::kPathAccount), callback, "api::GetAccount");
}

// The own token is the follower and to_user the one followed. The is_cancel_black flag is passed
// as an integer, unchanged and without a range check.
void FollowUser(const std::string& to_user, const ReplyCallback& callback, int is_cancel_black) {
  ApiRequest request(ap::kPathFollowUser);
  request.AddParam(param::fromUser, GetUserToken());
  request.AddParam(param::toUser, to_user);
  request.AddIntParam(param::isCancelBlack, is_cancel_black);
  PostJson(GetContentHost(), request, callback, "api::FollowUser");
}

void UnFollowUser(const std::string& to_user, const ReplyCallback& callback) {
  ApiRequest request(ap::kPathUnFollowUser);
  request.AddParam(param::fromUser, GetUserToken());
  request.AddParam(param::toUser, to_user);
  PostJson(GetContentHost(), request, callback, "api::UnFollowUser");
}

void GetFollowList(const ReplyCallback& callback) {
  PostJson(GetContentHost(), RequestWithOwnToken(ap::kPathFollowList), callback,
           "api::GetFollowList");
}

// The page number is text and is not parsed here, while the page size is a constant, so callers
// page by changing page_no alone.
void GetFansList(const std::string& page_no, const ReplyCallback& callback) {
  ApiRequest request = RequestWithOwnToken(ap::kPathFansList);
  request.AddParam(param::pageNo, page_no);
  request.AddParam(param::pageSize, ap::kFansPageSize);
  PostJson(GetContentHost(), request, callback, "api::GetFansList");
}

// Asks for one fixed page of fixed size, so callers cannot page further through this function. The
// keys are spelled pageno and pagesize here, unlike pageNo and pageSize in GetFansList.
void SearchByKey(const std::string& keys, const ReplyCallback& callback) {
  ApiRequest request(ap::kPathSearchByKey);
  request.AddParam(param::keys, keys);
  request.AddParam(param::token, GetUserToken());
  request.AddParam(param::pageno, ap::kSearchPageNo);
  request.AddParam(param::pagesize, ap::kSearchPageSize);
  PostJson(GetContentHost(), request, callback, "api::SearchByKey");
}

}  // namespace api
