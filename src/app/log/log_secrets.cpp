#include "app/log/log_secrets.h"

#include <array>
#include <cctype>

namespace {

// Any name containing one of these is secret.
constexpr std::array<std::string_view, 3> kSecretNameParts = {"token", "password", "signature"};
// Names that are secret as a whole: SMS codes, and the follow calls' user fields, which carry
// session tokens.
constexpr std::array<std::string_view, 4> kSecretNames = {"code", "verifycode", "fromuser",
                                                          "touser"};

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
