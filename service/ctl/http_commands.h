// The operator's commands on the HTTPS API: hold the answers of one path back for a while.
#pragma once

#include "service/answer_delays.h"
#include "service/ctl/command_table.h"

namespace talvo::service {

void RegisterHttpCommands(CommandTable& table, AnswerDelays& delays);

}  // namespace talvo::service
