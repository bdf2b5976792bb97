#include "service/ctl/ctl_client.h"

#include <iostream>

#include "service/ctl/ctl_request.h"

namespace talvo::service {

int RunCtl(const std::vector<std::string>& args) {
  if (args.size() < 3 || args[0] != "--data-dir" || args[1].empty()) {
    std::cerr << "talvo-service ctl: " << kCtlUsage << std::endl;
    return 2;
  }
  const ctl::Answer answer = ctl::Ask(args[1], {args.begin() + 2, args.end()});
  switch (answer.status) {
    case ctl::Answer::Status::kDone:
      std::cout << answer.text << std::endl;
      return 0;
    case ctl::Answer::Status::kRefused:
      std::cerr << answer.text << std::endl;
      return 1;
    case ctl::Answer::Status::kUnreached:
      break;
  }
  std::cerr << "talvo-service ctl: " << answer.text << std::endl;
  return 2;
}

}  // namespace talvo::service
