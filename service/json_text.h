// JSON text written straight into one string, for the replies too large to build as a tree of
// values first (room list pages): no value is allocated, copied or sorted on the way. Keys are
// written in the order given; texts are escaped as JSON asks and UTF-8 is kept as it is.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace talvo::service {

class JsonText {
 public:
  JsonText& BeginObject();
  JsonText& EndObject();
  JsonText& BeginArray();
  JsonText& EndArray();
  // The key of the object's next member.
  JsonText& Key(std::string_view key);
  JsonText& String(std::string_view text);
  JsonText& Int(std::int64_t value);
  JsonText& Bool(bool value);
  // A value already written as JSON text.
  JsonText& Raw(std::string_view json);

  // Room for this many bytes in all, so that a large text is not copied as it grows.
  void Reserve(std::size_t bytes);
  // Bytes written so far.
  std::size_t size() const { return out_.size(); }

  // The text so far; the writer is empty again.
  std::string Take();

 private:
  // A comma before every value of an array and every key of an object but the first.
  void BeforeValue();

  std::string out_;
  std::vector<bool> first_;  // per open object or array: nothing written in it yet
  bool after_key_ = false;
};

// `text` as a JSON string, quotes included, appended to `out`.
void AppendJsonString(std::string& out, std::string_view text);

}  // namespace talvo::service
