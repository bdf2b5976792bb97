/*
 * Serializes a value through one shared jsoncpp writer setup, then trims line ends from the text.
 */
#include "common/json/json_write.h"

#include <json/writer.h>

std::string WriteCompactJson(const Json::Value& value) {
  // Built once: the builder's settings never change after this.
  static const Json::StreamWriterBuilder builder = [] {
    Json::StreamWriterBuilder b;
    b["indentation"] = "";
    b["commentStyle"] = "None";
    b["emitUTF8"] = true;
    return b;
  }();
  std::string text = Json::writeString(builder, value);
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  return text;
}
