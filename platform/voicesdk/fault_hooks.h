// Debug fault hooks of the stand-in voice SDKs, so that tests see the refusals and retry
// states of a real service. Off by default. Read once per SDK instance (InitSDK, engine
// creation) from TALVO_VOICE_FAULTS, else the key "voice_faults" of "service.conf" next to the
// program: items separated by commas,
//
//   login_refused       the login (LoginRoom, joinChannel) is refused at once
//   login_error=CODE    the login fails later with CODE (Zego OnLoginRoom; Agora onError)
//   publish_state7=N    the first N publications report state 7 (retry wanted) instead of 0
//   play_state=S[:N]    the first N plays (default 1) report state S (6 or 7) instead of 0
//   play_refused=N      the first N requests to play a stream are refused at once
//   mic_refused         switching the microphone (Zego EnableMic; Agora's mute_me parameters)
//                       is refused
//   device_refused      choosing a device (SetAudioDevice, set*Device) is refused
//   no_parameter        the Agora engine has no parameter interface
//   join_delay_ms=MS    the login's success is reported MS later
//   join_never          the login's success is never reported
//
// An item that cannot be read is logged and left out.
#pragma once

#include <atomic>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace voicesdk {

inline constexpr char kFaultsEnv[] = "TALVO_VOICE_FAULTS";
inline constexpr char kFaultsConfKey[] = "voice_faults";

struct FaultConfig {
  bool login_refused = false;
  int login_error = 0;
  int publish_state7_times = 0;
  int play_state = 0;
  int play_state_times = 0;
  int play_refused_times = 0;
  bool mic_refused = false;
  bool device_refused = false;
  bool no_parameter = false;
  int join_delay_ms = 0;
  bool join_never = false;

  bool operator==(const FaultConfig&) const = default;
};

// Reads `text`; each unreadable item is reported through `log` and skipped.
FaultConfig ParseFaultConfig(std::string_view text, const std::function<void(const std::string&)>& log);
// The environment, else "service.conf" in `program_dir`.
FaultConfig LoadFaultConfig(const std::string& program_dir,
                            const std::function<void(const std::string&)>& log);

// The hooks of one SDK instance: the counted faults are used up one by one, from any thread.
class FaultHooks {
 public:
  explicit FaultHooks(FaultConfig config = {});

  const FaultConfig& config() const { return config_; }
  // True for each of the first `publish_state7_times` calls.
  bool TakePublishRetry();
  // The state to report instead of a started play (0: none).
  int TakePlayState();
  bool TakePlayRefusal();

 private:
  static bool Take(std::atomic<int>& left);

  FaultConfig config_;
  std::atomic<int> publish_retries_left_;
  std::atomic<int> play_states_left_;
  std::atomic<int> play_refusals_left_;
};

}  // namespace voicesdk
