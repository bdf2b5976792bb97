// A worker thread registered under a program thread id, standing in for the UI or misc thread.
#pragma once

#include <string>

#include "platform/base/framework_thread.h"

class RegisteredTestThread : public nbase::FrameworkThread {
 public:
  explicit RegisteredTestThread(int id) : nbase::FrameworkThread("Test" + std::to_string(id)), id_(id) {}
  ~RegisteredTestThread() override { Stop(); }

 protected:
  void Init() override { nbase::ThreadManager::RegisterThread(id_); }
  void Cleanup() override { nbase::ThreadManager::UnregisterThread(); }

 private:
  const int id_;
};
