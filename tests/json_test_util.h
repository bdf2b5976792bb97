// Parses JSON test fixtures; a fixture that does not parse fails the test.
#pragma once

#include <memory>
#include <string>

#include <gtest/gtest.h>
#include <json/reader.h>

inline Json::Value ParseFixture(const std::string& text) {
  Json::Value value;
  Json::CharReaderBuilder builder;
  std::string errors;
  std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  EXPECT_TRUE(reader->parse(text.data(), text.data() + text.size(), &value, &errors))
      << errors << "\n" << text;
  return value;
}
