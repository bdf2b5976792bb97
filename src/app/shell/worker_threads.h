// The two worker threads MainThread owns: "Global Misc Thread" (time-outs, log trimming, the
// gift-player pump) and "Database Thread" (reads the remembered logins at start). Each
// registers under its ThreadId when its loop starts and leaves when it ends.
#pragma once

#include <string>

#include "app/threads.h"
#include "platform/base/callback.h"
#include "platform/base/framework_thread.h"

class DBThread : public nbase::FrameworkThread, public nbase::SupportWeakCallback {
 public:
  DBThread();

 protected:
  DBThread(ThreadId id, const char* name, const wchar_t* cleanup_log);
  // Registers the calling thread under the object's ThreadId.
  void Init() override;
  // Unregisters it and logs the thread's cleanup line.
  void Cleanup() override;

 private:
  const ThreadId thread_id_;
  const wchar_t* const cleanup_log_;
};

class MiscThread : public DBThread {
 public:
  MiscThread();
};
