/*
 * Checks the command line, sends the command and prints the answer; a wrong command line is
 * treated as an unreached service, so it shows the usage on stderr and returns 2.
 */
#include "service/ctl/ctl_client.h"

#include <iostream>

#include "service/ctl/ctl_request.h"

namespace talvo::service {

int RunCtl(const std::vector<std::string>& args) {
  const ctl::Answer answer = args.size() < 3 || args[0] != "--data-dir" || args[1].empty()
                                 ? ctl::Answer{ctl::Answer::Status::kUnreached, kCtlUsage}
                                 : ctl::Ask(args[1], {args.begin() + 2, args.end()});
  (answer.status == ctl::Answer::Status::kDone ? std::cout : std::cerr)
      << ctl::PrintedLine(answer) << std::endl;
  return ctl::ExitCode(answer);
}

}  // namespace talvo::service
