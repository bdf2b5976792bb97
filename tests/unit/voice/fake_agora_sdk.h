// A recording stand-in of the Agora engine, handed out by a stand-in of the program's loader
// that the Agora engine's tests link in place of the real one. Every call on an engine or its
// parameter interface is written down as one line ("setClientRole 1").
#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "platform/agora/agora_rtc_engine.h"

class FakeAgoraSdk {
 public:
  static FakeAgoraSdk& Get();

  // Back to the default results, calls forgotten.
  void Reset();
  void ClearCalls();
  void Record(std::string call);
  std::vector<std::string> Calls() const;
  std::vector<std::string> CallsOf(const std::string& prefix) const;
  int Count(const std::string& prefix) const { return static_cast<int>(CallsOf(prefix).size()); }

  // Engines made so far, and the ones not released.
  std::atomic<int> engines_made{0};
  std::atomic<int> engines_alive{0};
  // The handler the last initialize bound.
  std::atomic<agora::rtc::IRtcEngineEventHandler*> handler{nullptr};

  // Results.
  bool factory_missing = false;
  bool has_parameters = true;
  int set_parameters_result = 0;
  int set_int_result = 0;
  int convert_path_result = 0;
  int join_result = 0;
  // The device manager (interface 1): served when true; its playback devices (id, name) and
  // the playback device in use.
  bool has_device_manager = false;
  std::vector<std::pair<std::string, std::string>> playback_devices;
  std::string playback_device;

 private:
  mutable std::mutex lock_;
  std::vector<std::string> calls_;
};
