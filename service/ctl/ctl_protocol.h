// The operator's socket: "ctl.sock" in the data folder, one request per connection. The request
// is one line, a JSON array of texts (the command's name, then its arguments); the answer one
// line, {"ok": bool, "output": text}.
#pragma once

#include <cstddef>

namespace talvo::service::ctl {

inline constexpr char kSocketName[] = "ctl.sock";
inline constexpr char kKeyOk[] = "ok";
inline constexpr char kKeyOutput[] = "output";
inline constexpr std::size_t kMaxLineBytes = 1024 * 1024;

}  // namespace talvo::service::ctl
