/*
 * Trims the application log, then queues itself again to run after the interval.
 */
#include "app/log/log.h"
#include "app/threads.h"

void TrimAppLogTask() {
  LogFile::GetInstance()->Trim();
  PostDelayedTask(kThreadGlobalMisc, TrimAppLogTask, kAppLogTrimIntervalUs);
}
