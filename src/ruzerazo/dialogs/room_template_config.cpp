/*
 * Reads the template reply into records and builds the create window's options from them. The two
 * field tables pair JSON names with text members for the record constructors. RoomTemplateChoice
 * filters the templates read, adds a fixed one and preselects at most one; Pick may later change
 * chosen_, which ChosenNumber converts for the request.
 */
#include "ruzerazo/dialogs/room_template_config.h"

#include "common/json/json_fields.h"
#include "common/json/json_read.h"
#include "ruzerazo/dialogs/dialog_names.h"

namespace {

constexpr JsonTextField<RoomTagInfo> kTagFields[] = {
    {"tagName", &RoomTagInfo::tagName},
    {"templet", &RoomTagInfo::templet},
    {"color", &RoomTagInfo::color},
};

constexpr JsonTextField<RoomTemplateInfo> kTemplateFields[] = {
    {"templetName", &RoomTemplateInfo::templetName},
    {"templet", &RoomTemplateInfo::templet},
    {"color", &RoomTemplateInfo::color},
    {"isActive", &RoomTemplateInfo::isActive},
};

bool IsActive(const RoomTemplateInfo& info) { return info.isActive == dialog_names::kTemplateActive; }

}  // namespace

RoomTagInfo::RoomTagInfo(const Json::Value& object) { ReadJsonTextFields(object, kTagFields, *this); }

RoomTemplateInfo::RoomTemplateInfo(const Json::Value& object) {
  ReadJsonTextFields(object, kTemplateFields, *this);
}

RoomTemplateConfig::RoomTemplateConfig(const Json::Value& result)
    : titles(JsonStringList(result, "title")),
      tags(ReadJsonRecordList<RoomTagInfo>(JsonMember(result, "tag"))),
      templates(ReadJsonRecordList<RoomTemplateInfo>(JsonMember(result, "templet"))) {}

RoomTemplateChoice::RoomTemplateChoice(const RoomTemplateConfig& config) {
  std::vector<RoomTemplateInfo> offered;
  for (const RoomTemplateInfo& info : config.templates) {
    // A nameless offer would be an empty option nobody can tell apart.
    if (info.templetName.empty()) {
      ++skipped_;
      continue;
    }
    offered.push_back(info);
  }
  // With no named offer there are no options and no choice, so ChosenNumber gives 0.
  if (offered.empty()) return;
  RoomTemplateInfo voice_actor;
  voice_actor.templetName = dialog_names::kVoiceActorName;
  voice_actor.templet = dialog_names::kVoiceActorTemplet;
  voice_actor.isActive = dialog_names::kTemplateActive;
  offered.push_back(voice_actor);
  // The first offer is the default: the first active option of its number starts selected (one,
  // as the options form one group).
  const std::string first = offered.front().templet;
  for (const RoomTemplateInfo& info : offered) {
    Option option{info, IsActive(info), false};
    // The number of the first offer decides, not its position: with offers "3" inactive, "3"
    // active, "5" active, the second is preselected. If no option numbered "3" were active, none
    // would be, even with "5" active.
    if (option.enabled && info.templet == first && !chosen_) {
      option.preselected = true;
      chosen_ = info;
    }
    options_.push_back(std::move(option));
  }
}

bool RoomTemplateChoice::Pick(size_t index) {
  // A refused pick keeps the earlier choice. The preselected marks in options_ stay as built
  // either way, so chosen_ alone tells the current choice.
  if (index >= options_.size() || !options_[index].enabled) return false;
  chosen_ = options_[index].info;
  return true;
}

int RoomTemplateChoice::ChosenNumber() const {
  return chosen_ ? StringToInt(chosen_->templet) : 0;
}
