// The bounded JSON reader: any bytes are read or refused, never a crash; what it reads it can
// write and read again, and writing that gives the same text (the first writing may differ
// from the input: the library writes bytes that are not UTF-8 as U+FFFD, and keys so mended
// may sort anew, so such text is settled by the second writing), and it reads nothing nested
// past its bound.
#include <json/json.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "fuzz/fuzz_target.h"
#include "platform/base/json_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = talvo_fuzz::Text(data, size);
  nbase::JsonReadError error = nbase::JsonReadError::kNone;
  const std::optional<Json::Value> value = nbase::ReadJson(text, &error);
  if (value.has_value() != (error == nbase::JsonReadError::kNone)) std::abort();
  // A small bound, so that inputs on both sides of it are tried.
  if (nbase::ReadJson(text, nullptr, 512) && size > 512) std::abort();
  if (!value) return 0;
  Json::StreamWriterBuilder writer;
  writer["indentation"] = "";
  const std::string written = Json::writeString(writer, *value);
  if (nbase::JsonNestingDepth(written) > nbase::kJsonMaxDepth) std::abort();
  const std::optional<Json::Value> again = nbase::ReadJson(written);
  if (!again) std::abort();
  const std::string rewritten = Json::writeString(writer, *again);
  if (rewritten != written) {
    // Only text that is not ASCII can change: the first writing mends what is not UTF-8, and
    // the mended keys may sort in another order. From the second writing on it stays.
    if (std::none_of(text.begin(), text.end(), [](char c) { return c & 0x80; })) std::abort();
    const std::optional<Json::Value> third = nbase::ReadJson(rewritten);
    if (!third || Json::writeString(writer, *third) != rewritten) std::abort();
  }
  return 0;
}
