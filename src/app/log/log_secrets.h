// Values that grant access never reach the log, so a log can be shared without handing over
// an account. Two rules work together:
// - by name: a logged request or reply keeps the name of every field and shows kLogMaskedValue
//   in place of a secret one's value (below);
// - by value: every value the program knows to be a secret (its own session token, password
//   and SMS code, a room's password, and the values it masked by name: other users' tokens
//   from lists, seats and messages) is masked in every line the log writes, wherever it
//   stands: a path, a message's text, an attachment, a line of another library. The most
//   recent values are remembered, a bounded number (LogSecretKeep).
//
// For a new log line: pass any text that may hold fields (a reply, a message's JSON, a form)
// through MaskSecretsForLog and a user's token through LoggedAccount; a value the program has
// just learned to be secret goes to RememberLogSecret before it is logged anywhere.
//
// Secret fields: every session or access token (any name containing "token", "fromUser" and
// "toUser", which carry session tokens, and a room's "waitingList" and "admin_list" of user
// tokens; the session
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
// object under a secret name keeps its shape with each of its values masked. A string that
// holds JSON itself (a message's attachment, an extension) is masked inside the same way.
// The text values masked are remembered (RememberLogSecret), SMS codes aside: a short code
// could stand for ordinary numbers elsewhere.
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

// The one call for a text of unknown make that a log line carries: JSON (also cut off, also
// inside JSON strings) by MaskSecretsInReply, then name=value pairs of a form or query, then
// every known secret value (MaskKnownSecrets).
std::string MaskSecretsForLog(std::string_view text);

// Secret values shorter than this are not remembered: they would stand for ordinary text
// (a seat number, a count). The name rule still masks them in fields.
inline constexpr size_t kLogSecretMinLength = 4;
// Remembered values at least this long are masked wherever they stand, also inside a longer
// word and in any ASCII case (a token is one in any case); shorter ones only where no letter or
// digit touches them, exactly as written (a four-digit code inside a longer number is not it).
inline constexpr size_t kLogSecretAnywhereLength = 8;

enum class LogSecretShape {
  kOpaque,   // shown as kLogMaskedValue
  kAccount,  // a session token: shown as MaskAccount shows it, so accounts can be told apart
};

// Which remembered values are dropped first. Each tier keeps its most recent distinct values
// (remembering a value again makes it the newest) and drops its oldest past its bound, so the
// memory and the cost of a line stay bounded however long the program runs.
enum class LogSecretKeep {
  kOwn,     // the program's own: its password, session and access tokens, SMS and auth codes, the
            // room password it entered
  kLearnt,  // other users' tokens and passwords learnt from replies, messages and lists
};
// The program's own secrets of a session are a handful; 64 covers many logins and rooms.
inline constexpr size_t kLogOwnSecretsKept = 64;
// A learnt value is logged again soon after it was learnt, if ever (the lists and commands that
// carried it); one pushed out by 4,096 newer ones is still masked by name in every field.
inline constexpr size_t kLogLearntSecretsKept = 4096;

// Remembers a value that grants access: from now on, until its tier drops it, the log writer
// masks it in every line (MaskKnownSecrets). Values under kLogSecretMinLength are ignored.
// Thread-safe.
void RememberLogSecret(std::string_view value, LogSecretShape shape = LogSecretShape::kOpaque,
                       LogSecretKeep keep = LogSecretKeep::kOwn);
// The line with every remembered value masked (LogFile::Write runs it on every line).
std::string MaskKnownSecrets(std::string_view line);
// A user's session token (an IM account) for a log line: remembered as a learnt secret (unless
// it is the program's own), so every other line masks it too, and shown as MaskAccount shows it.
std::string LoggedAccount(std::string_view account);
// Forgets every remembered value (tests).
void ForgetLogSecretsForTesting();
// The number of values remembered in both tiers (tests).
size_t RememberedLogSecretCountForTesting();

// An IM account (a session token) as a log line names it: its first and last three characters
// around kLogMaskedValue, enough to tell accounts apart in a log, too little to log in with; an
// account of fewer than 12 characters shows none of them. "" stays "".
std::string MaskAccount(std::string_view account);
