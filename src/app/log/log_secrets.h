// Values that grant access never reach the log: a logged request keeps the name of every field
// and shows kLogMaskedValue in place of a secret one's value, so a log can be shared without
// handing over the account.
//
// Secret fields: every session or access token (any name containing "token", and "fromUser"
// and "toUser", which carry session tokens), every password ("password" anywhere in the name,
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
