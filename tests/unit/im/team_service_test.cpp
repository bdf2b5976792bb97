// nim_comp::TeamService over a stand-in for the SDK's team query, on a stand-in UI thread.
#include <gtest/gtest.h>

#include <filesystem>
#include <future>
#include <list>
#include <vector>

#include "app/threads.h"
#include "im/photo_service.h"
#include "im/team_service.h"
#include "scoped_temp_dir.h"
#include "ui_thread_fixture.h"

namespace {

nim::TeamInfo Team(const std::string& tid, const std::string& name, const std::string& icon) {
  nim::TeamInfo team;
  team.tid_ = tid;
  team.name_ = name;
  team.icon_ = icon;
  return team;
}

// Runs `task` on the UI thread and waits until it and what it posted meanwhile have run.
void OnUi(const std::function<void()>& task) {
  std::promise<void> ran;
  PostTask(kThreadUI, [&] { task(); });
  // The signal is posted from within a second task so that it queues behind whatever `task`
  // posted. If `task` posts X, the queue may be task, second, X; the second then adds the signal
  // after X, whereas a signal posted directly could run before X.
  PostTask(kThreadUI, [&] { PostTask(kThreadUI, [&] { ran.set_value(); }); });
  ran.get_future().wait();
}

TEST(TeamServiceTest, EachAnswerReplacesItsTeamsKeepsTheOthersAndFetchesTheirIcons) {
  talvo_test::TestUiThread ui;
  ScopedTempDir home;
  std::vector<std::string> downloads;
  std::vector<nim::Team::QueryAllMyTeamsInfoCallback> queries;
  std::unique_ptr<nim_comp::PhotoService> photos;
  std::unique_ptr<nim_comp::TeamService> teams;
  OnUi([&] {
    photos = std::make_unique<nim_comp::PhotoService>(
        [&](const std::string& url, const std::string&, const auto&) {
          downloads.push_back(url);
          return true;
        },
        [&] { return std::filesystem::path(home.path()).wstring(); }, nullptr, L"");
    teams = std::make_unique<nim_comp::TeamService>(
        [&](const auto& cb) {
          queries.push_back(cb);
          return true;
        },
        photos.get());
    teams->QueryAllTeamInfo();
  });
  ASSERT_EQ(queries.size(), 1u);
  OnUi([&] { queries[0](0, {}); });
  EXPECT_TRUE(teams->teams().empty());
  EXPECT_TRUE(downloads.empty());

  OnUi([&] {
    teams->QueryAllTeamInfo();
    queries[1](2, {Team("1", "one", "http://img/t1.png"), Team("2", "two", "")});
    EXPECT_TRUE(teams->teams().empty()) << "handled in a later turn of the loop";
  });
  EXPECT_EQ(teams->teams().size(), 2u);
  // Team 2 has an empty icon, so two teams lead to one download.
  EXPECT_EQ(downloads, (std::vector<std::string>{"http://img/t1.png"}));

  OnUi([&] {
    teams->QueryAllTeamInfo();
    // This answer lists team 2 alone: its name changes, and team 1 must survive although it is not
    // mentioned.
    queries[2](1, {Team("2", "deux", "")});
  });
  ASSERT_EQ(teams->teams().size(), 2u);
  EXPECT_EQ(teams->teams().at("2").name_, "deux");
  EXPECT_EQ(teams->teams().at("1").name_, "one");
  OnUi([&] {
    // TeamService was given a plain pointer to the photo service, so it goes first.
    teams.reset();
    photos.reset();
  });
}

}  // namespace
