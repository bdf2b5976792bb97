/*
 * Lets the operator slow down or break the answers of one request path, by storing a delay or a
 * failure count under that path in the two objects passed in by reference.
 */
#include "service/ctl/http_commands.h"

#include <chrono>

namespace talvo::service {

namespace {

// Ten minutes. The limits are also written out in the failure texts below, which must change with
// them.
constexpr int kMaxDelayMs = 600000;
constexpr int kMaxFailures = 1000;

// Only the leading slash is tested, so a mistyped path is accepted as well.
bool IsPath(const std::string& text) { return !text.empty() && text[0] == '/'; }

}  // namespace

void RegisterHttpCommands(CommandTable& table, AnswerDelays& delays, AnswerFaults& faults) {
  table.Add("delay-path", "PATH MS", 2, 2,
            "answer every request of PATH (as /v1/ruzerazo/tab/list) MS milliseconds late; 0 ends it",
            [&delays](const std::vector<std::string>& args) {
              const auto ms = NumberArg(args[1], 0, kMaxDelayMs);
              if (!IsPath(args[0])) return CommandResult::Fail("PATH begins with /");
              if (!ms) return CommandResult::Fail("MS is a number of milliseconds up to 600000");
              delays.Set(args[0], std::chrono::milliseconds(*ms));
              return CommandResult{true, "ok"};
            });
  table.Add("fail-path", "PATH [COUNT]", 1, 2,
            "fail the next request of PATH (COUNT of them, 1 by default; 0 ends it): HTTP 500 "
            "with the internal-error code, the request not carried out",
            [&faults](const std::vector<std::string>& args) {
              if (!IsPath(args[0])) return CommandResult::Fail("PATH begins with /");
              // The default 1 becomes an optional like the parsed number, so one test covers both
              // and 0 still passes.
              const auto count = args.size() > 1 ? NumberArg(args[1], 0, kMaxFailures) : 1;
              if (!count) return CommandResult::Fail("COUNT is a number up to 1000");
              faults.Set(args[0], *count);
              return CommandResult{true, "ok"};
            });
}

}  // namespace talvo::service
