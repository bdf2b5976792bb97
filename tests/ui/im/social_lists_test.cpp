// The follow tree (with its add-follows row and window) and the fans list on the real toolkit, and their managers' requests against
// a local HTTPS service scripted by each test: groups and batches of 20, titles shown with their
// first row, a refresh that empties the tree and drops the replies before it, fans pages with
// their load-more row, and a failed page asked for again.
#include <gtest/gtest.h>

#include <json/json.h>

#include <algorithm>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "api/endpoints.h"
#include "api/toast.h"
#include "im/social/add_follows_form.h"
#include "im/social/fans_list_manager.h"
#include "im/social/friend_list_manager.h"
#include "im/social/list_rows.h"
#include "login/context/app_context.h"
#include "platform/ui/controls/label.h"
#include "platform/ui/controls/list_box.h"
#include "platform/ui/controls/rich_edit.h"
#include "platform/ui/controls/tree_view.h"
#include "scoped_service_env.h"
#include "ui/window/windows_manager.h"
#include "ui/ui/shell_ui_test_support.h"
#include "unit/api/api_test_support.h"
#include "unit/platform/nim/local_tls_server.h"

namespace {

using talvo_test::LocalTlsServer;
using shell_ui_test::RunUntil;

constexpr char kFollowPath[] = "/v1/user/relation/userFollowList";
constexpr char kFansPath[] = "/v1/user/fans/list";
constexpr char kSearchPath[] = "/v1/search/get/";

std::string Envelope(const Json::Value& list) {
  Json::Value reply(Json::objectValue);
  reply["code"] = "8000";
  reply["result"]["list"] = list;
  Json::StreamWriterBuilder builder;
  builder["indentation"] = "";
  builder["emitUTF8"] = true;
  return Json::writeString(builder, reply);
}

Json::Value People(const std::string& prefix, int count, const char* token_key = "token") {
  Json::Value list(Json::arrayValue);
  for (int i = 0; i < count; ++i) {
    Json::Value person(Json::objectValue);
    person[token_key] = prefix + std::to_string(i);
    person["nickname"] = prefix + std::to_string(i);
    list.append(person);
  }
  return list;
}

std::string NicknameOf(ui::Control* row) {
  auto* label = row ? dynamic_cast<ui::Label*>(static_cast<ui::Box*>(row)->FindSubControl(L"nickName")) : nullptr;
  return label ? nbase::WideToUTF8(label->GetText()) : "";
}

// The people rows of a list, in order (group titles and the load-more row left out).
std::vector<std::string> PeopleIn(ui::ListBox& list) {
  std::vector<std::string> names;
  for (size_t i = 0; i < list.GetCount(); ++i) {
    if (auto* row = dynamic_cast<FriendListItem*>(list.GetItemAt(i))) names.push_back(NicknameOf(row));
  }
  return names;
}

std::vector<std::wstring> ShownTitles(ui::TreeView& tree) {
  std::vector<std::wstring> titles;
  for (size_t i = 0; i < tree.GetCount(); ++i) {
    auto* title = dynamic_cast<GroupTitle*>(tree.GetItemAt(i));
    if (title && title->IsVisible()) titles.push_back(title->GetName());
  }
  return titles;
}

LoadMoreItem* LoadMoreRow(ui::ListBox& list) {
  return list.GetCount() ? dynamic_cast<LoadMoreItem*>(list.GetItemAt(list.GetCount() - 1)) : nullptr;
}

bool ShowsReady(LoadMoreItem* item) {
  return item && item->FindSubControl(L"load")->IsVisible() && !item->FindSubControl(L"loading_pic")->IsVisible();
}

// Answers with what the test scripts per path; a request may be held until the test lets it go.
class ScriptedService {
 public:
  using Script = std::function<LocalTlsServer::Response(const LocalTlsServer::Request&, int nth)>;

  ScriptedService()
      : server_([this](const LocalTlsServer::Request& request) { return Answer(request); }),
        env_(server_.address(), server_.ca_file()) {}

