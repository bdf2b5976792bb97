// The operator's command table: dispatch by name, argument counts, usage and failures.
#include <gtest/gtest.h>

#include <stdexcept>

#include "service/ctl/command_table.h"

namespace talvo::service {
namespace {

// Each test gets a new table with two commands: echo, which records its arguments and succeeds,
// and boom, which throws.
class CommandTableTest : public testing::Test {
 protected:
  CommandTableTest() {
    // The 1 and 2 are the fewest and most arguments, the name not counted: echo with none or with
    // three is refused.
    table_.Add("echo", "TEXT [MORE]", 1, 2, "prints its arguments",
               [this](const std::vector<std::string>& args) {
                 calls_.push_back(args);
                 std::string out;
                 for (const auto& arg : args) out += arg + ";";
                 return CommandResult{true, out};
               });
    // The table has to turn this exception into a failed result that carries its text, as the boom
    // case below expects.
    table_.Add("boom", "", 0, 0, "fails", [](const std::vector<std::string>&) -> CommandResult {
      throw std::runtime_error("broken");
    });
  }

  CommandTable table_;
  // The arguments of each echo call, in order of the calls; boom leaves no trace here.
  std::vector<std::vector<std::string>> calls_;
};

TEST_F(CommandTableTest, RunsTheNamedCommandWithItsArguments) {
  const CommandResult result = table_.Run({"echo", "a", "b"});
  EXPECT_TRUE(result.ok);
  EXPECT_EQ(result.output, "a;b;");
  ASSERT_EQ(calls_.size(), 1u);
  // The command's own name is not passed on as an argument.
  EXPECT_EQ(calls_[0], (std::vector<std::string>{"a", "b"}));
}

TEST_F(CommandTableTest, RefusesWhatItCannotRunWithoutCallingAnything) {
  struct Case {
    std::vector<std::string> words;
    const char* says;
  };
  const Case cases[] = {
      {{"echo"}, "usage: echo TEXT [MORE]"},
      {{"echo", "a", "b", "c"}, "usage: echo TEXT [MORE]"},
      {{"nothing"}, "unknown command nothing"},
      {{"boom"}, "boom failed: broken"},
  };
  for (const Case& c : cases) {
    const CommandResult result = table_.Run(c.words);
    EXPECT_FALSE(result.ok) << c.says;
    // A search, not an equality check, so the output may hold more than the expected words.
    EXPECT_NE(result.output.find(c.says), std::string::npos) << result.output;
  }
  // Only echo records calls, so this proves that the two wrong argument counts were caught before
  // its handler ran.
  EXPECT_TRUE(calls_.empty());
}

TEST_F(CommandTableTest, HelpAndNothingListEveryCommand) {
  // An empty command line counts as a request for help, so it succeeds where an unknown name
  // fails.
  for (const std::vector<std::string>& words :
       {std::vector<std::string>{"help"}, std::vector<std::string>{}}) {
    const CommandResult result = table_.Run(words);
    EXPECT_TRUE(result.ok);
    EXPECT_NE(result.output.find("echo TEXT [MORE]"), std::string::npos) << result.output;
    EXPECT_NE(result.output.find("prints its arguments"), std::string::npos);
    EXPECT_NE(result.output.find("boom"), std::string::npos);
  }
}

}  // namespace
}  // namespace talvo::service
