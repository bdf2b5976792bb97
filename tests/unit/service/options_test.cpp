/*
 * Checks the parser of the service's command line, which gives back the options, or nothing and a
 * message in error. Good lists are read field by field, while bad ones must be refused with some
 * message.
 */
#include <gtest/gtest.h>

#include "service/options.h"

namespace talvo::service {
namespace {

TEST(ServiceOptions, ParsesTheCommandLineAndRefusesBadOnes) {
  std::string error;
  auto options = ParseOptions({"--data-dir", "/tmp/x", "--port", "8443", "--host", "127.0.0.2"}, &error);
  ASSERT_TRUE(options) << error;
  EXPECT_EQ(options->data_dir, "/tmp/x");
  EXPECT_EQ(options->port, 8443);
  EXPECT_EQ(options->host, "127.0.0.2");
  // Only the data directory is required; a port left out reads as 0.
  EXPECT_EQ(ParseOptions({"--data-dir", "d"}, &error)->port, 0);
  EXPECT_EQ(ParseOptions({"--data-dir", "d"}, &error)->bench_rooms, 0);
  EXPECT_EQ(ParseOptions({"--data-dir", "d", "--bench-rooms", "200"}, &error)->bench_rooms, 200);
  EXPECT_EQ(ParseOptions({"--data-dir", "d"}, &error)->bench_gifts, 0);
  EXPECT_EQ(ParseOptions({"--data-dir", "d", "--bench-gifts", "200"}, &error)->bench_gifts, 200);

  // Among these are a missing data directory, options without their value, an unknown option, and
  // numbers just above a limit, such as port 65536 or 10001 rooms.
  const std::vector<std::vector<std::string>> bad = {
      {}, {"--port", "1"}, {"--data-dir"}, {"--data-dir", "d", "--port", "65536"},
      {"--data-dir", "d", "--port", "x"}, {"--data-dir", "d", "--verbose"},
      {"--data-dir", "d", "--bench-rooms"}, {"--data-dir", "d", "--bench-rooms", "-1"},
      {"--data-dir", "d", "--bench-rooms", "12x"}, {"--data-dir", "d", "--bench-rooms", "10001"},
      {"--data-dir", "d", "--bench-gifts"}, {"--data-dir", "d", "--bench-gifts", "1001"}};
  for (const auto& args : bad) {
    // Without this a message left by an earlier case would satisfy the check below.
    error.clear();
    EXPECT_FALSE(ParseOptions(args, &error));
    EXPECT_FALSE(error.empty());
  }
}

}  // namespace
}  // namespace talvo::service
