/*
 * Checks reading attributes from the root element of XML configuration files, using real files
 * written to a temporary folder. The log level reader falls back to 2 when the file is absent or
 * broken or the attribute is missing, while the general attribute reader returns an empty
 * optional. The loader beneath is also tested directly, to show that damaged input is refused
 * there.
 */
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <fstream>

#include "app/config/xml_config.h"
#include "platform/base/string_util.h"
#include "scoped_temp_dir.h"

namespace {

TEST(XmlConfigTest, LogLevelFromServerConfOrDefault) {
  ScopedTempDir dir;
  struct Case {
    const char* name;
    std::string contents;
    int level;
  } cases[] = {
      {"three", R"(<?xml version="1.0"?><config kNIMSDKLogLevel="3" LimitFileSize="15"/>)", 3},
      {"letters", R"(<config kNIMSDKLogLevel="x"/>)", 0},
      {"signed", R"(<config kNIMSDKLogLevel="  -3abc"/>)", -3},
      {"bom", "\xEF\xBB\xBF<config kNIMSDKLogLevel=\"1\"/>", 1},
      {"no_attribute", R"(<config LimitFileSize="15"/>)", 2},
      {"truncated", R"(<config kNIMSDKLogLevel="3")", 2},
      {"unclosed", R"(<config kNIMSDKLogLevel="3"><a></config>)", 2},
      {"empty", "", 2},
      {"declaration_only", R"(<?xml version="1.0"?>)", 2},
      {"binary", std::string("\0\xFF\xFE<<\x01", 6), 2},
  };
  // An attribute that exists but holds no number gives 0, not the default 2, and "  -3abc" gives
  // -3 from its leading part. The binary case passes its length of 6 because it starts with a NUL
  // byte.
  for (const Case& c : cases) {
    std::string path = dir.path() + c.name;
    // The temporary stream closes at the end of the statement, so the bytes are in the file before
    // the reader opens it. Binary mode keeps them exactly as given.
    std::ofstream(path, std::ios::binary) << c.contents;
    EXPECT_EQ(ReadServerConfLogLevel(nbase::UTF8ToWide(path)), c.level) << c.name;
  }
  EXPECT_EQ(ReadServerConfLogLevel(nbase::UTF8ToWide(dir.path() + "missing")), 2);
  // The program folder holds no server_conf.txt in the test build.
  EXPECT_EQ(ReadServerConfLogLevel(), 2);
}

// A file read as UTF-8 (a byte-order mark, or the declaration says so) that ends inside a
// multi-byte sequence: TinyXML steps over a lead byte's whole length without looking, and read
// past the end of the buffer LoadFile made. Broken files, so the default level.
TEST(XmlConfigTest, AFileEndingInsideAUtf8SequenceIsBrokenNotReadPast) {
  ScopedTempDir dir;
  const std::string bom = "\xEF\xBB\xBF";
  const std::string declared = R"(<?xml version="1.0" encoding="UTF-8"?>)";
  // In UTF-8, E4 announces three bytes and F0 or F4 four, yet each text stops right after that
  // lead byte. The cases place it in an attribute value, in a tag name and in element text.
  const std::string cases[] = {
      bom + "<config kNIMSDKLogLevel=\"3\xE4",
      bom + "<config kNIMSDKLogLevel=\"3\"><\xF0",
      bom + "<\xF4",
      declared + "<config kNIMSDKLogLevel=\"\xE4",
      declared + "<config>\xF0",
  };
  for (const std::string& contents : cases) {
    const std::string path = dir.path() + "server_conf.txt";
    std::ofstream(path, std::ios::binary | std::ios::trunc) << contents;
    EXPECT_EQ(ReadServerConfLogLevel(nbase::UTF8ToWide(path)), 2) << contents;
    TiXmlDocument document;
    EXPECT_FALSE(LoadXmlFile(document, nbase::UTF8ToWide(path))) << contents;
  }
}

TEST(XmlConfigTest, RootAttributeAndLoader) {
  ScopedTempDir dir;
  std::string path = dir.path() + "global_conf.txt";
  std::ofstream(path) << R"(<config check_singleton="0"><child check_singleton="1"/></config>)";
  // The child carries the same attribute with "1", so reading "0" proves that only the root is
  // consulted. The "?" would show a missing value.
  EXPECT_EQ(ReadXmlRootAttribute(nbase::UTF8ToWide(path), "check_singleton").value_or("?"), "0");
  EXPECT_FALSE(ReadXmlRootAttribute(nbase::UTF8ToWide(path), "other").has_value());
  EXPECT_FALSE(ReadXmlRootAttribute(nbase::UTF8ToWide(dir.path() + "none"), "x").has_value());
  std::string damaged = dir.path() + "damaged_global_conf.txt";
  // The text ends before the tag is closed, so even an attribute that was complete must not be
  // returned.
  std::ofstream(damaged) << R"(<config check_singleton="0")";
  EXPECT_FALSE(ReadXmlRootAttribute(nbase::UTF8ToWide(damaged), "check_singleton").has_value());

  TiXmlDocument document;
  EXPECT_TRUE(LoadXmlFile(document, nbase::UTF8ToWide(path)));
  ASSERT_NE(document.RootElement(), nullptr);
  EXPECT_STREQ(document.RootElement()->Value(), "config");
  TiXmlDocument missing;
  EXPECT_FALSE(LoadXmlFile(missing, nbase::UTF8ToWide(dir.path() + "none")));
}

}  // namespace
