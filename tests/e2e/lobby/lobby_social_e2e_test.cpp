// The lobby's follow and fans lists through the real program against a real talvo-service: the
// demo user's 60 follows under their pinyin groups, 20 more rows each time the tree is scrolled
// to its end, his 23 fans a page of 10 at a time, a failed page asked for again, and the people
// the add-follows window finds.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "e2e/lobby/lobby_e2e_support.h"

namespace lobby_e2e {
namespace {

// Drives the follow tree, the fans list and the add-follows window as a user would, and checks the
// rows on show. Scrolling and clicking do not wait for an answer, so a test waits for an exact row
// count before it scrolls or loads again. The fans test also makes the service fail one page and
// compares the number of requests with the pages it asked for.
constexpr char kFansPath[] = "/v1/user/fans/list";

class LobbySocialE2eTest : public LobbyE2eTest {
 protected:
  void TearDown() override {
    // Runs even when an ASSERT ended the test early, so a failure set up but not yet used does not
    // stay behind.
    service_->Ctl({"fail-path", kFansPath, "0"});
    LobbyE2eTest::TearDown();
  }

  // The texts of the shown controls of that name (the rows of the list on show).
  std::vector<std::string> Shown(const std::string& name) {
    std::vector<std::string> texts;
    for (const auto& c : Controls(name)) {
      // Rows that exist but are hidden are left out; ShownRows prints both counts when it fails.
      if (c.visible) texts.push_back(c.text);
    }
    return texts;
  }
  // Scrolls the fans list to its end, where the load-more row is, and clicks that row.
  ::testing::AssertionResult LoadMore() {
    auto wheeled = driver().Wheel({kLobby, "fans_list"}, 40);
    if (!wheeled) return wheeled;
    return Click("loadMore");
  }
  ::testing::AssertionResult ShownRows(size_t count) {
    size_t last = 0;
    // The count must match exactly: 40 rows never pass for 20. The last count seen is kept for the
    // failure message.
    if (talvo_test::WaitUntil([&] { return (last = Shown("nickName").size()) == count; },
                              talvo_test::TalvoDriver::kDefaultWait)) {
      return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << last << " rows shown, not " << count << " ("
                                         << Controls("nickName").size() << " rows in all)";
  }
};

TEST_F(LobbySocialE2eTest, TheFollowTreeShowsTwentyRowsUnderTheirGroupsAndTwentyMoreAtItsEnd) {
  LogInToLobby();
  ASSERT_TRUE(Click("im_option"));
  ASSERT_TRUE(Click("btn_follow_list"));
  ASSERT_TRUE(ShownRows(20));
  const std::vector<std::string> first = Shown("nickName");
  // The order ignores case: by bytes "Andy" would come before "amy". Taking five is within range,
  // as 20 rows were just awaited.
  EXPECT_EQ(std::vector<std::string>(first.begin(), first.begin() + 5),
            (std::vector<std::string>{"Alice", "amy", "Andy", "Ben", "bob"}));
  EXPECT_EQ(first.back(), "Jack") << "A to J fill the first batch";
  EXPECT_TRUE(Shows("A", true));
  EXPECT_TRUE(Shows("C", true));
  EXPECT_TRUE(Shows("Z", false)) << "a title shows with its first row";

  // One batch a scroll, 20 to 40 to 60; each is awaited before the tree is scrolled again.
  ASSERT_TRUE(driver().Wheel({kLobby, "follow_list"}, 60));
  ASSERT_TRUE(ShownRows(40));
  ASSERT_TRUE(driver().Wheel({kLobby, "follow_list"}, 60));
  ASSERT_TRUE(ShownRows(60));
  EXPECT_TRUE(Shows("Z", true));
  EXPECT_TRUE(Shows("#", true));
  const std::vector<std::string> all = Shown("nickName");
  // Its first letter is a full-width A, not the ASCII one of "Alice" in the first batch, so it
  // falls under #.
  EXPECT_EQ(all.back(), "Ａlice") << "the last row of the last group, #";
  // Leaves the end and comes back to it: with all 60 follows listed, no row may be added twice.
  ASSERT_TRUE(driver().Wheel({kLobby, "follow_list"}, -3));
  ASSERT_TRUE(driver().Wheel({kLobby, "follow_list"}, 10));
  EXPECT_EQ(Shown("nickName").size(), 60u);
}

TEST_F(LobbySocialE2eTest, TheAddFollowsWindowListsThePeopleTheServiceFinds) {
  LogInToLobby();
  ASSERT_TRUE(Click("im_option"));
  ASSERT_TRUE(Click("btn_follow_list"));
  ASSERT_TRUE(ShownRows(20));
  ASSERT_TRUE(Click("add_follows"));
  ASSERT_TRUE(driver().WaitForWindow("AddFollowsForm"));
  const auto found = [&] {
    std::vector<std::string> names;
    for (const auto& c : driver().Controls({"AddFollowsForm", "nickName"})) names.push_back(c.text);
    return names;
  };
  ASSERT_TRUE(driver().Type({"AddFollowsForm", "edit_search"}, "ALICE"));
  ASSERT_TRUE(driver().Click({"AddFollowsForm", "confirm"}));
  std::vector<std::string> last;
  // The whole list is compared, so "ALICE" must find "Alice" whatever the case, and nobody else.
  EXPECT_TRUE(talvo_test::WaitUntil([&] { return (last = found()) == std::vector<std::string>{"Alice"}; }))
      << last.size() << " rows";
  // Five Backspaces from the end clear the five letters, and Return searches without the button.
  // The row found before makes the wait for an empty list meaningful.
  ASSERT_TRUE(driver().PressKeys({"AddFollowsForm", "edit_search"}, {"End", "Backspace", "Backspace", "Backspace", "Backspace", "Backspace", "Return"}));
  EXPECT_TRUE(talvo_test::WaitUntil([&] { return (last = found()).empty(); }))
      << "an empty search finds nobody; " << last.size() << " rows";
  ASSERT_TRUE(driver().CloseWindow("AddFollowsForm"));
}

TEST_F(LobbySocialE2eTest, TheFansComeTenAPageAndAFailedPageIsAskedForAgain) {
  LogInToLobby();
  ASSERT_TRUE(Click("im_option"));
  ASSERT_TRUE(Click("btn_fans_list"));
  ASSERT_TRUE(ShownRows(10));
  ASSERT_TRUE(Shows("loadMore", true));
  // Taken once the first page is shown, so that page's request is not in the later counts.
  const int asked = Requests(kFansPath);
  ASSERT_TRUE(LoadMore());
  ASSERT_TRUE(ShownRows(20));
  ASSERT_TRUE(RequestsReach(kFansPath, asked + 1));

  // Without a count it fails a single request: the retry below succeeds with no reset.
  ASSERT_EQ(service_->Ctl({"fail-path", kFansPath}), 0);
  ASSERT_TRUE(LoadMore());
  ASSERT_TRUE(driver().WaitForToast("服务器内部错误"));
  ASSERT_TRUE(Shows("load", true)) << "the load-more row is ready again";
  EXPECT_EQ(Shown("nickName").size(), 20u);
  ASSERT_TRUE(LoadMore());
  // The last page brings only 3 fans, yet the load-more row stays; it takes an empty page to
  // remove it.
  ASSERT_TRUE(ShownRows(23));
  ASSERT_TRUE(Shows("loadMore", true));
  ASSERT_TRUE(LoadMore());
  EXPECT_TRUE(talvo_test::WaitUntil([&] { return Controls("loadMore").empty(); }))
      << "an empty page ends the list";
  EXPECT_EQ(Shown("nickName").size(), 23u);
  // Four requests after the first page: the second page, the failed one, its retry and the empty
  // one.
  EXPECT_EQ(Requests(kFansPath), asked + 4);
}

}  // namespace
}  // namespace lobby_e2e
