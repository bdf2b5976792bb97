// The templates the service offers a user for his new room (the "result" of the template
// reply), and the create window's choice among them, without the window.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include <json/value.h>

struct RoomTagInfo {
  RoomTagInfo() = default;
  explicit RoomTagInfo(const Json::Value& object);
  std::string tagName;
  std::string templet;
  std::string color;
};

struct RoomTemplateInfo {
  RoomTemplateInfo() = default;
  explicit RoomTemplateInfo(const Json::Value& object);
  std::string templetName;
  std::string templet;
  std::string color;
  std::string isActive;
};

struct RoomTemplateConfig {
  RoomTemplateConfig() = default;
  explicit RoomTemplateConfig(const Json::Value& result);
  std::vector<std::string> titles;
  std::vector<RoomTagInfo> tags;
  std::vector<RoomTemplateInfo> templates;
};

// The create window's options: the offered templates that have a name, in the service's order,
// then the voice-actor template (only when anything was offered). Each option keeps its own
// template, so two offers of one name stay two choices.
class RoomTemplateChoice {
 public:
  struct Option {
    RoomTemplateInfo info;
    bool enabled = false;
    bool preselected = false;
  };

  explicit RoomTemplateChoice(const RoomTemplateConfig& config);

  const std::vector<Option>& options() const { return options_; }
  // How many offers had no name and were left out.
  int skipped() const { return skipped_; }
  // The template chosen so far (preselected or picked), if any.
  const std::optional<RoomTemplateInfo>& chosen() const { return chosen_; }
  // Picks the option at `index`; false (nothing changes) for a disabled or unknown one.
  bool Pick(size_t index);
  // The number the create request sends: the chosen template's, 0 when it is not a number.
  int ChosenNumber() const;

 private:
  std::vector<Option> options_;
  std::optional<RoomTemplateInfo> chosen_;
  int skipped_ = 0;
};
