/*
 * Walks the argument list once, matching each option name and taking the argument after it as its
 * value, into a ServiceOptions that starts from its defaults. The first unusable argument ends the
 * walk with a message in *error and an empty result. Options may come in any order, and a repeated
 * one overwrites the earlier value. Only the data folder is mandatory, so it is checked after the
 * walk.
 */
#include "service/options.h"

#include <charconv>
#include <string>

namespace talvo::service {

std::optional<ServiceOptions> ParseOptions(const std::vector<std::string>& args,
                                           std::string* error) {
  ServiceOptions options;
  for (std::size_t i = 0; i < args.size(); ++i) {
    // Refers to the element itself, so it still names the option after value() has moved i on.
    const std::string& arg = args[i];
    // Steps i onto the value, so the loop's own ++i then passes it; nullptr when the option is the
    // last argument.
    auto value = [&]() -> const std::string* {
      if (i + 1 >= args.size()) return nullptr;
      return &args[++i];
    };
    if (arg == "--data-dir") {
      const std::string* v = value();
      // The comma expression stores the message first, then yields nullopt as the result; error
      // must not be null.
      if (!v || v->empty()) return *error = "--data-dir needs a folder", std::nullopt;
      options.data_dir = *v;
    } else if (arg == "--port") {
      const std::string* v = value();
      // Wider than the stored port, so that 70000 is refused by the range check and not narrowed
      // to 4464.
      unsigned port = 0;
      if (!v || std::from_chars(v->data(), v->data() + v->size(), port).ec != std::errc() ||
          port > 65535) {
        return *error = "--port needs a number from 0 to 65535", std::nullopt;
      }
      options.port = static_cast<std::uint16_t>(port);
    } else if (arg == "--host") {
      const std::string* v = value();
      if (!v || v->empty()) return *error = "--host needs an address", std::nullopt;
      options.host = *v;
    } else if (arg == "--bench-rooms" || arg == "--bench-history" || arg == "--bench-sessions" ||
               arg == "--bench-gifts") {
      const int max = arg == "--bench-rooms"      ? kMaxBenchRooms
                      : arg == "--bench-history"  ? kMaxBenchHistory
                      : arg == "--bench-sessions" ? kMaxBenchSessions
                                                  : kMaxBenchGifts;
      const std::string* v = value();
      int count = 0;
      // A missing value is turned into a parse error, so the test below stops at ec before it
      // would dereference v.
      const auto parsed = v ? std::from_chars(v->data(), v->data() + v->size(), count)
                            : std::from_chars_result{nullptr, std::errc::invalid_argument};
      // The end pointer must reach the end of the text: "10x" parses as 10 but stops at the x and
      // is refused.
      if (parsed.ec != std::errc() || parsed.ptr != v->data() + v->size() || count < 0 ||
          count > max) {
        return *error = arg + " needs a number from 0 to " + std::to_string(max), std::nullopt;
      }
      (arg == "--bench-rooms"      ? options.bench_rooms
       : arg == "--bench-history"  ? options.bench_history
       : arg == "--bench-sessions" ? options.bench_sessions
                                   : options.bench_gifts) = count;
    } else {
      return *error = "unknown argument " + arg, std::nullopt;
    }
  }
  if (options.data_dir.empty()) return *error = "--data-dir is required", std::nullopt;
  return options;
}

}  // namespace talvo::service