  void On(const std::string& path, Script script) {
    std::lock_guard lock(mutex_);
    scripts_[path] = std::move(script);
  }
  // The nth request (from 1) of the path waits until Release.
  void Hold(const std::string& path, int nth) {
    std::lock_guard lock(mutex_);
    held_.insert({path, nth});
  }
  void Release(const std::string& path, int nth) {
    std::lock_guard lock(mutex_);
    held_.erase({path, nth});
    changed_.notify_all();
  }
  int Count(const std::string& path) {
    std::lock_guard lock(mutex_);
    return counts_[path];
  }
  int Answered(const std::string& path) {
    std::lock_guard lock(mutex_);
    return answered_[path];
  }
  // The JSON bodies of the path's requests, in order.
  std::vector<Json::Value> Bodies(const std::string& path) {
    std::vector<Json::Value> bodies;
    for (const auto& request : server_.requests()) {
      if (request.path != path) continue;
      Json::Value body;
      Json::Reader().parse(request.body, body);
      bodies.push_back(body);
    }
    return bodies;
  }
  ~ScriptedService() {
    std::lock_guard lock(mutex_);
    held_.clear();
    changed_.notify_all();
  }

 private:
  LocalTlsServer::Response Answer(const LocalTlsServer::Request& request) {
    std::unique_lock lock(mutex_);
    const int nth = ++counts_[request.path];
    changed_.wait(lock, [&] { return held_.count({request.path, nth}) == 0; });
    const auto it = scripts_.find(request.path);
    LocalTlsServer::Response response;
    if (it == scripts_.end()) {
      response.status = 404;
    } else {
      response = it->second(request, nth);
    }
    ++answered_[request.path];
    return response;
  }

  std::mutex mutex_;
  std::condition_variable changed_;
  std::map<std::string, Script> scripts_;
  std::set<std::pair<std::string, int>> held_;
  std::map<std::string, int> counts_;
  std::map<std::string, int> answered_;
  LocalTlsServer server_;
  talvo_test::ScopedServiceEnv env_;
};

LocalTlsServer::Response Ok(const Json::Value& list) {
  LocalTlsServer::Response response;
  response.body = Envelope(list);
  return response;
}

class SocialListsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    AccountInfo account;
    account.token = "own-token";
    AppContext::GetInstance()->SetAccountInfo(account);
    SetToastPresenter([this](const std::wstring& text, int) {
      std::lock_guard lock(toast_mutex_);
      toasts_.push_back(text);
    });
  }
  void TearDown() override {
    FriendListManager::GetInstance()->AttachListBox(nullptr);
    FansListManager::GetInstance()->AttachListBox(nullptr);
    SetToastPresenter(nullptr);
  }
  std::vector<std::wstring> Toasts() {
    std::lock_guard lock(toast_mutex_);
    return toasts_;
  }

  std::mutex toast_mutex_;
  std::vector<std::wstring> toasts_;
};

TEST_F(SocialListsTest, TheFollowTreeShowsTitlesWithTheirFirstRowAndTwentyRowsPerAsk) {
  ui::TreeView tree;
  FollowList list(&tree);
  EXPECT_TRUE(ShownTitles(tree).empty()) << "27 titles, all hidden";
  EXPECT_EQ(tree.GetCount(), 28u) << "the add-follows row and the titles";

  std::vector<FollowUserInfo> rows;
  for (int i = 0; i < 45; ++i) {
    FollowUserInfo row;
    row.nickname = (i < 40 ? "a" : "张") + std::to_string(i);
    rows.push_back(row);
  }
  FollowUserInfo nameless;
  rows.insert(rows.begin(), nameless);
  list.SetFollowList(rows);
  ASSERT_TRUE(RunUntil([&] { return PeopleIn(tree).size() == 20; }));
  EXPECT_EQ(ShownTitles(tree), (std::vector<std::wstring>{L"A"}));
  for (size_t expected : {40u, 46u, 46u}) {
    list.ShowMoreItems();
    ASSERT_TRUE(RunUntil([&] { return PeopleIn(tree).size() == expected; })) << expected;
  }
  EXPECT_EQ(ShownTitles(tree), (std::vector<std::wstring>{L"A", L"Z", L"#"}));
  const auto people = PeopleIn(tree);
  EXPECT_EQ(people.front(), "a0");
  EXPECT_EQ(people[40], "张40");
  EXPECT_EQ(people.back(), "") << "the nameless row comes last, under #";

  list.Clear();
  EXPECT_TRUE(PeopleIn(tree).empty());
  EXPECT_TRUE(ShownTitles(tree).empty());
  EXPECT_EQ(tree.GetCount(), 28u);
}

