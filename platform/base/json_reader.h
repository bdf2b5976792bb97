// The one way to read JSON that comes from outside the process: frames, replies, messages,
// settings files, anything a peer, the service or a user could have written. Bounded in size
// and in nesting, and never throws: the JSON library recurses once per bracket and throws past
// its own stack limit, so a single line of 1,001 brackets would otherwise end the process.
#pragma once

#include <json/value.h>

#include <cstddef>
#include <optional>
#include <string_view>

namespace nbase {

// Deeper than this is refused before the library sees it; no message of ours nests past 6.
inline constexpr int kJsonMaxDepth = 64;
// The default size bound: larger than any reply, file or frame we read.
inline constexpr std::size_t kJsonMaxBytes = 8 * 1024 * 1024;

enum class JsonReadError {
  kNone,
  kTooLarge,   // more bytes than the caller's bound
  kTooDeep,    // arrays and objects nested past kJsonMaxDepth
  kMalformed,  // not JSON (empty text included)
};

// A short English text for logs and error answers.
const char* JsonReadErrorText(JsonReadError error);

// The value the text holds, or nullopt with the reason in *error (when given). Comments are
// allowed and ignored and trailing text after the value is ignored, as the library does by
// default; a byte order mark is skipped.
std::optional<Json::Value> ReadJson(std::string_view text, JsonReadError* error = nullptr,
                                    std::size_t max_bytes = kJsonMaxBytes);

// The deepest nesting of arrays and objects in the text, counting brackets outside strings
// and comments; it stops counting once past `stop_after`. Exposed for tests.
int JsonNestingDepth(std::string_view text, int stop_after = kJsonMaxDepth);

}  // namespace nbase
