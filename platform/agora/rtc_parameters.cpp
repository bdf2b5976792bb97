/*
 * Typed parameters come in through the set methods, each of which turns its argument into a
 * Json::Value and passes it to Apply. Apply runs Check first, so a value of the wrong type or
 * range changes nothing, and then hands it to the engine or its media part. setParameters takes
 * several keys in one JSON object and runs Check over them before the first Apply. Failures come
 * back as negative error codes. convertPath stands apart and only rewrites a path into the
 * caller's buffer.
 */
#include "platform/agora/rtc_parameters.h"

#include <unistd.h>

#include <cstring>
#include <memory>
#include <vector>

#include "platform/base/json_reader.h"
#include "platform/agora/rtc_engine.h"

namespace agora_sdk {

using namespace agora::rtc;

namespace {

bool ParseJson(const char* text, Json::Value* value) {
  if (!text) return false;
  // Bad JSON gives an empty optional, and `value` then keeps what it held.
  std::optional<Json::Value> parsed = nbase::ReadJson(text);
  if (!parsed) return false;
  *value = std::move(*parsed);
  return true;
}

bool IsKey(const std::string& key, const char* name) { return key == name; }

// isInt comes first, so asInt is only called on a number that fits an int; a string or a fraction
// such as 1.5 is out of range.
bool InRange(const Json::Value& value, int low, int high) {
  return value.isInt() && value.asInt() >= low && value.asInt() <= high;
}

}  // namespace

// The object must have been made with new, and nobody may touch it after this call. The engine is
// only referenced and lives on.
void RtcParameters::release() { delete this; }

// A key that matches no branch leaves `ok` false, so an unknown key gets the same error as a bad
// value.
int RtcParameters::Check(const std::string& key, const Json::Value& value) {
  bool ok = false;
  if (IsKey(key, kKeyLogFile)) {
    ok = value.isString() && !value.asString().empty();
  } else if (IsKey(key, kKeyMuteMe) || IsKey(key, kKeyCheMuteMe) || IsKey(key, kKeyLoopback)) {
    ok = value.isBool();
  } else if (IsKey(key, kKeySignalVolume) || IsKey(key, kKeyFilePlayoutVolume)) {
    ok = InRange(value, 0, kMaxSignalVolume);
  } else if (IsKey(key, kKeyCodec)) {
    ok = value.isString() && (value.asString() == "OPUS" || value.asString() == "HEAAC_2ch");
  } else if (IsKey(key, kKeyVolumeIndication)) {
    const Json::Value& interval = value["interval"];
    ok = value.isObject() && interval.isInt() && (interval.asInt() == 0 || interval.asInt() >= kMinIndicationMs) &&
         (!value.isMember("smooth") || InRange(value["smooth"], 0, 10));
  }
  return ok ? ERR_OK : -ERR_INVALID_ARGUMENT;
}

int RtcParameters::Apply(const std::string& key, const Json::Value& value) {
  if (const int checked = Check(key, value); checked < 0) {
    engine_.Log("parameter " + key + " refused");
    return checked;
  }
  // Tested after Check, so a value that is not a bool is still reported as an invalid argument and
  // not as a refusal.
  if ((IsKey(key, kKeyMuteMe) || IsKey(key, kKeyCheMuteMe)) && engine_.faults().config().mic_refused) {
    engine_.Log("parameter " + key + " refused (debug fault mic_refused)");
    return -ERR_REFUSED;
  }
  media::MediaEngine& media = engine_.media();
  if (IsKey(key, kKeyLogFile)) {
    if (!engine_.OpenLog(value.asString())) return -ERR_INVALID_ARGUMENT;
  } else if (IsKey(key, kKeyMuteMe) || IsKey(key, kKeyCheMuteMe)) {
    media.SetMicMuted(value.asBool());
  } else if (IsKey(key, kKeyLoopback)) {
    media.SetLoopbackCapture(value.asBool());
  } else if (IsKey(key, kKeySignalVolume)) {
    media.SetMasterPlayVolume(value.asInt());
  } else if (IsKey(key, kKeyFilePlayoutVolume)) {
    engine_.SetFilePlayoutVolume(value.asInt());
  } else if (IsKey(key, kKeyVolumeIndication)) {
    // "smooth" is checked only: the levels are the RMS of the last 200 ms already.
    engine_.SetVolumeIndication(value["interval"].asInt());
  }
  // The codec: every choice is carried as the core's Opus; nothing to switch.
  engine_.Log("parameter " + key + " = " + Json::FastWriter().write(value).substr(0, 200));
  return ERR_OK;
}

int RtcParameters::setBool(const char* key, bool value) {
  return key ? Apply(key, Json::Value(value)) : -ERR_INVALID_ARGUMENT;
}

int RtcParameters::setInt(const char* key, int value) {
  return key ? Apply(key, Json::Value(value)) : -ERR_INVALID_ARGUMENT;
}

int RtcParameters::setString(const char* key, const char* value) {
  return key && value ? Apply(key, Json::Value(value)) : -ERR_INVALID_ARGUMENT;
}

// Only a JSON object passes here; a bare number or string is refused even if it parses.
int RtcParameters::setObject(const char* key, const char* value) {
  Json::Value object;
  if (!key || !ParseJson(value, &object) || !object.isObject()) return -ERR_INVALID_ARGUMENT;
  return Apply(key, object);
}

int RtcParameters::setParameters(const char* parameters) {
  Json::Value all;
  if (!ParseJson(parameters, &all) || !all.isObject()) return -ERR_INVALID_ARGUMENT;
  // All or nothing: every key is checked before any is applied.
  const std::vector<std::string> keys = all.getMemberNames();
  for (const std::string& key : keys) {
    if (const int checked = Check(key, all[key]); checked < 0) {
      engine_.Log("parameters refused at " + key);
      return checked;
    }
  }
  for (const std::string& key : keys) {
    if (const int applied = Apply(key, all[key]); applied < 0) return applied;
  }
  return ERR_OK;
}

// `out` is written only on success. With the working folder /home/u, "logs\a.txt" becomes
// "/home/u/logs/a.txt".
int RtcParameters::convertPath(const char* filePath, char* out, std::size_t size) {
  if (!filePath || !*filePath || !out || size == 0) return -ERR_INVALID_ARGUMENT;
  std::string path = filePath;
  for (char& c : path) {
    if (c == '\\') c = '/';
  }
  if (path.front() != '/') {
    std::vector<char> cwd(4096);
    if (!getcwd(cwd.data(), cwd.size())) return -ERR_FAILED;
    path = std::string(cwd.data()) + "/" + path;
  }
  // The terminating zero needs room too: a path of 18 characters takes a `size` of at least 19,
  // and a shorter buffer is refused, not filled with a cut path.
  if (path.size() >= size) return -ERR_INVALID_ARGUMENT;
  std::memcpy(out, path.c_str(), path.size() + 1);
  return ERR_OK;
}

}  // namespace agora_sdk