TEST_F(SocialListsTest, TheAddFollowsRowOpensOneSearchWindowThatListsThePeopleFound) {
  ScriptedService service;
  service.On(kSearchPath, [](const LocalTlsServer::Request&, int nth) {
    LocalTlsServer::Response response;
    Json::Value reply(Json::objectValue);
    reply["code"] = "8000";
    if (nth == 1) {
      for (const char* name : {"Alice", "张伟"}) {
        Json::Value user(Json::objectValue);
        user["user_token"] = std::string("t-") + name;
        user["nickname"] = name;
        user["gender"] = "1";
        reply["result"]["user"].append(user);
      }
    } else {
      reply["result"] = Json::Value(Json::objectValue);  // no "user": nobody found
    }
    response.body = Json::FastWriter().write(reply);
    return response;
  });
  ui::TreeView tree;
  FollowList list(&tree);
  auto* row = dynamic_cast<ui::TreeNode*>(tree.GetItemAt(0));
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->GetName(), L"add_follows") << "the first row of the tree";
  row->SendEvent(ui::kEventClick);
  auto* registry = nim_comp::WindowsManager::GetInstance();
  auto* form = dynamic_cast<AddFollowsForm*>(registry->GetWindow(L"AddFollowsForm", L"AddFollowsForm"));
  ASSERT_NE(form, nullptr);
  row->SendEvent(ui::kEventClick);
  EXPECT_EQ(registry->GetWindow(L"AddFollowsForm", L"AddFollowsForm"), form) << "never a second one";

  auto* edit = dynamic_cast<ui::RichEdit*>(form->FindControl(L"edit_search"));
  auto* results = dynamic_cast<ui::ListBox*>(form->FindControl(L"search_list"));
  ASSERT_TRUE(edit && results);
  edit->SetText(L"a");
  form->FindControl(L"confirm")->SendEvent(ui::kEventClick);
  ASSERT_TRUE(RunUntil([&] { return PeopleIn(*results).size() == 2; }));
  EXPECT_EQ(PeopleIn(*results), (std::vector<std::string>{"Alice", "张伟"}));
  EXPECT_EQ(service.Bodies(kSearchPath).front()["keys"].asString(), "a");
  EXPECT_EQ(service.Bodies(kSearchPath).front()["pagesize"].asString(), "100");

  // "confirm" without a text clears and sends nothing; Return sends even an empty text, and a
  // reply without people empties the list.
  edit->SetText(L"");
  form->FindControl(L"confirm")->SendEvent(ui::kEventClick);
  EXPECT_EQ(results->GetCount(), 0u);
  EXPECT_EQ(service.Count(kSearchPath), 1);
  results->Add(FriendListItem::Create());
  edit->SendEvent(ui::kEventReturn);
  ASSERT_TRUE(RunUntil([&] { return service.Answered(kSearchPath) == 2 && results->GetCount() == 0; }));
  EXPECT_EQ(service.Bodies(kSearchPath).back()["keys"].asString(), "");
  form->Close();
  ASSERT_TRUE(RunUntil([&] { return registry->GetWindow(L"AddFollowsForm", L"AddFollowsForm") == nullptr; }));
}

