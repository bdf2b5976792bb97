#include "app/log/log_secrets.h"

#include <array>
#include <cctype>
#include <memory>

#include <json/reader.h>

#include "common/json/json_write.h"

namespace {

// Any name containing one of these is secret.
constexpr std::array<std::string_view, 3> kSecretNameParts = {"token", "password", "signature"};
// Names that are secret as a whole: SMS codes, and the follow calls' user fields, which carry
// session tokens.
constexpr std::array<std::string_view, 5> kSecretNames = {"code", "verifycode", "fromuser",
                                                          "touser", "waitinglist"};
// The reply envelope's status member.
constexpr char kReplyStatusKey[] = "code";
// Accounts shorter than this show nothing of themselves.
constexpr size_t kAccountShownMinLength = 12;
constexpr size_t kAccountShownChars = 3;

std::string LowerAscii(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// "+" is a blank in a form; "%xx" a byte. A broken escape stays as it is.
std::string PercentDecode(std::string_view text) {
  std::string decoded;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '+') {
      decoded += ' ';
    } else if (text[i] == '%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 &&
               HexValue(text[i + 2]) >= 0) {
      decoded += static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
      i += 2;
    } else {
      decoded += text[i];
    }
  }
  return decoded;
}

// Every value below a secret member.
void MaskAll(Json::Value& value) {
  if (value.isArray()) {
    for (Json::Value& element : value) MaskAll(element);
  } else if (value.isObject()) {
    for (const std::string& name : value.getMemberNames()) MaskAll(value[name]);
  } else {
    value = kLogMaskedValue;
  }
}

// The end of the JSON string that opens at `open` (its closing quote), or npos when cut off.
size_t StringEnd(std::string_view text, size_t open) {
  for (size_t i = open + 1; i < text.size(); ++i) {
    if (text[i] == '\\') {
      ++i;
    } else if (text[i] == '"') {
      return i;
    }
  }
  return std::string_view::npos;
}

size_t SkipBlanks(std::string_view text, size_t pos) {
  while (pos < text.size() && std::isspace(static_cast<unsigned char>(text[pos]))) ++pos;
  return pos;
}

// Masks the string values of secret "name": "value" pairs in text that is not whole JSON,
// keeping the envelope's status at the top level as MaskSecretsInReply does.
std::string MaskSecretPairsInText(std::string_view text) {
  std::string masked;
  int depth = 0;
  size_t pos = 0;
  while (pos < text.size()) {
    const char c = text[pos];
    if (c != '"') {
      if (c == '{' || c == '[') ++depth;
      if (c == '}' || c == ']') --depth;
      masked += c;
      ++pos;
      continue;
    }
    const size_t name_end = StringEnd(text, pos);
    if (name_end == std::string_view::npos) break;
    const std::string_view name = text.substr(pos + 1, name_end - pos - 1);
    masked.append(text.substr(pos, name_end + 1 - pos));
    pos = name_end + 1;
    const size_t colon = SkipBlanks(text, pos);
    if (colon >= text.size() || text[colon] != ':') continue;
    const size_t value = SkipBlanks(text, colon + 1);
    const bool status = depth == 1 && name == kReplyStatusKey;
    if (value >= text.size() || text[value] != '"' || status || !IsSecretFieldName(name)) continue;
    masked.append(text.substr(pos, value + 1 - pos)).append(kLogMaskedValue);
    // A value cut off by the end of the text is masked to the end.
    const size_t value_end = StringEnd(text, value);
    if (value_end == std::string_view::npos) return masked;
    masked += '"';
    pos = value_end + 1;
  }
  masked.append(text.substr(pos));
  return masked;
}

}  // namespace

bool IsSecretFieldName(std::string_view name) {
  const std::string lower = LowerAscii(name);
  for (std::string_view whole : kSecretNames) {
    if (lower == whole) return true;
  }
  for (std::string_view part : kSecretNameParts) {
    if (lower.find(part) != std::string::npos) return true;
  }
  return false;
}

void MaskSecretMembers(Json::Value& value) {
  if (value.isArray()) {
    for (Json::Value& element : value) MaskSecretMembers(element);
    return;
  }
  if (!value.isObject()) return;
  for (const std::string& name : value.getMemberNames()) {
    Json::Value& member = value[name];
    if (IsSecretFieldName(name)) {
      MaskAll(member);
    } else {
      MaskSecretMembers(member);
    }
  }
}

std::string MaskSecretsInForm(std::string_view form) {
  std::string masked;
  masked.reserve(form.size());
  size_t start = 0;
  while (start <= form.size()) {
    size_t end = form.find('&', start);
    if (end == std::string_view::npos) end = form.size();
    const std::string_view pair = form.substr(start, end - start);
    const size_t equals = pair.find('=');
    const bool secret = equals != std::string_view::npos &&
                        IsSecretFieldName(PercentDecode(pair.substr(0, equals)));
    if (secret) {
      masked.append(pair.substr(0, equals + 1)).append(kLogMaskedValue);
    } else {
      masked.append(pair);
    }
    if (end == form.size()) break;
    masked += '&';
    start = end + 1;
  }
  return masked;
}

std::string MaskSecretsInUrl(std::string_view url) {
  // The fragment can carry fields too (a token handed back in "#access_token=...").
  const size_t fragment = url.find('#');
  const std::string_view address = url.substr(0, fragment);
  const size_t query = address.find('?');
  std::string masked(address.substr(0, query));
  if (query != std::string_view::npos) {
    masked += "?" + MaskSecretsInForm(address.substr(query + 1));
  }
  if (fragment != std::string_view::npos) {
    masked += "#" + MaskSecretsInForm(url.substr(fragment + 1));
  }
  return masked;
}

std::string MaskSecretsInReply(std::string_view reply) {
  Json::CharReaderBuilder builder;
  const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  Json::Value value;
  std::string errors;
  if (reply.empty() || !reader->parse(reply.data(), reply.data() + reply.size(), &value, &errors)) {
    return MaskSecretPairsInText(reply);
  }
  const bool has_status = value.isObject() && value.isMember(kReplyStatusKey);
  const Json::Value status = has_status ? value[kReplyStatusKey] : Json::Value();
  MaskSecretMembers(value);
  // The status stays readable unless it is a container that could carry anything.
  if (has_status && !status.isObject() && !status.isArray()) value[kReplyStatusKey] = status;
  return WriteCompactJson(value);
}

std::string MaskAccount(std::string_view account) {
  if (account.empty()) return {};
  if (account.size() < kAccountShownMinLength) return kLogMaskedValue;
  return std::string(account.substr(0, kAccountShownChars)) + kLogMaskedValue +
         std::string(account.substr(account.size() - kAccountShownChars));
}
