#include "service/ctl/http_commands.h"

#include <chrono>

namespace talvo::service {

namespace {

constexpr int kMaxDelayMs = 600000;

}  // namespace

void RegisterHttpCommands(CommandTable& table, AnswerDelays& delays) {
  table.Add("delay-path", "PATH MS", 2, 2,
            "answer every request of PATH (as /v1/ruzerazo/tab/list) MS milliseconds late; 0 ends it",
            [&delays](const std::vector<std::string>& args) {
              const auto ms = NumberArg(args[1], 0, kMaxDelayMs);
              if (args[0].empty() || args[0][0] != '/') {
                return CommandResult::Fail("PATH begins with /");
              }
              if (!ms) return CommandResult::Fail("MS is a number of milliseconds up to 600000");
              delays.Set(args[0], std::chrono::milliseconds(*ms));
              return CommandResult{true, "ok"};
            });
}

}  // namespace talvo::service
