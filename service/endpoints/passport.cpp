// Passport: password login (with an SMS code when the account asks for one), SMS-code login,
// and the sending and checking of SMS codes.
#include <string>

#include "service/auth.h"
#include "service/endpoints/endpoints.h"
#include "service/endpoints/record_json.h"
#include "service/json_params.h"
#include "service/protocol.h"

namespace talvo::service {
namespace {

namespace p = protocol;

// Purposes under which SMS codes are kept apart.
constexpr std::string_view kSmsForLogin = "login";    // password login with SMS code
constexpr std::string_view kSmsForVerify = "verify";  // SMS-code login

// Last step of the three login handlers. The frozen check comes before the renewal, so a frozen
// account gets no new access token whichever way it came in.
Reply Login(ServiceContext& context, UserRecord user) {
  if (user.frozen) return Reply::Error(p::kErrUserFrozen);
  // `user` is a copy read before the renewal; without this assignment the reply would carry the
  // token the record held earlier.
  user.access_token = context.store.RenewAccessToken(user.uid);
  return Reply::Ok(LoginResultJson(user));
}

// Call it just for a check that was not accepted: whatever is not kExpired is answered as a wrong
// code, kAccepted included.
Reply SmsCheckFailure(SmsCheck check) {
  return Reply::Error(check == SmsCheck::kExpired ? p::kErrCodeExpired : p::kErrWrongCode);
}

// The code is saved under number and purpose together, so the handler that checks it must name the
// same purpose: kSmsForLogin for the pair on the content host, kSmsForVerify for the pair on the
// passport host.
void SendSmsCode(ServiceContext& context, const std::string& mobile, std::string_view purpose) {
  const std::string code = RandomSmsCode();
  context.store.SaveSmsCode(mobile, purpose, code, context.now() + p::kSmsCodeLifetimeSeconds);
  context.log("sms code " + code + " sent to " + mobile);
}

// Whether the SMS gateway can deliver to `mobile`.
bool IsReachableMobile(std::string_view mobile) {
  // The length is compared first because front() on an empty text is undefined. A number with a
  // country prefix such as "+86" fails at the '1'.
  if (mobile.size() != p::kMobileNumberDigits || mobile.front() != '1') return false;
  for (char c : mobile) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

Json::Value ExistResult(bool exist) {
  Json::Value result(Json::objectValue);
  result["exist"] = exist;
  return result;
}

}  // namespace

// The handlers keep `context` by reference, so it must outlive the router. Besides the password
// login there are two SMS routes: on the content host, send a code and log in with it; on the
// passport host, send a code, exchange it for an auth token, then log in with that token.
void RegisterPassportEndpoints(Router& router, ServiceContext& context) {
  router.AddJson(p::kPassportHost, p::kPathLogin, [&context](const ApiCall& call) {
    const std::string mobile = TextParam(call.params, "mobile");
    const std::string password = TextParam(call.params, "password");
    if (mobile.empty() || password.empty()) return Reply::Error(p::kErrMissingParam);
    auto user = context.store.FindUserByMobile(mobile);
    // An unknown number gets the same answer as a wrong password.
    if (!user || !EqualsIgnoreCase(user->password_md5, password)) {
      return Reply::Error(p::kErrWrongPassword);
    }
    // A frozen account skips this question and goes on to Login, which refuses it; otherwise its
    // user would be asked for a code that cannot let him in. Coming after the password check, the
    // answer is given just to those who know the password.
    if (user->need_sms && !user->frozen) return Reply::Fail(p::kCodeNeedSmsCode, p::kMsgNeedSmsCode);
    return Login(context, *user);
  });

  // The older SMS login, on the content host.
  router.AddJson(p::kContentHost, p::kPathSmsCodeForLogin, [&context](const ApiCall& call) {
    const std::string mobile = TextParam(call.params, "mobile");
    if (mobile.empty()) return Reply::Error(p::kErrMissingParam);
    // Checked before the account lookup, so a malformed number is answered with kErrSmsNotSent and
    // not with kErrNoSuchUser.
    if (!IsReachableMobile(mobile)) return Reply::Error(p::kErrSmsNotSent);
    if (!context.store.FindUserByMobile(mobile)) return Reply::Error(p::kErrNoSuchUser);
    SendSmsCode(context, mobile, kSmsForLogin);
    return Reply::Ok(ExistResult(true));
  });

  router.AddJson(p::kContentHost, p::kPathSmsCodeLogin, [&context](const ApiCall& call) {
    const std::string mobile = TextParam(call.params, "mobile");
    const std::string code = TextParam(call.params, "code");
    if (mobile.empty()) return Reply::Error(p::kErrMissingParam);
    if (code.empty()) return Reply::Error(p::kErrEmptyCode);
    auto user = context.store.FindUserByMobile(mobile);
    if (!user) return Reply::Error(p::kErrNoSuchUser);
    const SmsCheck check = context.store.CheckSmsCode(mobile, kSmsForLogin, code, context.now());
    if (check != SmsCheck::kAccepted) return SmsCheckFailure(check);
    return Login(context, *user);
  });

  router.AddJson(p::kPassportHost, p::kPathSendSmsCode, [&context](const ApiCall& call) {
    const std::string mobile = TextParam(call.params, "mobile");
    if (mobile.empty()) return Reply::Error(p::kErrMissingParam);
    if (!IsReachableMobile(mobile)) return Reply::Error(p::kErrSmsNotSent);
    // An unknown number is not an error: the client says so itself.
    if (!context.store.FindUserByMobile(mobile)) return Reply::Ok(ExistResult(false));
    SendSmsCode(context, mobile, kSmsForVerify);
    return Reply::Ok(ExistResult(true));
  });

  router.AddJson(p::kPassportHost, p::kPathCheckSmsCode, [&context](const ApiCall& call) {
    const std::string mobile = TextParam(call.params, "mobile");
    const std::string code = TextParam(call.params, "verifyCode");
    if (mobile.empty()) return Reply::Error(p::kErrMissingParam);
    if (code.empty()) return Reply::Error(p::kErrEmptyCode);
    if (!context.store.FindUserByMobile(mobile)) return Reply::Error(p::kErrNoSuchUser);
    const SmsCheck check = context.store.CheckSmsCode(mobile, kSmsForVerify, code, context.now());
    if (check != SmsCheck::kAccepted) return SmsCheckFailure(check);
    // The token is issued for this number and is the whole result. The client hands it back as
    // "authToken", with the same number, to the auth-code login below.
    return Reply::Ok(
        context.store.IssueAuthToken(mobile, context.now() + p::kAuthTokenLifetimeSeconds));
  });

  router.AddJson(p::kPassportHost, p::kPathAuthCodeLogin, [&context](const ApiCall& call) {
    const std::string mobile = TextParam(call.params, "mobile");
    const std::string auth_token = TextParam(call.params, "authToken");
    if (mobile.empty() || auth_token.empty()) return Reply::Error(p::kErrMissingParam);
    auto issued_for = context.store.TakeAuthToken(auth_token, context.now());
    // A token issued for another number gets the same answer as one that yields nothing. The empty
    // case must be tested first, since the comparison dereferences `issued_for`.
    if (!issued_for || *issued_for != mobile) return Reply::Error(p::kErrCodeExpired);
    // The account is read afresh: it may have been frozen or removed since the code was checked in
    // an earlier request.
    auto user = context.store.FindUserByMobile(mobile);
    if (!user) return Reply::Error(p::kErrNoSuchUser);
    return Login(context, *user);
  });
}

}  // namespace talvo::service