TEST_F(SocialListsTest, AFansPageEndsWithALoadMoreRowThatTheNextPageReplacesAndAnEmptyPageEnds) {
  ui::ListBox box;
  FansList list(&box);
  int asked = 0;
  list.SetLoadMoreCallback([&] { ++asked; });
  list.SetFansList(ReadFansList(Json::Value()));
  EXPECT_EQ(box.GetCount(), 0u) << "an empty first page: no load-more row";

  Json::Value page(Json::objectValue);
  page["list"] = People("f", 10, "fansToken");
  list.SetFansList(ReadFansList(page));
  EXPECT_EQ(PeopleIn(box).size(), 10u);
  LoadMoreItem* more = LoadMoreRow(box);
  ASSERT_NE(more, nullptr);
  EXPECT_TRUE(ShowsReady(more));
  more->SendEvent(ui::kEventClick);
  EXPECT_EQ(asked, 1);
  EXPECT_TRUE(more->FindSubControl(L"loading_pic")->IsVisible());
  EXPECT_FALSE(more->FindSubControl(L"load")->IsVisible());

  list.ShowLoadMoreAgain();
  EXPECT_TRUE(ShowsReady(LoadMoreRow(box))) << "a failed page: the same row, ready again";
  EXPECT_EQ(box.GetCount(), 11u);

  page["list"] = People("g", 3, "fansToken");
  list.AppendFansList(ReadFansList(page));
  EXPECT_EQ(PeopleIn(box).size(), 13u);
  ASSERT_NE(LoadMoreRow(box), nullptr);
  list.AppendFansList({});
  EXPECT_EQ(PeopleIn(box).size(), 13u);
  EXPECT_EQ(box.GetCount(), 13u) << "an empty page only takes the load-more row away";
}

TEST_F(SocialListsTest, ARefreshEmptiesTheTreeAndDropsTheRepliesOfEarlierRequests) {
  ScriptedService service;
  service.On(kFollowPath, [](const LocalTlsServer::Request&, int nth) {
    return Ok(People(nth == 1 ? "old" : "new", nth == 1 ? 30 : 5));
  });
  service.Hold(kFollowPath, 1);
  service.Hold(kFollowPath, 2);
  ui::TreeView tree;
  auto* manager = FriendListManager::GetInstance();
  manager->AttachListBox(&tree);
  manager->RefreshFollowList();
  ASSERT_TRUE(RunUntil([&] { return service.Count(kFollowPath) == 1; }));
  manager->RefreshFollowList();
  ASSERT_TRUE(RunUntil([&] { return service.Count(kFollowPath) == 2; }));

  // The first reply comes while the second request is on its way: it is read, then dropped.
  service.Release(kFollowPath, 1);
  ASSERT_TRUE(RunUntil([&] { return service.Answered(kFollowPath) == 1; }));
  talvo_test::ReplyRecorder probe;
  api::GetFansList("0", probe.Callback());  // answered after the first reply was read
  ASSERT_TRUE(RunUntil([&] { return probe.calls() == 1; }));
  shell_ui_test::Flush();
  EXPECT_TRUE(PeopleIn(tree).empty());

  service.Release(kFollowPath, 2);
  ASSERT_TRUE(RunUntil([&] { return PeopleIn(tree).size() == 5; }));
  EXPECT_EQ(PeopleIn(tree), (std::vector<std::string>{"new0", "new1", "new2", "new3", "new4"}));
  EXPECT_EQ(ShownTitles(tree), (std::vector<std::wstring>{L"N"}));

  // Each request carries the own token.
  for (const auto& body : service.Bodies(kFollowPath)) EXPECT_EQ(body["token"].asString(), "own-token");
}

TEST_F(SocialListsTest, TheFollowReplyIsFiledIntoTheListAttachedWhenItArrives) {
  ScriptedService service;
  service.On(kFollowPath, [](const LocalTlsServer::Request&, int) { return Ok(People("x", 3)); });
  service.Hold(kFollowPath, 1);
  ui::TreeView first;
  ui::TreeView second;
  auto* manager = FriendListManager::GetInstance();
  manager->AttachListBox(&first);
  manager->RefreshFollowList();
  ASSERT_TRUE(RunUntil([&] { return service.Count(kFollowPath) == 1; }));
  manager->AttachListBox(&second);
  service.Release(kFollowPath, 1);
  ASSERT_TRUE(RunUntil([&] { return PeopleIn(second).size() == 3; }));
  EXPECT_TRUE(PeopleIn(first).empty());
}

