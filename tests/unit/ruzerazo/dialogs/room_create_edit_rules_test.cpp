// The create window's template offer read by the reading rules (junk, missing keys, elements
// that are not objects) and its choice (closed templates, the voice-actor option last, each
// option its own template); the edit window's save rule.
#include <gtest/gtest.h>

#include <string>

#include "common/json/json_read.h"
#include "ruzerazo/dialogs/edit_room_rules.h"
#include "ruzerazo/dialogs/room_template_config.h"

namespace room_create_edit_rules_test {

// Checks how a template reply becomes a list of options with at most one chosen, and when an
// edited room may be saved. Config parses JSON text into a RoomTemplateConfig, RoomTemplateChoice
// turns that into options, and Shown flattens them into one string so that a whole list is
// compared in one check. Pick then changes the choice. The save rule uses none of this and takes
// only a name and a password.
RoomTemplateConfig Config(const std::string& text) {
  Json::Value result;
  EXPECT_TRUE(ParseJsonObject(text, result)) << text;
  return RoomTemplateConfig(result);
}

// "name:number:enabled:preselected" per option.
std::string Shown(const RoomTemplateChoice& choice) {
  // Each option ends with a space, the last one included, so the expected strings need it too. An
  // open, preselected option reads "派单:1:1:1 ".
  std::string shown;
  for (const auto& o : choice.options()) {
    shown += o.info.templetName + ":" + o.info.templet + ":" + (o.enabled ? "1" : "0") + ":" +
             (o.preselected ? "1" : "0") + " ";
  }
  return shown;
}

TEST(RoomTemplateConfigTest, ReadsEachListByTheReadingRulesWhateverItHolds) {
  const RoomTemplateConfig config = Config(
      R"({"title":["a",2],"tag":[{"tagName":"派单","templet":1,"color":"#f00"},"junk"],)"
      R"("templet":[{"templetName":"派单","templet":1,"isActive":1},{"templetName":"电台"},7,null]})");
  ASSERT_EQ(config.titles.size(), 2u);
  EXPECT_EQ(config.titles[1], "2");
  ASSERT_EQ(config.tags.size(), 2u);
  EXPECT_EQ(config.tags[0].templet, "1");
  EXPECT_EQ(config.tags[1].tagName, "");
  // The bare 7 and the null count as entries with empty fields. They are left out later, when the
  // options are made.
  ASSERT_EQ(config.templates.size(), 4u);
  EXPECT_EQ(config.templates[0].isActive, "1");
  EXPECT_EQ(config.templates[1].isActive, "");
  EXPECT_EQ(config.templates[2].templetName, "");

  for (const char* junk : {R"({"templet":"x"})", R"({"templet":5})", R"({})", R"({"title":{},"tag":3})"}) {
    const RoomTemplateConfig empty = Config(junk);
    EXPECT_TRUE(empty.templates.empty()) << junk;
    // Without any templates the voice-actor option is not added either, so the list is really
    // empty.
    EXPECT_TRUE(RoomTemplateChoice(empty).options().empty()) << junk;
  }
}

TEST(RoomTemplateChoiceTest, OptionsInTheServicesOrderThenTheVoiceActorClosedOnesDisabled) {
  struct Case {
    const char* reply;
    const char* shown;
    const char* chosen;  // "" for none
    int skipped;
  };
  // In the third row "yes" is not "1", so the first offer is shown closed. The offer without a
  // name and the string "x" are left out and give skipped = 2. The voice actor, template 5, is
  // then added at the end. The first offer is preselected only when it is open; a later open one
  // does not take its place.
  const Case cases[] = {
      {R"({"templet":[{"templetName":"派单","templet":"1","isActive":"1"},{"templetName":"相亲","templet":"2","isActive":"1"}]})",
       "派单:1:1:1 相亲:2:1:0 声优:5:1:0 ", "1", 0},
      // The first closed: nothing chosen until an open one is picked.
      {R"({"templet":[{"templetName":"派单","templet":"1","isActive":"0"},{"templetName":"交友","templet":"3","isActive":"1"}]})",
       "派单:1:0:0 交友:3:1:0 声优:5:1:0 ", "", 0},
      // Junk activity is closed; a nameless offer is no option.
      {R"({"templet":[{"templetName":"派单","templet":"1","isActive":"yes"},{"templet":"3","isActive":"1"},"x"]})",
       "派单:1:0:0 声优:5:1:0 ", "", 2},
      {R"({"templet":[]})", "", "", 0},
  };
  for (const auto& c : cases) {
    const RoomTemplateChoice choice(Config(c.reply));
    EXPECT_EQ(Shown(choice), c.shown) << c.reply;
    EXPECT_EQ(choice.chosen() ? choice.chosen()->templet : "", c.chosen) << c.reply;
    EXPECT_EQ(choice.skipped(), c.skipped) << c.reply;
  }
}

TEST(RoomTemplateChoiceTest, APickTakesThatOptionsOwnTemplateAndAClosedOneIsRefused) {
  // The options are: 0 closed, 1 and 2 with the same name, 3 with a template that is not a number,
  // and 4 the voice actor added after the offers.
  RoomTemplateChoice choice(Config(
      R"({"templet":[{"templetName":"派单","templet":"1","isActive":"0"},{"templetName":"房","templet":"3","isActive":"1"},)"
      R"({"templetName":"房","templet":"4","isActive":"1"},{"templetName":"怪","templet":"abc","isActive":"1"}]})"));
  EXPECT_FALSE(choice.chosen());
  EXPECT_FALSE(choice.Pick(0));
  EXPECT_FALSE(choice.Pick(99));
  // Neither refused pick, of a closed option or of an index past the end, leaves a choice behind.
  EXPECT_FALSE(choice.chosen());
  // Two options of one name: the second carries its own template, not the first's.
  ASSERT_TRUE(choice.Pick(2));
  EXPECT_EQ(choice.chosen()->templet, "4");
  EXPECT_EQ(choice.ChosenNumber(), 4);
  ASSERT_TRUE(choice.Pick(4));
  EXPECT_EQ(choice.chosen()->templetName, "声优");
  EXPECT_EQ(choice.ChosenNumber(), 5);
  ASSERT_TRUE(choice.Pick(3));
  // Option 3 is open, so the pick succeeds, but its template "abc" has no number and reads as 0.
  EXPECT_EQ(choice.ChosenNumber(), 0);
}

TEST(EditRoomRulesTest, SaveNeedsANameAndNoPasswordOrFourDigits) {
  struct Case {
    std::wstring name;
    std::wstring password;
    bool enabled;
  };
  const Case cases[] = {
      {L"房", L"", true},        {L"房", L"8642", true},    {L"房", L"864", false},
      {L"房", L"12a4", false},   {L"房", L"１２３４", false}, {L"房", L"12 4", false},
      {L"房", L"86421", false},  {L"", L"8642", false},     {L"  \u3000", L"", false},
      {L" 房 ", L"0000", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(EditEnsureEnabled(c.name, c.password), c.enabled) << c.password.size();
  }
}

}  // namespace room_create_edit_rules_test
