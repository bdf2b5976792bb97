#include "app/log/log_secrets.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <memory>
#include <optional>
#include <list>
#include <shared_mutex>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "common/json/json_write.h"
#include "platform/base/json_reader.h"
#include "platform/base/no_destructor.h"

namespace {

// Any name containing one of these is secret.
constexpr std::array<std::string_view, 3> kSecretNameParts = {"token", "password", "signature"};
// Names that are secret as a whole: SMS codes; the follow calls' user fields and a room's lists
// of users, which carry session tokens; the IM layer's account fields (the IM account is the
// session token; a one-to-one talk is named by the other's account).
constexpr std::array<std::string_view, 15> kSecretNames = {
    "code",        "verifycode", "fromuser", "touser",      "waitinglist",
    "admin_list",  "adminlist",  "accid",    "account",     "accounts",
    "account_id",  "app_account", "from_id", "to_accid",    "talk_id"};
// Secret names whose values are not remembered as secrets: short codes would mask ordinary
// numbers in other lines.
constexpr std::array<std::string_view, 2> kUnrememberedNames = {"code", "verifycode"};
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

bool IsRememberedName(std::string_view name) {
  const std::string lower = LowerAscii(name);
  return std::find(kUnrememberedNames.begin(), kUnrememberedNames.end(), lower) ==
         kUnrememberedNames.end();
}

LogSecretShape ShapeForName(std::string_view name) {
  return LowerAscii(name).find("password") == std::string::npos ? LogSecretShape::kAccount
                                                                 : LogSecretShape::kOpaque;
}

// Every value below a secret member; text values are remembered when `remember`.
void MaskAll(Json::Value& value, bool remember, LogSecretShape shape) {
  if (value.isArray()) {
    for (Json::Value& element : value) MaskAll(element, remember, shape);
  } else if (value.isObject()) {
    for (const std::string& name : value.getMemberNames()) MaskAll(value[name], remember, shape);
  } else {
    if (remember && value.isString()) RememberLogSecret(value.asString(), shape, LogSecretKeep::kLearnt);
    value = kLogMaskedValue;
  }
}

// The text parsed as JSON. A text nested deeper than the reader's limit is not JSON to the log
// (a log line must never end the program).
bool ParseWhole(std::string_view text, Json::Value* value) {
  std::optional<Json::Value> parsed = nbase::ReadJson(text);
  if (!parsed) return false;
  *value = std::move(*parsed);
  return true;
}

// A JSON object or array written as a string (an attachment, an extension), parsed; nullopt
// for any other text.
bool ParseJsonContainer(std::string_view text, Json::Value* value) {
  const size_t first = text.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos || (text[first] != '{' && text[first] != '[')) return false;
  return ParseWhole(text, value) && (value->isObject() || value->isArray());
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
    if (IsRememberedName(name)) {
      RememberLogSecret(text.substr(value + 1, value_end - value - 1), ShapeForName(name), LogSecretKeep::kLearnt);
    }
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
  if (value.isString()) {
    Json::Value inner;
    if (!ParseJsonContainer(value.asString(), &inner)) return;
    const Json::Value before = inner;
    MaskSecretMembers(inner);
    if (inner != before) value = WriteCompactJson(inner);
    return;
  }
  if (!value.isObject()) return;
  for (const std::string& name : value.getMemberNames()) {
    Json::Value& member = value[name];
    if (IsSecretFieldName(name)) {
      MaskAll(member, IsRememberedName(name), ShapeForName(name));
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
    const std::string name =
        equals == std::string_view::npos ? std::string() : PercentDecode(pair.substr(0, equals));
    if (equals != std::string_view::npos && IsSecretFieldName(name)) {
      if (IsRememberedName(name)) {
        RememberLogSecret(PercentDecode(pair.substr(equals + 1)), ShapeForName(name), LogSecretKeep::kLearnt);
      }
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

namespace {

// The reply masked when it is whole JSON; nullopt otherwise.
std::optional<std::string> MaskJsonReply(std::string_view reply) {
  Json::Value value;
  if (reply.empty() || !ParseWhole(reply, &value)) return std::nullopt;
  const bool has_status = value.isObject() && value.isMember(kReplyStatusKey);
  const Json::Value status = has_status ? value[kReplyStatusKey] : Json::Value();
  MaskSecretMembers(value);
  // The status stays readable unless it is a container that could carry anything.
  if (has_status && !status.isObject() && !status.isArray()) value[kReplyStatusKey] = status;
  return WriteCompactJson(value);
}

}  // namespace

std::string MaskSecretsInReply(std::string_view reply) {
  if (std::optional<std::string> masked = MaskJsonReply(reply)) return *std::move(masked);
  return MaskSecretPairsInText(reply);
}

std::string MaskSecretsForLog(std::string_view text) {
  if (std::optional<std::string> masked = MaskJsonReply(text)) return MaskKnownSecrets(*masked);
  return MaskKnownSecrets(MaskSecretsInForm(MaskSecretPairsInText(text)));
}

namespace {

// Every remembered value, in two bounded tiers each dropping its oldest value: the program's
// own secrets (few, kept long) and the values learnt from others' data (many). A line is read
// once whatever the number of values: long values are found by a hash of the kLogSecretAnywhereLength
// characters at each position, short ones by a hash of the text at each word start.
class SecretRegistry {
 public:
  void Add(std::string_view value, LogSecretShape shape, LogSecretKeep keep) {
    if (value.size() < kLogSecretMinLength) return;
    // Long values are matched in any case, short ones exactly as written.
    std::string key = value.size() < kLogSecretAnywhereLength ? std::string(value) : LowerAscii(value);
    std::unique_lock lock(mutex_);
    if (auto it = entries_.find(key); it != entries_.end()) {
      Entry& entry = it->second;
      // Once a value is known as a password, its ends never show.
      if (shape == LogSecretShape::kOpaque) entry.shape = shape;
      // Seen again: the newest of its tier (the program's own tier if either says so).
      const LogSecretKeep tier = keep == LogSecretKeep::kOwn ? keep : entry.keep;
      std::list<std::string>& to = order_[Tier(tier)];
      to.splice(to.end(), order_[Tier(entry.keep)], entry.order);
      entry.keep = tier;
      Trim(tier);
      return;
    }
    std::list<std::string>& order = order_[Tier(keep)];
    order.push_back(key);
    entries_.emplace(key, Entry{shape, keep, std::prev(order.end())});
    if (key.size() < kLogSecretAnywhereLength) {
      short_[key.size() - kLogSecretMinLength].insert(key);
    } else {
      std::vector<std::string>& bucket = by_prefix_[key.substr(0, kLogSecretAnywhereLength)];
      // The longest first, so a value that starts another is not taken for it.
      auto at = std::upper_bound(bucket.begin(), bucket.end(), key.size(),
                                 [](size_t size, const std::string& known) { return size > known.size(); });
      bucket.insert(at, std::move(key));
    }
    Trim(keep);
  }

  std::string Mask(std::string_view line) const {
    std::shared_lock lock(mutex_);
    std::string masked = by_prefix_.empty() ? std::string(line) : MaskLong(line);
    return MaskShort(masked);
  }

  size_t Size() const {
    std::shared_lock lock(mutex_);
    return entries_.size();
  }

  void Clear() {
    std::unique_lock lock(mutex_);
    entries_.clear();
    for (auto& order : order_) order.clear();
    by_prefix_.clear();
    for (auto& set : short_) set.clear();
  }

 private:
  struct Entry {
    LogSecretShape shape;
    LogSecretKeep keep;
    std::list<std::string>::iterator order;  // its place in its tier's order_
  };

  static size_t Tier(LogSecretKeep keep) { return keep == LogSecretKeep::kOwn ? 0 : 1; }
  static size_t Bound(LogSecretKeep keep) {
    return keep == LogSecretKeep::kOwn ? kLogOwnSecretsKept : kLogLearntSecretsKept;
  }

  // Drops the tier's oldest values past its bound.
  void Trim(LogSecretKeep keep) {
    std::list<std::string>& order = order_[Tier(keep)];
    while (order.size() > Bound(keep)) {
      Forget(order.front());
      order.pop_front();
    }
  }

  void Forget(const std::string& key) {
    entries_.erase(key);
    if (key.size() < kLogSecretAnywhereLength) {
      short_[key.size() - kLogSecretMinLength].erase(key);
      return;
    }
    auto bucket = by_prefix_.find(key.substr(0, kLogSecretAnywhereLength));
    if (bucket == by_prefix_.end()) return;
    std::erase(bucket->second, key);
    if (bucket->second.empty()) by_prefix_.erase(bucket);
  }

  LogSecretShape ShapeOf(const std::string& key) const { return entries_.at(key).shape; }

  static std::string Shown(std::string_view found, LogSecretShape shape) {
    return shape == LogSecretShape::kAccount ? MaskAccount(found) : kLogMaskedValue;
  }

  static bool EqualsIgnoringCase(std::string_view text, std::string_view lower) {
    if (text.size() != lower.size()) return false;
    for (size_t i = 0; i < text.size(); ++i) {
      if (std::tolower(static_cast<unsigned char>(text[i])) != lower[i]) return false;
    }
    return true;
  }

  std::string MaskLong(std::string_view line) const {
    std::string masked;
    masked.reserve(line.size());
    std::string key(kLogSecretAnywhereLength, '\0');
    size_t i = 0;
    while (i < line.size()) {
      const std::string* found = nullptr;
      if (i + kLogSecretAnywhereLength <= line.size()) {
        for (size_t k = 0; k < kLogSecretAnywhereLength; ++k) {
          key[k] = static_cast<char>(std::tolower(static_cast<unsigned char>(line[i + k])));
        }
        if (auto it = by_prefix_.find(key); it != by_prefix_.end()) {
          for (const std::string& known : it->second) {
            if (EqualsIgnoringCase(line.substr(i, known.size()), known)) {
              found = &known;
              break;
            }
          }
        }
      }
      if (found == nullptr) {
        masked += line[i++];
        continue;
      }
      masked += Shown(line.substr(i, found->size()), ShapeOf(*found));
      i += found->size();
    }
    return masked;
  }

  static bool IsWordChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; }

  // Short values where no letter or digit touches them: at each word start, the longest
  // remembered value that ends where a word ends.
  std::string MaskShort(const std::string& text) const {
    bool any = false;
    for (const auto& set : short_) any = any || !set.empty();
    if (!any) return text;
    std::string masked;
    masked.reserve(text.size());
    std::string candidate;
    size_t i = 0;
    while (i < text.size()) {
      size_t length = 0;
      if (i == 0 || !IsWordChar(text[i - 1])) {
        for (size_t n = kLogSecretAnywhereLength - 1; n >= kLogSecretMinLength; --n) {
          const size_t end = i + n;
          if (end > text.size() || (end < text.size() && IsWordChar(text[end]))) continue;
          const auto& set = short_[n - kLogSecretMinLength];
          if (set.empty()) continue;
          candidate.assign(text, i, n);
          if (set.contains(candidate)) {
            length = n;
            break;
          }
        }
      }
      if (length == 0) {
        masked += text[i++];
        continue;
      }
      masked += kLogMaskedValue;
      i += length;
    }
    return masked;
  }

  mutable std::shared_mutex mutex_;
  // Every value by its key: lower-cased when long, as written when short.
  std::unordered_map<std::string, Entry> entries_;
  // Each tier's keys, oldest first.
  std::array<std::list<std::string>, 2> order_;
  std::unordered_map<std::string, std::vector<std::string>> by_prefix_;
  // Short keys by their length less kLogSecretMinLength.
  std::array<std::unordered_set<std::string>, kLogSecretAnywhereLength - kLogSecretMinLength> short_;
};

SecretRegistry& Registry() {
  // Never destroyed: other libraries' threads may still log while the process exits.
  static nbase::NoDestructor<SecretRegistry> registry;
  return *registry.get();
}

}  // namespace

void RememberLogSecret(std::string_view value, LogSecretShape shape, LogSecretKeep keep) {
  Registry().Add(value, shape, keep);
}

size_t RememberedLogSecretCountForTesting() { return Registry().Size(); }

std::string MaskKnownSecrets(std::string_view line) { return Registry().Mask(line); }

std::string LoggedAccount(std::string_view account) {
  RememberLogSecret(account, LogSecretShape::kAccount, LogSecretKeep::kLearnt);
  return MaskAccount(account);
}

void ForgetLogSecretsForTesting() { Registry().Clear(); }

std::string MaskAccount(std::string_view account) {
  if (account.empty()) return {};
  if (account.size() < kAccountShownMinLength) return kLogMaskedValue;
  return std::string(account.substr(0, kAccountShownChars)) + kLogMaskedValue +
         std::string(account.substr(account.size() - kAccountShownChars));
}
