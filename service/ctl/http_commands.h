// The operator's commands on the HTTPS API: hold the answers of one path back for a while, or
// fail its next ones.
#pragma once

#include "service/answer_delays.h"
#include "service/answer_faults.h"
#include "service/ctl/command_table.h"

namespace talvo::service {

void RegisterHttpCommands(CommandTable& table, AnswerDelays& delays, AnswerFaults& faults);

}  // namespace talvo::service
