// MainThread: the UI thread. It runs on the process's first thread with the toolkit's UI
// loop, owns the two worker threads, starts and stops the toolkit and shows the first window.
#pragma once

#include <memory>
#include <string>

#include "app/shell/worker_threads.h"
#include "platform/base/callback.h"
#include "platform/base/framework_thread.h"
#include "ui/msgbox/msgbox.h"

class MainThread : public nbase::FrameworkThread, public nbase::SupportWeakCallback {
 public:
  MainThread();
  ~MainThread() override;

  // Starts "Global Misc Thread", then "Database Thread", each waited for until its loop runs.
  void StartWorkerThreads();
  // The box that names the dump of the crashed run and offers to open its folder; its
  // answer goes to OnCrashBoxResult.
  void ShowCrashReportBox(const std::wstring& dump_path);
  // The crash report box's answer: "打开" opens the dump folder; either way the login
  // window follows.
  void OnCrashBoxResult(MsgBoxRet ret);
  // The process's exit code once the loop has ended: 0, or app_names::kExitSkinsUnreadable.
  int exit_code() const { return exit_code_; }

 protected:
  void Init() override;
  void Cleanup() override;

 private:
  void ShowLoginWindow();
  // No window could be made from the skins: says what is missing and ends the loop.
  void EndForUnreadableSkins();

  int exit_code_ = 0;

  std::unique_ptr<MiscThread> misc_thread_;
  std::unique_ptr<DBThread> db_thread_;
};

// "程序崩溃了，崩溃日志(" + version + "):" + dump path.
std::wstring BuildCrashReportText(const std::wstring& dump_path);
