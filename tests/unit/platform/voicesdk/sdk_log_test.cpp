// An SDK's own log never shows the session token it was given: neither as the user id nor
// inside a stream id made of one, also in lines kept from before the file was named.
#include <gtest/gtest.h>

#include <string>

#include "file_util.h"
#include "platform/voicesdk/sdk_log.h"
#include "scoped_temp_dir.h"

namespace voicesdk {
namespace {

TEST(SdkLogTest, IdsShowOnlyTheirEnds) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"ca676c549fb438ee19dae41c09facb7d", "ca6******b7d"},
      {"ca676c549fb438ee19dae41c09facb7d1", "ca6******7d1"},
      {"abcdefghijk", "******"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(MaskedId(c.in), c.out) << c.in;
}

TEST(SdkLogTest, AHiddenIdReachesTheFileOnlyMasked) {
  ScopedTempDir dir;
  const std::string token = "ca676c549fb438ee19dae41c09facb7d";
  SdkLog log;
  log.Write("kept " + token);
  log.Hide(token);
  log.Hide("short");  // too short to be told from ordinary text
  log.Write("LoginRoom 100001 as " + token + " stream " + token + "1 short");
  ASSERT_TRUE(log.Open(dir.path() + "sdk.log"));
  log.Write("after " + token);
  const std::string text = talvo_test::ReadFile(dir.path() + "sdk.log");
  EXPECT_EQ(text.find(token), std::string::npos) << text;
  EXPECT_NE(text.find(" kept ca6******b7d\n"), std::string::npos) << text;
  EXPECT_NE(text.find(" LoginRoom 100001 as ca6******b7d stream ca6******b7d1 short\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find(" after ca6******b7d\n"), std::string::npos) << text;
}

}  // namespace
}  // namespace voicesdk
