/*
 * Decides where the media core's sound comes from and goes to, by parsing short text settings.
 * LoadEndConfig reads the JSON file once, lets a non-empty environment variable override each key,
 * and passes the texts to the two parsers. These return nothing and fill *error when a text is
 * unusable, which LoadEndConfig turns into a log line and the default device. A missing or
 * malformed file counts as having no settings.
 */
#include "platform/media/end_config.h"

#include <json/json.h>

#include <charconv>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>

#include "platform/base/json_reader.h"
#include "platform/media/media_constants.h"

namespace media {

namespace {

// Accepts the text only if all of it is a number: "440" passes, "440Hz" and "" do not. *value may
// have been changed even when the result is false.
template <typename T>
bool ParseNumber(std::string_view text, T* value) {
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, *value);
  return !text.empty() && ec == std::errc() && ptr == end;
}

bool StartsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

// "HZ" or "HZ:ON_MS/PERIOD_MS".
std::optional<InputEnd> ParseTone(std::string_view text, std::string* error) {
  InputEnd setting;
  setting.kind = InputEnd::Kind::kTone;
  const std::size_t colon = text.find(':');
  // Without a colon the position is npos, and substr then takes the whole text.
  const std::string_view hz = text.substr(0, colon);
  // A tone must lie below half the sample rate to be representable.
  if (!ParseNumber(hz, &setting.tone_hz) || setting.tone_hz <= 0 || setting.tone_hz >= kSampleRate / 2.0) {
    *error = "tone frequency must be above 0 and below 24000 Hz";
    return std::nullopt;
  }
  // A plain frequency leaves both gate times at 0, meaning no pauses.
  if (colon == std::string_view::npos) return setting;
  const std::string_view gate = text.substr(colon + 1);
  const std::size_t slash = gate.find('/');
  // "440:200/1000" gives 200 ms on in a period of 1000 ms. Equal times are accepted; a period
  // shorter than the on time is not.
  if (slash == std::string_view::npos || !ParseNumber(gate.substr(0, slash), &setting.tone_on_ms) ||
      !ParseNumber(gate.substr(slash + 1), &setting.tone_period_ms) || setting.tone_on_ms <= 0 ||
      setting.tone_period_ms < setting.tone_on_ms) {
    *error = "tone gating must be ON_MS/PERIOD_MS with 0 < ON_MS <= PERIOD_MS";
    return std::nullopt;
  }
  return setting;
}

// An unset variable and an empty one look the same to callers, so both fall through to the file.
std::string EnvText(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

// The directory and file name are joined as they are, with no separator added. The result is
// either an object or a null value, never another JSON type.
Json::Value ReadConf(const std::string& program_dir) {
  std::ifstream file(program_dir + kConfFile, std::ios::binary);
  if (!file) return Json::Value();
  std::ostringstream text;
  text << file.rdbuf();
  std::optional<Json::Value> root = nbase::ReadJson(text.str());
  if (!root || !root->isObject()) return Json::Value();
  return std::move(*root);
}

// A key that is missing or holds something other than a string gives an empty text, which the
// parsers read as the device.
std::string Setting(const char* env, const Json::Value& conf, const char* key) {
  std::string value = EnvText(env);
  if (value.empty() && conf.isObject() && conf[key].isString()) value = conf[key].asString();
  return value;
}

}  // namespace

// *error is written only on failure.
std::optional<InputEnd> ParseInputEnd(std::string_view text, std::string* error) {
  InputEnd setting;
  if (text.empty() || text == kEndDevice) return setting;
  if (text == kEndSilence) {
    setting.kind = InputEnd::Kind::kSilence;
    return setting;
  }
  if (StartsWith(text, kEndTonePrefix)) {
    return ParseTone(text.substr(std::string_view(kEndTonePrefix).size()), error);
  }
  // "file:" with no path after it is not accepted and ends in the error below.
  if (StartsWith(text, kEndFilePrefix) && text.size() > std::string_view(kEndFilePrefix).size()) {
    setting.kind = InputEnd::Kind::kFile;
    // Copied, because the text is only a view of the caller's string.
    setting.path = std::string(text.substr(std::string_view(kEndFilePrefix).size()));
    return setting;
  }
  *error = "unknown input \"" + std::string(text) + "\"";
  return std::nullopt;
}

// Follows the same pattern as ParseInputEnd, with a null end in place of silence and no tone.
std::optional<OutputEnd> ParseOutputEnd(std::string_view text, std::string* error) {
  OutputEnd setting;
  if (text.empty() || text == kEndDevice) return setting;
  if (text == kEndNull) {
    setting.kind = OutputEnd::Kind::kNull;
    return setting;
  }
  if (StartsWith(text, kEndFilePrefix) && text.size() > std::string_view(kEndFilePrefix).size()) {
    setting.kind = OutputEnd::Kind::kFile;
    setting.path = std::string(text.substr(std::string_view(kEndFilePrefix).size()));
    return setting;
  }
  *error = "unknown output \"" + std::string(text) + "\"";
  return std::nullopt;
}

EndConfig LoadEndConfig(const std::string& program_dir,
                        const std::function<void(const std::string&)>& log) {
  const Json::Value conf = ReadConf(program_dir);
  EndConfig config;
  // Shared by both parsers, which is fine because it is read only right after a failure has set
  // it.
  std::string error;
  const std::string input = Setting(kInputEnv, conf, kInputConfKey);
  // When parsing fails, config.input keeps its default kind, the device.
  if (auto setting = ParseInputEnd(input, &error)) config.input = *setting;
  else log(std::string(kInputEnv) + ": " + error + "; using the device");
  const std::string output = Setting(kOutputEnv, conf, kOutputConfKey);
  if (auto setting = ParseOutputEnd(output, &error)) config.output = *setting;
  else log(std::string(kOutputEnv) + ": " + error + "; using the device");
  // Taken as it is, with no check that the file can be written.
  config.trace_path = Setting(kTraceEnv, conf, kTraceConfKey);
  return config;
}

}  // namespace media
