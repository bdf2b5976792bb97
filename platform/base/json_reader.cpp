#include "platform/base/json_reader.h"

#include <json/reader.h>

#include <exception>
#include <memory>
#include <string>

#include "platform/base/no_destructor.h"

namespace nbase {

namespace {

Json::CharReaderBuilder MakeBoundedReaderSettings() {
  Json::CharReaderBuilder builder;
  builder["collectComments"] = false;
  // Only a backstop: JsonNestingDepth refuses deeper texts first. The library counts the
  // scalar inside the deepest container as one more level.
  builder["stackLimit"] = kJsonMaxDepth + 1;
  return builder;
}

// The reader's settings, made once: building them is a JSON object of its own, and a reader
// made from finished settings costs little. Read-only after the first use, so any thread may,
// and never destroyed: an SDK thread may still parse an answer while statics are torn down.
const Json::CharReaderBuilder& BoundedReaderSettings() {
  static NoDestructor<const Json::CharReaderBuilder> settings(MakeBoundedReaderSettings());
  return *settings;
}

// Index just past the comment that starts at text[i] ('/'), or i + 1 when it is no comment.
std::size_t SkipComment(std::string_view text, std::size_t i) {
  if (i + 1 >= text.size()) return i + 1;
  if (text[i + 1] == '/') {
    const std::size_t end = text.find_first_of("\r\n", i + 2);
    return end == std::string_view::npos ? text.size() : end + 1;
  }
  if (text[i + 1] == '*') {
    const std::size_t end = text.find("*/", i + 2);
    return end == std::string_view::npos ? text.size() : end + 2;
  }
  return i + 1;
}

// Index just past the string whose opening quote is at text[i].
std::size_t SkipString(std::string_view text, std::size_t i) {
  for (++i; i < text.size(); ++i) {
    if (text[i] == '\\') {
      ++i;
    } else if (text[i] == '"') {
      return i + 1;
    }
  }
  return text.size();
}

}  // namespace

const char* JsonReadErrorText(JsonReadError error) {
  switch (error) {
    case JsonReadError::kNone: return "no error";
    case JsonReadError::kTooLarge: return "JSON text too large";
    case JsonReadError::kTooDeep: return "JSON nested too deep";
    case JsonReadError::kMalformed: return "not JSON";
  }
  return "not JSON";
}

int JsonNestingDepth(std::string_view text, int stop_after) {
  int depth = 0;
  int deepest = 0;
  std::size_t i = 0;
  while (i < text.size()) {
    switch (text[i]) {
      case '"':
        i = SkipString(text, i);
        continue;
      case '/':
        i = SkipComment(text, i);
        continue;
      case '[':
      case '{':
        if (++depth > deepest) {
          deepest = depth;
          if (deepest > stop_after) return deepest;
        }
        break;
      case ']':
      case '}':
        if (depth > 0) --depth;
        break;
      default:
        break;
    }
    ++i;
  }
  return deepest;
}

std::optional<Json::Value> ReadJson(std::string_view text, JsonReadError* error,
                                    std::size_t max_bytes) {
  JsonReadError failure = JsonReadError::kNone;
  std::optional<Json::Value> value;
  if (text.size() > max_bytes) {
    failure = JsonReadError::kTooLarge;
  } else if (JsonNestingDepth(text) > kJsonMaxDepth) {
    failure = JsonReadError::kTooDeep;
  } else {
    try {
      const std::unique_ptr<Json::CharReader> reader(BoundedReaderSettings().newCharReader());
      Json::Value root;
      if (reader->parse(text.data(), text.data() + text.size(), &root, nullptr)) {
        value = std::move(root);
      } else {
        failure = JsonReadError::kMalformed;
      }
    } catch (const std::exception&) {
      // The library's own stack limit, or no memory for the value: either way not read.
      failure = JsonReadError::kMalformed;
    }
  }
  if (error) *error = failure;
  return value;
}

}  // namespace nbase
