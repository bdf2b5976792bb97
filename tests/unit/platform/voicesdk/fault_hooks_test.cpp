// The debug fault hooks' settings: what each item means, what is left out, and where they
// are read from.
#include <gtest/gtest.h>

#include <fstream>

#include "platform/voicesdk/fault_hooks.h"
#include "scoped_env.h"
#include "scoped_temp_dir.h"

namespace voicesdk {
namespace {

// The parser hands its complaints to the callback, one line for each item it leaves out. Tests
// that do not look at them pass no list.
FaultConfig Parse(const char* text, std::vector<std::string>* logged = nullptr) {
  return ParseFaultConfig(text, [logged](const std::string& line) {
    if (logged) logged->push_back(line);
  });
}

TEST(FaultHooksTest, ItemsAndValues) {
  // Fields not named in expected keep their defaults, and the whole configuration is compared, so
  // an item that changes more than its own setting fails.
  struct Case {
    const char* text;
    FaultConfig expected;
  };
  // The number after the colon is how often the state is reported; without one it is once, so
  // "play_state=6" gives one time and "play_state=7:3" three. In the last case spaces around items
  // are trimmed and the empty item between two commas is passed over without a log line.
  const Case cases[] = {
      {"", {}},
      {"login_refused", {.login_refused = true}},
      {"login_error=1003", {.login_error = 1003}},
      {"login_error=-5", {.login_error = -5}},
      {"publish_state7=2", {.publish_state7_times = 2}},
      {"play_state=6", {.play_state = 6, .play_state_times = 1}},
      {"play_state=7:3", {.play_state = 7, .play_state_times = 3}},
      {"play_refused=4", {.play_refused_times = 4}},
      {"mic_refused", {.mic_refused = true}},
      {"device_refused", {.device_refused = true}},
      {"no_parameter", {.no_parameter = true}},
      {"join_delay_ms=1500", {.join_delay_ms = 1500}},
      {"join_never", {.join_never = true}},
      {" mic_refused , play_refused=1,,join_never ",
       {.play_refused_times = 1, .mic_refused = true, .join_never = true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::vector<std::string> logged;
    EXPECT_EQ(Parse(c.text, &logged), c.expected);
    EXPECT_TRUE(logged.empty());
  }
}

TEST(FaultHooksTest, UnreadableItemsAreLoggedAndLeftOut) {
  // Counts below 1, an error code of 0, other play states than the known ones, and switches given
  // a value are all refused rather than bent into something usable.
  for (const char* item : {"login_error=0", "login_error=x", "publish_state7=0", "publish_state7", "play_state=5",
                           "play_state=6:0", "play_state=6:x", "play_refused=-1", "mic_refused=1", "join_delay_ms=",
                           "unknown", "join_never=yes"}) {
    SCOPED_TRACE(item);
    std::vector<std::string> logged;
    // The good item behind the bad one shows that parsing goes on after a refusal.
    const std::string text = std::string(item) + ",no_parameter";
    EXPECT_EQ(Parse(text.c_str(), &logged), FaultConfig{.no_parameter = true});
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_NE(logged[0].find(item), std::string::npos);
  }
}

TEST(FaultHooksTest, CountedFaultsAreUsedUpOneByOne) {
  FaultHooks hooks(Parse("publish_state7=2,play_state=7:2,play_refused=1"));
  EXPECT_TRUE(hooks.TakePublishRetry());
  EXPECT_TRUE(hooks.TakePublishRetry());
  EXPECT_FALSE(hooks.TakePublishRetry());
  EXPECT_EQ(hooks.TakePlayState(), 7);
  EXPECT_EQ(hooks.TakePlayState(), 7);
  // Used up, the hook answers 0, which stands for no injected state; the same value comes from
  // hooks without any configuration.
  EXPECT_EQ(hooks.TakePlayState(), 0);
  EXPECT_TRUE(hooks.TakePlayRefusal());
  EXPECT_FALSE(hooks.TakePlayRefusal());
  FaultHooks none;
  EXPECT_FALSE(none.TakePublishRetry());
  EXPECT_EQ(none.TakePlayState(), 0);
}

TEST(FaultHooksTest, TheEnvironmentComesBeforeTheConfigurationFile) {
  ScopedTempDir dir;
  // The temporary stream closes at the end of the statement, so the text is in the file before it
  // is loaded. The name is joined without a separator, so the directory's path has to end in one.
  std::ofstream(dir.path() + "service.conf") << R"({"address": "127.0.0.1:1", "voice_faults": "mic_refused"})";
  {
    ScopedEnv env(kFaultsEnv, nullptr);
    EXPECT_EQ(LoadFaultConfig(dir.path(), nullptr), FaultConfig{.mic_refused = true});
  }
  {
    ScopedEnv env(kFaultsEnv, "join_never");
    // The environment replaces the file's setting and is not merged with it: mic_refused from the
    // file must be absent.
    EXPECT_EQ(LoadFaultConfig(dir.path(), nullptr), FaultConfig{.join_never = true});
  }
  ScopedEnv env(kFaultsEnv, nullptr);
  EXPECT_EQ(LoadFaultConfig(dir.path() + "missing/", nullptr), FaultConfig{}) << "off by default";
  // Opening the file for writing empties it first, so the earlier setting is gone. Unreadable JSON
  // then counts as no faults, even with no logger passed in.
  std::ofstream(dir.path() + "service.conf") << "not json";
  EXPECT_EQ(LoadFaultConfig(dir.path(), nullptr), FaultConfig{});
}

}  // namespace
}  // namespace voicesdk
