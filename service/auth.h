// The two request signatures the service checks: the MD5 digest header of the main and
// room-command APIs, and the SHA-1 form signature of the legacy form API.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "service/http_types.h"

namespace talvo::service {

// Two lower-case hex digits per byte.
std::string HexLower(std::string_view bytes);
std::string Md5Hex(std::string_view data);   // 32 lower-case hex digits
std::string Sha1Hex(std::string_view data);  // 40 lower-case hex digits
// ASCII case-insensitive equality (hex digests may come in either case).
bool EqualsIgnoreCase(std::string_view a, std::string_view b);

// The text the client hashes into "X-Authorization": the signed headers as received, in their
// fixed order, with the signing key in the place of "X-AppKey", written as a one-line object.
std::string RequestDigestText(const HttpRequest& request, std::string_view signing_key);
// True when "X-Authorization" is the MD5 digest of RequestDigestText (hex digits of either case).
bool CheckRequestDigest(const HttpRequest& request, std::string_view signing_key);

// True when the signed time (decimal milliseconds since 1970) is within
// protocol::kMaxClockSkewMs of now_ms either way; false for anything else, an empty text too.
bool IsFreshClientTime(std::string_view client_time, std::int64_t now_ms);

// Legacy form body: fields joined with "&", each split at its first "=", values not
// percent-encoded (Base64 keeps its "+", "/" and "="). Ordered by key.
using LegacyForm = std::map<std::string, std::string>;
LegacyForm ParseLegacyForm(std::string_view body);
// SHA-1 over the distinct values of every field except "signature" plus the secret, in
// ascending byte order, concatenated.
std::string LegacySignature(const LegacyForm& form, std::string_view secret);
bool CheckLegacySignature(const LegacyForm& form, std::string_view secret);

// Standard Base64 (RFC 4648, padded); nullopt when the text is not valid Base64.
std::optional<std::string> Base64Decode(std::string_view text);

}  // namespace talvo::service
