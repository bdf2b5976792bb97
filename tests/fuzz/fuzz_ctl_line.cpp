// The operator's socket on both sides: the service's reading of a request line (a JSON array of
// texts) into a command of its table, with the commands' argument readers (whole numbers in
// their bounds, a message as JSON); and `talvo-service ctl` reading the service's answer line.
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/fuzz_target.h"
#include "service/ctl/command_table.h"
#include "service/ctl/ctl_request.h"
#include "service/json_params.h"

namespace {

const talvo::service::CommandTable& Table() {
  using talvo::service::CommandResult;
  using talvo::service::NumberArg;
  static const talvo::service::CommandTable* table = [] {
    auto* t = new talvo::service::CommandTable();
    t->Add("count", "ACCOUNT CODE [COUNT]", 2, 3, "numbers in bounds",
           [](const std::vector<std::string>& args) {
             if (!NumberArg(args[1], 100, 999)) return CommandResult::Fail("bad code");
             if (args.size() > 2 && !NumberArg(args[2], 1, 1000)) return CommandResult::Fail("bad count");
             return CommandResult{};
           });
    t->Add("send", "FROM MSG", 2, 2, "a message as JSON",
           [](const std::vector<std::string>& args) {
             const std::optional<Json::Value> msg = talvo::service::ParseJson(args[1]);
             if (!msg || !msg->isObject()) return CommandResult::Fail("no JSON object");
             return CommandResult{true, talvo::service::TextParam(*msg, "body")};
           });
    return t;
  }();
  return *table;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string line(talvo_fuzz::Text(data, size));
  Table().RunLine(line);
  const talvo::service::ctl::Answer answer = talvo::service::ctl::ReadAnswer(line);
  talvo::service::ctl::PrintedLine(answer);
  talvo::service::ctl::ExitCode(answer);
  return 0;
}
