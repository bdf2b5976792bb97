/*
 * Turns a comma-separated settings text into a FaultConfig and then hands out its counted faults
 * one at a time. LoadFaultConfig fetches the text, ParseFaultConfig splits it, and ApplyItem
 * checks each item and writes it to the config. FaultHooks copies the counts into atomics, so
 * callers on several threads draw on one budget per fault while config_ keeps the values as read.
 */
#include "platform/voicesdk/fault_hooks.h"

#include <charconv>
#include <cstdlib>

#include "platform/voicesdk/sdk_conf.h"

namespace voicesdk {

namespace {

// Accepts only a whole decimal number: "5x" stops before the end, and empty or overflowing text
// sets an error.
bool ParseInt(std::string_view text, int* value) {
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, *value);
  return ec == std::errc() && ptr == end;
}

std::string_view Trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// Applies one item; false when it is not understood.
bool ApplyItem(std::string_view name, std::optional<std::string_view> value, FaultConfig& config) {
  // Parses into a local first, so a rejected value leaves the field as it was.
  auto positive = [&value](int* field) {
    int number = 0;
    if (!value || !ParseInt(*value, &number) || number <= 0) return false;
    *field = number;
    return true;
  };
  // A flag takes no value at all: "mic_refused=1" and even "mic_refused=" are rejected.
  auto flag = [&value](bool* field) {
    if (value) return false;
    *field = true;
    return true;
  };
  if (name == "login_refused") return flag(&config.login_refused);
  if (name == "mic_refused") return flag(&config.mic_refused);
  if (name == "device_refused") return flag(&config.device_refused);
  if (name == "no_parameter") return flag(&config.no_parameter);
  if (name == "join_never") return flag(&config.join_never);
  if (name == "publish_state7") return positive(&config.publish_state7_times);
  if (name == "play_refused") return positive(&config.play_refused_times);
  if (name == "join_delay_ms") return positive(&config.join_delay_ms);
  if (name == "login_error") {
    int code = 0;
    if (!value || !ParseInt(*value, &code) || code == 0) return false;
    config.login_error = code;
    return true;
  }
  if (name == "play_state") {
    if (!value) return false;
    std::string_view state_text = *value;
    int times = 1;
    // "7:3" gives state 7 for three plays, a bare "6" gives state 6 for one. Both numbers are
    // checked before either field is written, so a bad item changes nothing.
    if (const std::size_t colon = state_text.find(':'); colon != std::string_view::npos) {
      if (!ParseInt(state_text.substr(colon + 1), &times) || times <= 0) return false;
      state_text = state_text.substr(0, colon);
    }
    int state = 0;
    if (!ParseInt(state_text, &state) || (state != 6 && state != 7)) return false;
    config.play_state = state;
    config.play_state_times = times;
    return true;
  }
  return false;
}

}  // namespace

FaultConfig ParseFaultConfig(std::string_view text, const std::function<void(const std::string&)>& log) {
  FaultConfig config;
  while (!text.empty()) {
    const std::size_t comma = text.find(',');
    const std::string_view item = Trim(text.substr(0, comma));
    // After the last item `comma` is npos and the text becomes empty, which ends the loop.
    text = comma == std::string_view::npos ? std::string_view() : text.substr(comma + 1);
    if (item.empty()) continue;
    const std::size_t equals = item.find('=');
    const std::string_view name = Trim(item.substr(0, equals));
    std::optional<std::string_view> value;
    // An empty view after "=" still counts as a value, unlike a missing "=", which leaves nullopt.
    if (equals != std::string_view::npos) value = Trim(item.substr(equals + 1));
    if (!ApplyItem(name, value, config) && log) {
      log(std::string(kFaultsEnv) + ": item \"" + std::string(item) + "\" not understood; left out");
    }
  }
  return config;
}

FaultConfig LoadFaultConfig(const std::string& program_dir,
                            const std::function<void(const std::string&)>& log) {
  const std::string text = SdkSetting(program_dir, kFaultsEnv, kFaultsConfKey);
  FaultConfig config = ParseFaultConfig(text, log);
  if (!text.empty() && log) log(std::string(kFaultsEnv) + " in force: " + text);
  return config;
}

FaultHooks::FaultHooks(FaultConfig config)
    : config_(config),
      publish_retries_left_(config.publish_state7_times),
      play_states_left_(config.play_state ? config.play_state_times : 0),
      play_refusals_left_(config.play_refused_times) {}

// Takes one unit if any is left and never goes below zero. A failed exchange reloads `now`, so
// with 1 left and two threads, one moves it to 0 and the other sees 0 and returns false.
bool FaultHooks::Take(std::atomic<int>& left) {
  int now = left.load();
  while (now > 0) {
    if (left.compare_exchange_weak(now, now - 1)) return true;
  }
  return false;
}

bool FaultHooks::TakePublishRetry() { return Take(publish_retries_left_); }
int FaultHooks::TakePlayState() { return Take(play_states_left_) ? config_.play_state : 0; }
bool FaultHooks::TakePlayRefusal() { return Take(play_refusals_left_); }

}  // namespace voicesdk
