// Values that grant access never reach the log: a logged request keeps the name of every field
// and shows kLogMaskedValue in place of a secret one's value, so a log can be shared without
// handing over the account.
//
// Secret fields: every session or access token (any name containing "token", "fromUser" and
// "toUser", which carry session tokens, and a room's "waitingList" of user tokens; the session
// token is also the user's IM account, so another user's token lets one act as him), every
// password ("password" anywhere in the name,
// room and payment passwords included), the SMS codes "code" and "verifyCode", and signatures
// ("signature" anywhere in the name), which open signed URLs. Names compare without regard to
// ASCII case.
#pragma once

#include <string>
#include <string_view>

#include <json/value.h>

inline constexpr char kLogMaskedValue[] = "******";

bool IsSecretFieldName(std::string_view name);

// Replaces the value of every secret member, at any depth, with kLogMaskedValue; an array or
// object under a secret name keeps its shape with each of its values masked.
void MaskSecretMembers(Json::Value& value);

// "a=1&token=x" -> "a=1&token=******": name=value pairs joined by "&". Names are compared
// after percent-decoding; everything else is kept byte for byte.
std::string MaskSecretsInForm(std::string_view form);

// The URL with the values of secret fields in its query string and fragment masked.
std::string MaskSecretsInUrl(std::string_view url);

// A reply text as the log shows it. A JSON reply keeps its shape with the values of secret
// members masked, written compact; the envelope's own "code" at the top (the reply's status,
// not an SMS code) stays. A reply that does not parse (cut off, or not JSON) keeps its text
// with the string value of every secret "name": "value" pair in it masked.
std::string MaskSecretsInReply(std::string_view reply);

// An IM account (a session token) as a log line names it: its first and last three characters
// around kLogMaskedValue, enough to tell accounts apart in a log, too little to log in with; an
// account of fewer than 12 characters shows none of them. "" stays "".
std::string MaskAccount(std::string_view account);
