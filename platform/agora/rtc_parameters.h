// The engine's parameter interface: typed values under the keys the engine honours, applied
// at once. Handed out by queryInterface and deleted by its release().
#pragma once

#include <json/json.h>

#include "platform/agora/agora_rtc_engine.h"

namespace agora_sdk {

class RtcEngine;

class RtcParameters final : public agora::rtc::IRtcEngineParameter {
 public:
  explicit RtcParameters(RtcEngine& engine) : engine_(engine) {}

  void release() override;
  int setBool(const char* key, bool value) override;
  int setInt(const char* key, int value) override;
  int setString(const char* key, const char* value) override;
  int setObject(const char* key, const char* value) override;
  int setParameters(const char* parameters) override;
  int convertPath(const char* filePath, char* out, std::size_t size) override;

  // Checks `value` for `key` without applying it: 0, or a negative error.
  static int Check(const std::string& key, const Json::Value& value);

 private:
  int Apply(const std::string& key, const Json::Value& value);

  RtcEngine& engine_;
};

}  // namespace agora_sdk
