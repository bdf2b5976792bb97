/*
 * Builds JSON by appending to one string, with a stack of flags, one per open object or array,
 * deciding where commas go. Each value and key passes through BeforeValue first, and Take hands
 * over the result. Calls must nest properly and put a Key before each object member, as nothing
 * here checks it.
 */
#include "service/json_text.h"

#include <utility>

namespace talvo::service {

// For a"b the quote at index 1 flushes the run "a", the escape follows, and the run restarts at
// index 2, so the final append adds "b".
void AppendJsonString(std::string& out, std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  out.push_back('"');
  std::size_t plain = 0;  // the run of characters that go as they are, appended at once
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    // The cast keeps UTF-8 bytes from 0x80 up from looking negative and being taken for control
    // characters.
    if (c != '"' && c != '\\' && static_cast<unsigned char>(c) >= 0x20) continue;
    out.append(text.data() + plain, i - plain);
    plain = i + 1;
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        out += "\\u00";
        out.push_back(kHex[(c >> 4) & 0xf]);
        out.push_back(kHex[c & 0xf]);
    }
  }
  out.append(text.data() + plain, text.size() - plain);
  out.push_back('"');
}

// In {"a":1,"b":2} the first key only clears the flag, each value after a key skips the comma, and
// the second key writes one. At the top level the stack is empty and no comma is written.
void JsonText::BeforeValue() {
  if (after_key_) {
    after_key_ = false;
    return;
  }
  if (!first_.empty()) {
    if (!first_.back()) out_.push_back(',');
    first_.back() = false;
  }
}

JsonText& JsonText::BeginObject() {
  BeforeValue();
  out_.push_back('{');
  first_.push_back(true);
  return *this;
}

// Needs an open object, since popping an empty stack is undefined. The parent's flag was already
// cleared by BeginObject.
JsonText& JsonText::EndObject() {
  out_.push_back('}');
  first_.pop_back();
  return *this;
}

JsonText& JsonText::BeginArray() {
  BeforeValue();
  out_.push_back('[');
  first_.push_back(true);
  return *this;
}

JsonText& JsonText::EndArray() {
  out_.push_back(']');
  first_.pop_back();
  return *this;
}

JsonText& JsonText::Key(std::string_view key) {
  BeforeValue();
  AppendJsonString(out_, key);
  out_.push_back(':');
  after_key_ = true;
  return *this;
}

JsonText& JsonText::String(std::string_view text) {
  BeforeValue();
  AppendJsonString(out_, text);
  return *this;
}

JsonText& JsonText::Int(std::int64_t value) {
  BeforeValue();
  out_ += std::to_string(value);
  return *this;
}

JsonText& JsonText::Bool(bool value) {
  BeforeValue();
  out_ += value ? "true" : "false";
  return *this;
}

void JsonText::Reserve(std::size_t bytes) { out_.reserve(bytes); }

// Goes in unescaped and counts as one value for the commas, so it must be exactly one complete
// JSON value.
JsonText& JsonText::Raw(std::string_view json) {
  BeforeValue();
  out_ += json;
  return *this;
}

// Levels still open are dropped, not closed, so end them all first. The exchange leaves a
// definitely empty string for the next text.
std::string JsonText::Take() {
  first_.clear();
  after_key_ = false;
  return std::exchange(out_, {});
}

}  // namespace talvo::service
