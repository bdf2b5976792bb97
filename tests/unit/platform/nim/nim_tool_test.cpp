// The SDK's tool calls and client start, through the program's wrapper.
#include <gtest/gtest.h>

#include <json/json.h>

#include <cstdlib>
#include <filesystem>
#include <regex>
#include <sstream>
#include <set>
#include <string>

#include "platform/nim/wrapper/nim_client.h"
#include "platform/nim/wrapper/nim_tool.h"
#include "scoped_temp_dir.h"
#include "scoped_env.h"

namespace {

// Checks the helpers by exact results: hash texts, the shape of generated ids, folder paths and
// the JSON built for client start. The folder tests steer the lookup through environment variables
// held by ScopedEnv, so no real home folder is named. Only the account folder test depends on a
// successful client start, since the folder name given there becomes part of the path. The start
// extension is tested as text alone, parsed back into JSON without starting a client.
TEST(NimToolTest, Md5IsLowerCaseHexOfTheBytes) {
  const struct {
    std::string input;
    std::string md5;
  } cases[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"The quick brown fox jumps over the lazy dog", "9e107d9d372bb6826bd81d3542a419d6"},
      {"\xe5\x85\xa8\xe5\x9b\xbd", "b6bd56e6ef22833885effa4ad18876c2"},
  };
  for (const auto& c : cases) EXPECT_EQ(nim::Tool::GetMd5(c.input), c.md5) << c.input;
}

TEST(NimToolTest, UuidsAreFreshVersion4Texts) {
  // The fixed 4 is the version digit, and the digit after the third hyphen must be 8, 9, a or b,
  // the variant bits of a standard UUID. regex_match needs the whole text to fit, so braces or
  // upper case fail.
  const std::regex form("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
  std::set<std::string> seen;
  for (int i = 0; i < 100; ++i) {
    const std::string uuid = nim::Tool::GetUuid();
    EXPECT_TRUE(std::regex_match(uuid, form)) << uuid;
    seen.insert(uuid);
  }
  // A set drops duplicates, so a size below 100 means some id came twice.
  EXPECT_EQ(seen.size(), 100u);
}

TEST(NimToolTest, LocalAppdataDirFollowsXdgDataHomeElseHome) {
  {
    ScopedEnv xdg("XDG_DATA_HOME", "/data/xdg");
    EXPECT_EQ(nim::Tool::GetLocalAppdataDir(), "/data/xdg/");
  }
  {
    // With nullptr for XDG_DATA_HOME the answer is expected from HOME, with .local/share/ added.
    // The result ends in a slash in both cases, so callers can append a name directly.
    ScopedEnv xdg("XDG_DATA_HOME", nullptr);
    ScopedEnv home("HOME", "/home/someone");
    EXPECT_EQ(nim::Tool::GetLocalAppdataDir(), "/home/someone/.local/share/");
  }
  {
    // A relative XDG_DATA_HOME is not a folder anyone can rely on.
    ScopedEnv xdg("XDG_DATA_HOME", "relative/dir");
    ScopedEnv home("HOME", "/home/someone");
    EXPECT_EQ(nim::Tool::GetLocalAppdataDir(), "/home/someone/.local/share/");
  }
}

TEST(NimToolTest, UserAppdataDirIsMadeUnderTheClientsAppDataFolder) {
  ScopedTempDir temp;
  ScopedEnv xdg("XDG_DATA_HOME", temp.path().c_str());
  // Init has to come before the folder is asked for: its second argument supplies the middle of
  // the path. The trailing backslash given here comes out as a single forward slash, as in
  // ZiDedaVevu/acc-1/.
  ASSERT_TRUE(nim::Client::Init("c41f8e2b7d06a9e53f1b8c4d2e7a0f69", "ZiDedaVevu\\", "", {}));

  const std::string dir = nim::Tool::GetUserAppdataDir("acc-1");
  EXPECT_EQ(dir, nim::Tool::GetLocalAppdataDir() + "ZiDedaVevu/acc-1/");
  EXPECT_TRUE(std::filesystem::is_directory(dir));

  // An account name becomes one folder name. An empty name or a dot would mean the parent folder
  // itself, while .. or a slash would lead elsewhere, so each gives an empty path.
  for (const char* unsafe : {"", ".", "..", "../x", "a/b"}) {
    EXPECT_EQ(nim::Tool::GetUserAppdataDir(unsafe), "") << unsafe;
  }
  nim::Client::Cleanup();
}

TEST(NimClientTest, InitExtensionCarriesTheKeyAndEveryConfigSetting) {
  nim::SdkConfig config;
  config.database_encrypt_key_ = "0123456789abcdef0123456789abcdef";
  config.sync_session_ack_ = false;
  config.login_max_retry_times_ = 5;
  Json::Value root;
  std::istringstream(nim::Client::BuildInitExtension("key", config)) >> root;

  EXPECT_EQ(root["app_key"].asString(), "key");
  const Json::Value& global = root["global_config"];
  EXPECT_EQ(global["db_encrypt_key"].asString(), config.database_encrypt_key_);
  EXPECT_FALSE(global["sync_session_ack"].asBool());
  EXPECT_EQ(global["login_retry_max_times"].asInt(), 5);
  // This setting and the two after it are not set by the test, so they show the values a default
  // config sends.
  EXPECT_EQ(global["preload_image_quality"].asInt(), -1);
  EXPECT_EQ(global["sdk_log_level"].asInt(), 5);
  EXPECT_TRUE(global["is_upload_statistics_data"].asBool());
  // The count makes the test fail when a setting is added or dropped without these expectations
  // being looked at again.
  EXPECT_EQ(global.size(), 13u);
}

TEST(NimClientTest, InitWithoutAppKeyFails) {
  EXPECT_FALSE(nim::Client::Init("", "ZiDedaVevu\\", "", {}));
  nim::Client::Cleanup();
}

}  // namespace
