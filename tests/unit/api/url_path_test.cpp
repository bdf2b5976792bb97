/*
 * Checks the percent-encoding of a single path segment, in which a slash is escaped too.
 */
#include <gtest/gtest.h>

#include "api/url_path.h"

namespace {

TEST(EncodePathSegmentTest, OnlyUnreservedCharactersStay) {
  EXPECT_EQ(EncodePathSegment("1234567"), "1234567");
  EXPECT_EQ(EncodePathSegment("a-b.c_d~e"), "a-b.c_d~e");
  EXPECT_EQ(EncodePathSegment("../close/9?x=1#f"), "..%2Fclose%2F9%3Fx%3D1%23f");
  EXPECT_EQ(EncodePathSegment("a b%"), "a%20b%25");
  // One character, three UTF-8 bytes, each escaped separately.
  EXPECT_EQ(EncodePathSegment("房"), "%E6%88%BF");
  EXPECT_EQ(EncodePathSegment(""), "");
}

}  // namespace