TEST_F(SocialListsTest, AFailedFansPageIsAskedForAgainAndARefreshStartsAtPageZero) {
  ScriptedService service;
  int page_one_asks = 0;
  service.On(kFansPath, [&page_one_asks](const LocalTlsServer::Request& request, int) {
    Json::Value body;
    Json::Reader().parse(request.body, body);
    const std::string page = body["pageNo"].asString();
    if (page == "0") return Ok(People("p0-", 10, "fansToken"));
    if (page == "1" && ++page_one_asks == 1) {
      LocalTlsServer::Response failed;
      failed.status = 500;
      failed.body = R"({"code":"5000","msg":"服务器内部错误"})";
      return failed;
    }
    if (page == "1") return Ok(People("p1-", 3, "fansToken"));
    return Ok(Json::Value(Json::arrayValue));
  });
  ui::ListBox box;
  auto* manager = FansListManager::GetInstance();
  manager->AttachListBox(&box);
  manager->RefreshFansList();
  ASSERT_TRUE(RunUntil([&] { return PeopleIn(box).size() == 10 && LoadMoreRow(box); }));
  EXPECT_EQ(manager->page(), 0);

  // Asked through the row, as a user does: the row shows it loads until the failed page comes
  // back and makes it ready again. (Asked of the manager directly, the row would show ready all
  // along, and the toast, posted before the page, could be seen while the page is still queued.)
  LoadMoreRow(box)->SendEvent(ui::kEventClick);
  ASSERT_FALSE(ShowsReady(LoadMoreRow(box)));
  manager->LoadNextPage();  // while a page is on its way: nothing more is asked
  ASSERT_TRUE(RunUntil([&] { return ShowsReady(LoadMoreRow(box)); }));
  const auto toasts = Toasts();
  EXPECT_NE(std::find(toasts.begin(), toasts.end(), L"服务器内部错误"), toasts.end());
  EXPECT_EQ(PeopleIn(box).size(), 10u);
  EXPECT_EQ(manager->page(), 0);

  manager->LoadNextPage();
  ASSERT_TRUE(RunUntil([&] { return PeopleIn(box).size() == 13; }));
  ASSERT_NE(LoadMoreRow(box), nullptr);
  manager->LoadNextPage();
  ASSERT_TRUE(RunUntil([&] { return service.Count(kFansPath) == 4 && !LoadMoreRow(box); }));
  EXPECT_EQ(PeopleIn(box).size(), 13u);

  std::vector<std::string> pages;
  for (const auto& body : service.Bodies(kFansPath)) {
    pages.push_back(body["pageNo"].asString());
    EXPECT_EQ(body["pageSize"].asString(), "10");
  }
  EXPECT_EQ(pages, (std::vector<std::string>{"0", "1", "1", "2"}));

  manager->RefreshFansList();
  EXPECT_TRUE(PeopleIn(box).empty());
  ASSERT_TRUE(RunUntil([&] { return PeopleIn(box).size() == 10; }));
  EXPECT_EQ(service.Bodies(kFansPath).back()["pageNo"].asString(), "0");
}

TEST_F(SocialListsTest, AFailedFirstPageLeavesALoadMoreRowThatAsksForPageZeroAgain) {
  ScriptedService service;
  service.On(kFansPath, [](const LocalTlsServer::Request&, int nth) {
    if (nth == 1) {
      LocalTlsServer::Response failed;
      failed.status = 500;
      failed.body = R"({"code":"5000","msg":"服务器内部错误"})";
      return failed;
    }
    return Ok(People("f", 2, "fansToken"));
  });
  ui::ListBox box;
  auto* manager = FansListManager::GetInstance();
  manager->AttachListBox(&box);
  manager->RefreshFansList();
  ASSERT_TRUE(RunUntil([&] { return ShowsReady(LoadMoreRow(box)); }));
  EXPECT_TRUE(PeopleIn(box).empty());
  manager->LoadNextPage();
  ASSERT_TRUE(RunUntil([&] { return PeopleIn(box).size() == 2; }));
  EXPECT_EQ(service.Bodies(kFansPath).back()["pageNo"].asString(), "0");
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  shell_ui_test::StartUiEnvironment();
  const int result = RUN_ALL_TESTS();
  shell_ui_test::StopUiEnvironment();
  return result;
}
