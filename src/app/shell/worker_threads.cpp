/*
 * Both worker threads run through one pair of hooks, with the id, name and cleanup line fixed at
 * construction.
 */
#include "app/shell/worker_threads.h"

#include "app/app_constants.h"
#include "app/crash/crash_filter.h"
#include "app/log/log.h"

DBThread::DBThread() : DBThread(kThreadDatabase, app_names::kDbThreadName, app_names::kLogDbCleanup) {}

DBThread::DBThread(ThreadId id, const char* name, const wchar_t* cleanup_log)
    : nbase::FrameworkThread(name), thread_id_(id), cleanup_log_(cleanup_log) {}

void DBThread::Init() {
  crash::InstallThreadSignalStack();
  nbase::ThreadManager::RegisterThread(thread_id_);
}

void DBThread::Cleanup() {
  nbase::ThreadManager::UnregisterThread();
  QLOG_APP(cleanup_log_);
  // Comes last, so the unregistering and the log line still run with the signal stack in place.
  crash::RemoveThreadSignalStack();
}

MiscThread::MiscThread()
    : DBThread(kThreadGlobalMisc, app_names::kMiscThreadName, app_names::kLogMiscCleanup) {}
