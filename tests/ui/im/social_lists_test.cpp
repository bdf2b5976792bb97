// The follow tree (with its add-follows row and window) and the fans list on the real toolkit, and their managers' requests against
// a local HTTPS service scripted by each test: groups and batches of 20, titles shown with their
// first row, a refresh that empties the tree and drops the replies before it, fans pages with
// their load-more row, and a failed page asked for again.
#include <gtest/gtest.h>

#include <json/json.h>

#include <algorithm>
#include <chrono>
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
#include "im/social/user_homepage_form.h"
#include "im/social/user_profile_form.h"
#include "platform/ui/controls/button.h"
#include "login/context/app_context.h"
#include "platform/ui/controls/label.h"
#include "platform/ui/controls/list_box.h"
#include "platform/ui/controls/rich_edit.h"
#include "platform/ui/controls/tree_view.h"
#include "scoped_service_env.h"
#include "ui/http/http_service.h"
#include "ui/window/windows_manager.h"
#include "ui/ui/shell_ui_test_support.h"
#include "unit/api/api_test_support.h"
#include "unit/platform/nim/local_tls_server.h"

namespace {

using talvo_test::LocalTlsServer;
using shell_ui_test::RunUntil;

// The paths double as keys of ScriptedService: scripts, holds and counts match the request's path
// exactly, so a path that differs by as little as a trailing slash is a different key.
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

// Token and nickname of a person are the same string, so a test can tell from the nickname which
// reply a row came from: People("p0-", 10) gives p0-0 to p0-9. The token's key differs by list,
// "token" for follows and "fansToken" for fans.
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

// A null row, a row without the label and a person without a name all give "". The static_cast
// needs a row that really is a Box.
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

// Hidden titles stay in the tree as rows, so counting title rows would not do: a group counts as
// shown by its visibility.
std::vector<std::wstring> ShownTitles(ui::TreeView& tree) {
  std::vector<std::wstring> titles;
  for (size_t i = 0; i < tree.GetCount(); ++i) {
    auto* title = dynamic_cast<GroupTitle*>(tree.GetItemAt(i));
    if (title && title->IsVisible()) titles.push_back(title->GetName());
  }
  return titles;
}

// Looks at the last row alone, and gives null for an empty list (where GetCount() - 1 would be no
// index) as well as for a list that ends with a person. Ask again after each change of the list,
// since a new page puts another row in this one's place.
LoadMoreItem* LoadMoreRow(ui::ListBox& list) {
  return list.GetCount() ? dynamic_cast<LoadMoreItem*>(list.GetItemAt(list.GetCount() - 1)) : nullptr;
}

// Accepts null and answers false for it, so it can be polled before the row exists. Ready means
// both that "load" is visible and that the loading picture is hidden; a row showing both or
// neither is not ready.
bool ShowsReady(LoadMoreItem* item) {
  return item && item->FindSubControl(L"load")->IsVisible() && !item->FindSubControl(L"loading_pic")->IsVisible();
}

// Answers with what the test scripts per path; a request may be held until the test lets it go.
class ScriptedService {
 public:
  using Script = std::function<LocalTlsServer::Response(const LocalTlsServer::Request&, int nth)>;

  // The server has to exist first, because its address and CA file are what env_ points the
  // program's requests at.
  ScriptedService()
      : server_([this](const LocalTlsServer::Request& request) { return Answer(request); }),
        env_(server_.address(), server_.ca_file()) {}

  // Setting a path again replaces its script; the request counts go on, so nth does not start
  // over.
  void On(const std::string& path, Script script) {
    std::lock_guard lock(mutex_);
    scripts_[path] = std::move(script);
  }
  // The nth request (from 1) of the path waits until Release.
  void Hold(const std::string& path, int nth) {
    std::lock_guard lock(mutex_);
    // Nothing checks whether that request has already come: a hold set after the request passed
    // its wait stops nothing, so tests set it before they trigger the request.
    held_.insert({path, nth});
  }
  // Wakes all waiting requests, since they share one condition variable and each checks its own
  // key; those still held go back to waiting. Releasing a request that is not held changes
  // nothing.
  void Release(const std::string& path, int nth) {
    std::lock_guard lock(mutex_);
    held_.erase({path, nth});
    changed_.notify_all();
  }
  // Counts a request when it arrives, before any hold. That is how a test can wait until a held
  // request has reached the server and then act while it is pending.
  int Count(const std::string& path) {
    std::lock_guard lock(mutex_);
    return counts_[path];
  }
  // Counts a request once its reply has been made, which is before the reply is sent. A test that
  // must know the client has read the reply needs more than this count, hence the extra probe
  // requests below.
  int Answered(const std::string& path) {
    std::lock_guard lock(mutex_);
    return answered_[path];
  }
  // The JSON bodies of the path's requests, in order.
  std::vector<Json::Value> Bodies(const std::string& path) {
    // Taken from the server's own record, so a held request is not told apart from an answered
    // one. A body that does not parse still takes its place, which keeps the indexes in step with
    // the requests.
    std::vector<Json::Value> bodies;
    for (const auto& request : server_.requests()) {
      if (request.path != path) continue;
      Json::Value body;
      Json::Reader().parse(request.body, body);
      bodies.push_back(body);
    }
    return bodies;
  }
  // Lets go of every held request, so that no handler is left waiting on changed_ while the server
  // shuts down. The lock ends with this body, before the members are destroyed, so the woken
  // handlers can take the mutex and finish.
  ~ScriptedService() {
    std::lock_guard lock(mutex_);
    held_.clear();
    changed_.notify_all();
  }

 private:
  LocalTlsServer::Response Answer(const LocalTlsServer::Request& request) {
    // A unique_lock, because the wait has to give the mutex up: otherwise one held request would
    // block Release and every other request too.
    std::unique_lock lock(mutex_);
    // The number is fixed on arrival, before the wait. With request 1 held and request 2 free, the
    // second is answered first and still counts as number 2.
    const int nth = ++counts_[request.path];
    changed_.wait(lock, [&] { return held_.count({request.path, nth}) == 0; });
    const auto it = scripts_.find(request.path);
    LocalTlsServer::Response response;
    if (it == scripts_.end()) {
      // A path without a script is still answered and counted. The GetFansList probes rely on
      // getting some reply, whatever it says.
      response.status = 404;
    } else {
      // The script runs with mutex_ held. Scripts therefore run one at a time and may change
      // captured counters without a lock, but a script that called On, Count or another locking
      // method of this class would deadlock.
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
  // The order of the last two members matters. The server comes after the mutex and the maps its
  // handler uses, so they exist before the first request and outlive the last; env_ comes after
  // the server whose address it takes, and is undone before the server goes.
  LocalTlsServer server_;
  talvo_test::ScopedServiceEnv env_;
};

LocalTlsServer::Response Ok(const Json::Value& list) {
  LocalTlsServer::Response response;
  response.body = Envelope(list);
  return response;
}

// Gives each test the account token "own-token" and records toasts instead of showing them. The
// two list managers are singletons shared by all tests, so what a test attaches to them has to be
// detached afterwards.
class SocialListsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    AccountInfo account;
    account.token = "own-token";
    AppContext::GetInstance()->SetAccountInfo(account);
    // The presenter captures this fixture, so TearDown must take it away before the fixture is
    // destroyed. The mutex covers a toast that is presented while the test reads the list.
    SetToastPresenter([this](const std::wstring& text, int) {
      std::lock_guard lock(toast_mutex_);
      toasts_.push_back(text);
    });
  }
  void TearDown() override {
    // The attached lists are locals of the test body while the managers live on; without this a
    // manager would carry a pointer to a dead list into the next test.
    FriendListManager::GetInstance()->AttachListBox(nullptr);
    FansListManager::GetInstance()->AttachListBox(nullptr);
    SetToastPresenter(nullptr);
  }
  // Returns a copy made under the lock, so the caller can search it while further toasts come in.
  std::vector<std::wstring> Toasts() {
    std::lock_guard lock(toast_mutex_);
    return toasts_;
  }

  std::mutex toast_mutex_;
  std::vector<std::wstring> toasts_;
};

// Drives FollowList without its manager or a server. The input is 46 rows: a0 to a39, five names
// with 张 and one row without a name, which should end up in the groups A, Z and #.
TEST_F(SocialListsTest, TheFollowTreeShowsTitlesWithTheirFirstRowAndTwentyRowsPerAsk) {
  ui::TreeView tree;
  FollowList list(&tree);
  EXPECT_TRUE(ShownTitles(tree).empty()) << "27 titles, all hidden";
  // GetCount includes hidden rows: 1 add-follows row and 27 titles make 28, although nothing but
  // the first is visible.
  EXPECT_EQ(tree.GetCount(), 28u) << "the add-follows row and the titles";

  std::vector<FollowUserInfo> rows;
  for (int i = 0; i < 45; ++i) {
    FollowUserInfo row;
    // The number is the row's position in the input, so the checks below can name a row: a0 to a39
    // go under A, 张40 to 张44 under Z.
    row.nickname = (i < 40 ? "a" : "张") + std::to_string(i);
    rows.push_back(row);
  }
  FollowUserInfo nameless;
  // Put in front on purpose: if the tree kept the order of the input, this row would come first,
  // while the grouping has to move it to the very end.
  rows.insert(rows.begin(), nameless);
  list.SetFollowList(rows);
  // The first 20 rows come from SetFollowList itself, with no ShowMoreItems. All of them belong to
  // A, so Z and # must still be hidden: a title appears with its first row, not when its data is
  // known.
  ASSERT_TRUE(RunUntil([&] { return PeopleIn(tree).size() == 20; }));
  EXPECT_EQ(ShownTitles(tree), (std::vector<std::wstring>{L"A"}));
  // 20 rows a call: 20 + 20 = 40, then the 6 that are left make 46. The last call finds nothing
  // more to add and must leave the count at 46.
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
  // Back to the 28 rows of an empty tree: Clear removes the people but hides the titles instead of
  // removing them.
  EXPECT_EQ(tree.GetCount(), 28u);
}

TEST_F(SocialListsTest, TheAddFollowsRowOpensOneSearchWindowThatListsThePeopleFound) {
  ScriptedService service;
  service.On(kSearchPath, [](const LocalTlsServer::Request&, int nth) {
    LocalTlsServer::Response response;
    Json::Value reply(Json::objectValue);
    reply["code"] = "8000";
    // The first search finds two people; each later one gets a result without the "user" key,
    // which has to read as nobody found and not as an error.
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
  // The registry finds the window by its class name and id, so the same pointer after the second
  // click shows that the open window was used again.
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
  // Checked without waiting: the list is cleared within the click itself, not by a reply.
  EXPECT_EQ(results->GetCount(), 0u);
  EXPECT_EQ(service.Count(kSearchPath), 1);
  // A row put in by hand. The list is empty already at this point, so without it the empty list
  // awaited below would show nothing about the search.
  results->Add(FriendListItem::Create());
  edit->SendEvent(ui::kEventReturn);
  ASSERT_TRUE(RunUntil([&] { return service.Answered(kSearchPath) == 2 && results->GetCount() == 0; }));
  EXPECT_EQ(service.Bodies(kSearchPath).back()["keys"].asString(), "");
  form->Close();
  // Waits until the registry has let go of the window; otherwise the next test that clicks the row
  // could be handed this closing one.
  ASSERT_TRUE(RunUntil([&] { return registry->GetWindow(L"AddFollowsForm", L"AddFollowsForm") == nullptr; }));
}

// Drives FansList without its manager: the test plays the manager's part by counting the load-more
// requests and by handing in pages, a failure and the empty page that ends the list.
TEST_F(SocialListsTest, AFansPageEndsWithALoadMoreRowThatTheNextPageReplacesAndAnEmptyPageEnds) {
  ui::ListBox box;
  FansList list(&box);
  int asked = 0;
  list.SetLoadMoreCallback([&] { ++asked; });
  // A null reply reads as a page without fans. This differs from a failed first page, which does
  // leave a load-more row to ask again with.
  list.SetFansList(ReadFansList(Json::Value()));
  EXPECT_EQ(box.GetCount(), 0u) << "an empty first page: no load-more row";

  Json::Value page(Json::objectValue);
  page["list"] = People("f", 10, "fansToken");
  list.SetFansList(ReadFansList(page));
  EXPECT_EQ(PeopleIn(box).size(), 10u);
  LoadMoreItem* more = LoadMoreRow(box);
  ASSERT_NE(more, nullptr);
  EXPECT_TRUE(ShowsReady(more));
  // The row switches itself to loading and calls the callback once; from then on it is up to the
  // owner to call AppendFansList or ShowLoadMoreAgain, or the row stays in its loading state.
  more->SendEvent(ui::kEventClick);
  EXPECT_EQ(asked, 1);
  EXPECT_TRUE(more->FindSubControl(L"loading_pic")->IsVisible());
  EXPECT_FALSE(more->FindSubControl(L"load")->IsVisible());

  list.ShowLoadMoreAgain();
  EXPECT_TRUE(ShowsReady(LoadMoreRow(box))) << "a failed page: the same row, ready again";
  // 10 people and one load-more row: the failure must not add a second one.
  EXPECT_EQ(box.GetCount(), 11u);

  page["list"] = People("g", 3, "fansToken");
  // The old load-more row goes, the 3 people are added and a new row follows, so "more" must not
  // be used after this call. A page of 3 is shorter than the first one and still gets a load-more
  // row: it is the empty page that ends the list, not a short one.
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
  // Both replies are held, so the test decides their order. The sizes differ as well: 30 old and 5
  // new people, which would make 35 if the first reply were not dropped.
  service.Hold(kFollowPath, 1);
  service.Hold(kFollowPath, 2);
  ui::TreeView tree;
  auto* manager = FriendListManager::GetInstance();
  manager->AttachListBox(&tree);
  manager->RefreshFollowList();
  // The first request must have arrived before the second refresh is made, or the numbers 1 and 2
  // could fall to the wrong requests.
  ASSERT_TRUE(RunUntil([&] { return service.Count(kFollowPath) == 1; }));
  manager->RefreshFollowList();
  ASSERT_TRUE(RunUntil([&] { return service.Count(kFollowPath) == 2; }));

  // The first reply comes while the second request is on its way: it is read, then dropped.
  service.Release(kFollowPath, 1);
  ASSERT_TRUE(RunUntil([&] { return service.Answered(kFollowPath) == 1; }));
  // An empty tree proves nothing while the first reply may still be on its way. The probe is sent
  // after that reply was made, so once its own callback has run and Flush has worked off what was
  // queued, an old reply that was going to fill the tree would have done so.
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

// The request is made while the first tree is attached and answered while the second one is. The
// rows must follow the manager's current list and not the one that was there when the request was
// sent.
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
  // Page 0 has 10 fans, page 1 fails once and then has 3, and later pages are empty. The reply
  // depends on the page asked for, not on nth, so a wrong page number shows up as wrong rows.
  service.On(kFansPath, [&page_one_asks](const LocalTlsServer::Request& request, int) {
    Json::Value body;
    Json::Reader().parse(request.body, body);
    const std::string page = body["pageNo"].asString();
    if (page == "0") return Ok(People("p0-", 10, "fansToken"));
    // The counter goes up only for page 1, because && skips it for other pages. The first ask
    // makes it 1 and fails; the second makes it 2 and falls through to the good reply below.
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
  // page() is the number of the last page that came in. It stays 0 through the failure below,
  // which is why the next request asks for page 1 again instead of skipping to 2.
  EXPECT_EQ(manager->page(), 0);

  // Asked through the row, as a user does: the row shows it loads until the failed page comes
  // back and makes it ready again. (Asked of the manager directly, the row would show ready all
  // along, and the toast, posted before the page, could be seen while the page is still queued.)
  LoadMoreRow(box)->SendEvent(ui::kEventClick);
  // Asserted at once, before any reply can be handled: this makes sure that the wait for a ready
  // row below ends with the failed page and not with the state before the click.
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
  // The count of 4 is pages 0, 1, 1 and 2. The empty page 2 takes the load-more row away and
  // leaves the 13 people.
  ASSERT_TRUE(RunUntil([&] { return service.Count(kFansPath) == 4 && !LoadMoreRow(box); }));
  EXPECT_EQ(PeopleIn(box).size(), 13u);

  std::vector<std::string> pages;
  for (const auto& body : service.Bodies(kFansPath)) {
    pages.push_back(body["pageNo"].asString());
    EXPECT_EQ(body["pageSize"].asString(), "10");
  }
  // Covers the call made while a page was loading: had it been sent, there would be a fifth entry
  // here.
  EXPECT_EQ(pages, (std::vector<std::string>{"0", "1", "1", "2"}));

  manager->RefreshFansList();
  // The refresh empties the list at once, before the reply. Without this check the 10 rows awaited
  // next could not be told from rows that were never cleared.
  EXPECT_TRUE(PeopleIn(box).empty());
  ASSERT_TRUE(RunUntil([&] { return PeopleIn(box).size() == 10; }));
  EXPECT_EQ(service.Bodies(kFansPath).back()["pageNo"].asString(), "0");
}

// The first page is a special case, since no page has come in yet: the request after the failure
// has to be for page 0 and not for page 1. The load-more row stands alone in the list, because
// without it the user would have nothing to ask again with.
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
  // There is no row before the reply, and ShowsReady gives false for null, so this waits for the
  // failure to be handled.
  ASSERT_TRUE(RunUntil([&] { return ShowsReady(LoadMoreRow(box)); }));
  EXPECT_TRUE(PeopleIn(box).empty());
  manager->LoadNextPage();
  ASSERT_TRUE(RunUntil([&] { return PeopleIn(box).size() == 2; }));
  EXPECT_EQ(service.Bodies(kFansPath).back()["pageNo"].asString(), "0");
}

}  // namespace

// A main of its own, because the UI environment has to run around all tests and not around each
// one. TEST_F registers its tests before main starts, so those defined further down are run as
// well.
int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  shell_ui_test::StartUiEnvironment();
  // The result is kept so that the environment can be stopped before the process returns it.
  const int result = RUN_ALL_TESTS();
  shell_ui_test::StopUiEnvironment();
  return result;
}

namespace {

constexpr char kBaseInfoPath[] = "/v1/user/base/info";
constexpr char kFollowUserPath[] = "/v1/user/relation/follow";
constexpr char kUnFollowUserPath[] = "/v1/user/relation/unFollow";

// Puts the given object straight under "result", where Ok puts its rows one level deeper under
// result.list.
LocalTlsServer::Response Result(const Json::Value& result) {
  Json::Value reply(Json::objectValue);
  reply["code"] = "8000";
  reply["result"] = result;
  LocalTlsServer::Response response;
  response.body = Json::FastWriter().write(reply);
  return response;
}

// A full homepage reply. Numbers and flags are sent as strings, and "position" is present but
// empty, so that the job box can be checked for an empty value as opposed to a missing key.
Json::Value AliceHomepage() {
  Json::Value info(Json::objectValue);
  info["token"] = "alice-token";
  info["nickname"] = "Alice";
  info["sign"] = "一起玩";
  info["gender"] = "1";
  info["birthday"] = "1990-01-15";
  info["wek_no"] = "66101";
  info["is_followed"] = "1";
  info["hobbies"] = "画画";
  info["position"] = "";
  Json::Value cat(Json::objectValue);
  cat["cat_name"] = "王者荣耀";
  cat["price"] = "30";
  cat["unit"] = "小时";
  cat["unit_count"] = "12";
  info["god_model"]["cat_list"].append(cat);
  return info;
}

// Null while no homepage is open. It is looked up anew each time, because showing another person
// replaces the window and leaves an older pointer dead.
UserHomepageForm* OpenHomepage() {
  return dynamic_cast<UserHomepageForm*>(
      nim_comp::WindowsManager::GetInstance()->GetWindow(UserHomepageForm::kClassName, UserHomepageForm::kClassName));
}

std::wstring TextOf(ui::Window* window, const wchar_t* name) {
  auto* label = dynamic_cast<ui::Label*>(window->FindControl(name));
  return label ? label->GetText() : L"<none>";
}

// Like TextOf but searched within one row, because rows of the same kind repeat the same control
// names.
std::wstring SubText(ui::Control* row, const wchar_t* name) {
  auto* label = dynamic_cast<ui::Label*>(static_cast<ui::Box*>(row)->FindSubControl(name));
  return label ? label->GetText() : L"<none>";
}

TEST_F(SocialListsTest, TheHomepageShowsItsReplyAndFollowsOrUnfollowsAsItsRequestAsked) {
  ScriptedService service;
  service.On(kBaseInfoPath, [](const LocalTlsServer::Request&, int) { return Result(AliceHomepage()); });
  service.On(kUnFollowUserPath, [](const LocalTlsServer::Request&, int) { return Result(Json::Value(Json::objectValue)); });
  service.On(kFollowUserPath, [](const LocalTlsServer::Request&, int) { return Result(Json::Value(Json::objectValue)); });
  // The window is there as soon as Show returns, still without data; the nickname is what tells
  // that the reply has been filled in.
  UserHomepageForm::Show("alice-token");
  UserHomepageForm* form = OpenHomepage();
  ASSERT_NE(form, nullptr);
  ASSERT_TRUE(RunUntil([&] { return TextOf(form, L"nickname") == L"Alice"; }));
  EXPECT_EQ(service.Bodies(kBaseInfoPath).front()["user_token"].asString(), "alice-token");
  EXPECT_EQ(service.Bodies(kBaseInfoPath).front()["token"].asString(), "own-token");
  EXPECT_EQ(TextOf(form, L"sign"), L"一起玩");
  EXPECT_EQ(TextOf(form, L"label_wek_no"), L"66101");
  EXPECT_TRUE(form->FindControl(L"hbox_wek_no")->IsVisible());
  EXPECT_TRUE(form->FindControl(L"hbox_hobby")->IsVisible());
  EXPECT_EQ(TextOf(form, L"label_hobby"), L"画画");
  EXPECT_FALSE(form->FindControl(L"hbox_job")->IsVisible()) << "an empty job leaves the box as the skin has it";
  EXPECT_EQ(form->FindControl(L"hbox_age_gender")->GetBkColor(), L"blue_gender");
  auto* skills = dynamic_cast<ui::ListBox*>(form->FindControl(L"skill_list"));
  ASSERT_NE(skills, nullptr);
  ASSERT_EQ(skills->GetCount(), 1u);
  EXPECT_TRUE(form->FindControl(L"hbox_skill")->IsVisible());
  EXPECT_EQ(SubText(skills->GetItemAt(0), L"name"), L"王者荣耀");
  // Made from price and unit of the category: "30" and "小时" give 30元/小时. The count of orders,
  // "12", gives 接单12次 in the next check.
  EXPECT_EQ(SubText(skills->GetItemAt(0), L"price"), L"30元/小时");
  EXPECT_EQ(SubText(skills->GetItemAt(0), L"num"), L"接单12次");

  auto* follow = dynamic_cast<ui::Button*>(form->FindControl(L"follow"));
  ASSERT_NE(follow, nullptr);
  EXPECT_EQ(follow->GetText(), L"已关注");
  // Followed: a click unfollows; clicks while that runs send nothing.
  service.Hold(kUnFollowUserPath, 1);
  follow->SendEvent(ui::kEventClick);
  ASSERT_TRUE(RunUntil([&] { return service.Count(kUnFollowUserPath) == 1; }));
  // The held reply makes sure that both clicks fall while the unfollow is running. If they were
  // sent as well, the count would reach 3; if they toggled the state, a follow request would show.
  follow->SendEvent(ui::kEventClick);
  follow->SendEvent(ui::kEventClick);
  service.Release(kUnFollowUserPath, 1);
  ASSERT_TRUE(RunUntil([&] { return follow->GetText() == L"关注"; }));
  EXPECT_EQ(service.Count(kUnFollowUserPath), 1);
  EXPECT_EQ(service.Count(kFollowUserPath), 0);
  EXPECT_EQ(service.Bodies(kUnFollowUserPath).front()["toUser"].asString(), "alice-token");
  // The finished request has freed the button again, and the click now does the opposite, because
  // the state changed with the reply.
  follow->SendEvent(ui::kEventClick);
  ASSERT_TRUE(RunUntil([&] { return follow->GetText() == L"已关注"; }));
  EXPECT_EQ(service.Count(kFollowUserPath), 1);

  // Another homepage closes this one.
  UserHomepageForm::Show("bob-token");
  // The null check is needed, since between the old window's closing and the new one's showing
  // there may be none. From here on, form and follow belong to the closed window and must not be
  // used.
  ASSERT_TRUE(RunUntil([&] { return OpenHomepage() && OpenHomepage()->user_token() == "bob-token"; }));
  OpenHomepage()->Close();
  ASSERT_TRUE(RunUntil([&] { return OpenHomepage() == nullptr; }));
}

TEST_F(SocialListsTest, AHomepageReplyWithMissingOrMistypedKeysLeavesTheSkinsDefaults) {
  ScriptedService service;
  service.On(kBaseInfoPath, [](const LocalTlsServer::Request&, int) {
    Json::Value info(Json::objectValue);
    // Three wrong types: a number for the name, an array for the hobbies and a string for the
    // skills object. The number is converted and shown as "7"; the other two count as absent. The
    // remaining keys are missing altogether, so the follow button reads as not followed.
    info["nickname"] = 7;
    info["hobbies"] = Json::Value(Json::arrayValue);
    info["god_model"] = "none";
    return Result(info);
  });
  UserHomepageForm::Show("odd-token");
  UserHomepageForm* form = OpenHomepage();
  ASSERT_NE(form, nullptr);
  // The nickname marks that the reply was read, so the hidden boxes checked below are its outcome
  // and not just the state before it.
  ASSERT_TRUE(RunUntil([&] { return TextOf(form, L"nickname") == L"7"; }));
  EXPECT_TRUE(form->FindControl(L"hbox_wek_no")->IsVisible()) << "always shown, also empty";
  EXPECT_FALSE(form->FindControl(L"hbox_hobby")->IsVisible());
  EXPECT_FALSE(form->FindControl(L"hbox_skill")->IsVisible());
  EXPECT_EQ(dynamic_cast<ui::ListBox*>(form->FindControl(L"skill_list"))->GetCount(), 0u);
  EXPECT_EQ(dynamic_cast<ui::Button*>(form->FindControl(L"follow"))->GetText(), L"关注");
  form->Close();
  ASSERT_TRUE(RunUntil([&] { return OpenHomepage() == nullptr; }));
}

TEST_F(SocialListsTest, ARowShowsThePersonWithSixIconsAtMostAndItsDoubleClickOpensTheHomepage) {
  ScriptedService service;
  service.On(kBaseInfoPath, [](const LocalTlsServer::Request&, int) { return Result(AliceHomepage()); });
  ui::ListBox box;
  FollowUserInfo info;
  info.token = "alice-token";
  info.nickname = "Alice";
  info.sign = "一起玩";
  info.timeHint = "2天前";
  info.gender = 2;
  info.age = 26;
  info.isFriend = 1;
  // Eight icons, two more than a row shows, so the count of 6 below comes from the row's limit.
  for (int i = 0; i < 8; ++i) info.godIcons.push_back("https://img.talvo.example/static/catlogo/" + std::to_string(i) + ".png");
  FriendListItem* row = FriendListItem::Create();
  box.Add(row);
  row->InitInfo(info);
  EXPECT_EQ(SubText(row, L"nickName"), L"Alice");
  EXPECT_EQ(SubText(row, L"sign"), L"一起玩");
  EXPECT_EQ(SubText(row, L"timeHint"), L"2天前");
  EXPECT_EQ(SubText(row, L"age"), L"26");
  EXPECT_EQ(row->FindSubControl(L"hbox_age_gender")->GetBkColor(), L"pink_gender");
  EXPECT_TRUE(row->FindSubControl(L"isFriend")->IsVisible());
  EXPECT_EQ(static_cast<ui::Box*>(row->FindSubControl(L"god_icons"))->GetCount(), 6u);

  // Filled again (a row reused): the icons are those of the new person only.
  info.godIcons.resize(2);
  info.isFriend = 0;
  row->InitInfo(info);
  EXPECT_EQ(static_cast<ui::Box*>(row->FindSubControl(L"god_icons"))->GetCount(), 2u);
  EXPECT_FALSE(row->FindSubControl(L"isFriend")->IsVisible());

  row->SendEvent(ui::kEventMouseDoubleClick);
  ASSERT_TRUE(RunUntil([&] { return OpenHomepage() != nullptr; }));
  EXPECT_EQ(OpenHomepage()->user_token(), "alice-token");
  ASSERT_TRUE(RunUntil([&] { return service.Count(kBaseInfoPath) == 1; }));
  OpenHomepage()->Close();
  ASSERT_TRUE(RunUntil([&] { return OpenHomepage() == nullptr; }));
}

// A person's row listens for its own pictures only, the avatar and each icon shown (a row hearing
// every download made a list of N rows answer N x N arrivals); filled again, it hears the new
// person's; removed, nothing.
TEST_F(SocialListsTest, EachRowHearsOnlyItsOwnPicturesDownloads) {
  auto* cache = nim_comp::HttpService::GetInstance();
  // The image cache is shared by the whole process and may have other listeners, so each check
  // below compares with this starting count instead of with zero.
  const auto before = cache->callback_counts();
  constexpr int kRows = 20;
  ui::ListBox box;
  std::vector<FriendListItem*> rows;
  FollowUserInfo info;
  info.avatar = "https://img.talvo.example/static/avatar/1.png";
  info.godIcons = {"https://img.talvo.example/static/catlogo/1.png", "https://img.talvo.example/static/catlogo/2.png"};
  // All rows use the same three addresses on purpose: listeners are counted per row and not per
  // address, so 20 rows make 20 x 3 = 60.
  for (int i = 0; i < kRows; ++i) {
    info.token = "person-" + std::to_string(i);
    rows.push_back(FriendListItem::Create());
    box.Add(rows.back());
    rows.back()->InitInfo(info);
  }
  auto counts = cache->callback_counts();
  EXPECT_EQ(counts.every_id, before.every_id);
  EXPECT_EQ(counts.one_id, before.one_id + kRows * 3) << "an avatar and two icons a row";

  // Refilled with one icon less, row 0 drops its 3 listeners and registers 2, so 60 becomes 59. If
  // the old ones stayed, it would be 62.
  info.godIcons.resize(1);
  rows[0]->InitInfo(info);
  counts = cache->callback_counts();
  EXPECT_EQ(counts.one_id, before.one_id + kRows * 3 - 1);

  // Removing the rows must end their listening at once, as nothing waits here; a listener left
  // behind would be called for a row that no longer exists.
  box.RemoveAll();
  counts = cache->callback_counts();
  EXPECT_EQ(counts.every_id, before.every_id);
  EXPECT_EQ(counts.one_id, before.one_id);
}

TEST_F(SocialListsTest, OnlyTheNewestSearchFillsTheListAndAnEmptyConfirmDropsThePendingOnes) {
  ScriptedService service;
  // The reply echoes the searched text as the nickname, so the row in the list tells which search
  // filled it.
  service.On(kSearchPath, [](const LocalTlsServer::Request& request, int) {
    Json::Value body;
    Json::Reader().parse(request.body, body);
    Json::Value user(Json::objectValue);
    user["user_token"] = "t-" + body["keys"].asString();
    user["nickname"] = body["keys"].asString();
    Json::Value result(Json::objectValue);
    result["user"].append(user);
    return Result(result);
  });
  ui::TreeView tree;
  FollowList list(&tree);
  tree.GetItemAt(0)->SendEvent(ui::kEventClick);
  auto* registry = nim_comp::WindowsManager::GetInstance();
  auto* form = dynamic_cast<AddFollowsForm*>(registry->GetWindow(L"AddFollowsForm", L"AddFollowsForm"));
  ASSERT_NE(form, nullptr);
  auto* edit = dynamic_cast<ui::RichEdit*>(form->FindControl(L"edit_search"));
  auto* results = dynamic_cast<ui::ListBox*>(form->FindControl(L"search_list"));
  ASSERT_TRUE(edit && results);

  // The first search's reply comes after the second's: it is dropped.
  service.Hold(kSearchPath, 1);
  edit->SetText(L"slow");
  form->FindControl(L"confirm")->SendEvent(ui::kEventClick);
  // "slow" must have reached the server before "fast" is sent, so that it is request 1, the one
  // being held.
  ASSERT_TRUE(RunUntil([&] { return service.Count(kSearchPath) == 1; }));
  edit->SetText(L"fast");
  form->FindControl(L"confirm")->SendEvent(ui::kEventClick);
  ASSERT_TRUE(RunUntil([&] { return PeopleIn(*results) == std::vector<std::string>{"fast"}; }));
  service.Release(kSearchPath, 1);
  ASSERT_TRUE(RunUntil([&] { return service.Answered(kSearchPath) == 2; }));
  // As in the refresh test, the probe's reply and the Flush show that the late reply has been
  // handled, so the unchanged list means it was dropped and not that it is still to come.
  talvo_test::ReplyRecorder probe;
  api::GetFansList("0", probe.Callback());  // answered after the late reply was read
  ASSERT_TRUE(RunUntil([&] { return probe.calls() == 1; }));
  shell_ui_test::Flush();
  EXPECT_EQ(PeopleIn(*results), std::vector<std::string>{"fast"});

  // A search under way, then "confirm" on an empty edit: the list stays empty.
  service.Hold(kSearchPath, 3);
  edit->SetText(L"late");
  form->FindControl(L"confirm")->SendEvent(ui::kEventClick);
  ASSERT_TRUE(RunUntil([&] { return service.Count(kSearchPath) == 3; }));
  edit->SetText(L"");
  form->FindControl(L"confirm")->SendEvent(ui::kEventClick);
  EXPECT_EQ(results->GetCount(), 0u);
  service.Release(kSearchPath, 3);
  ASSERT_TRUE(RunUntil([&] { return service.Answered(kSearchPath) == 3; }));
  // A fresh recorder, because the first one already has its one call and a wait on it would end at
  // once.
  talvo_test::ReplyRecorder late_probe;
  api::GetFansList("0", late_probe.Callback());
  ASSERT_TRUE(RunUntil([&] { return late_probe.calls() == 1; }));
  shell_ui_test::Flush();
  EXPECT_EQ(results->GetCount(), 0u);
  form->Close();
  ASSERT_TRUE(RunUntil([&] { return registry->GetWindow(L"AddFollowsForm", L"AddFollowsForm") == nullptr; }));
}

}  // namespace

namespace {

constexpr char kProfilePath[] = "/v1/user/simple/info/and/catlist";

UserProfileForm* OpenCard() {
  return dynamic_cast<UserProfileForm*>(
      nim_comp::WindowsManager::GetInstance()->GetWindow(UserProfileForm::kClassName, UserProfileForm::kClassName));
}

TEST_F(SocialListsTest, ARefilledCardClearsAndShowsTheNewRightsAtOnceAndDropsTheEarlierReply) {
  ScriptedService service;
  service.On(kProfilePath, [](const LocalTlsServer::Request& request, int) {
    Json::Value body;
    Json::Reader().parse(request.body, body);
    Json::Value result(Json::objectValue);
    result["nickname"] = "name-" + body["toToken"].asString();
    // Only "a" is followed, so the follow button has to change from disabled to enabled when the
    // card goes over to b.
    result["isFollowed"] = body["toToken"].asString() == "a" ? 1 : 0;
    return Result(result);
  });
  UserProfileForm::Member a;
  a.token = "a";
  // These rights give two actions in the grid, while b further down has none: the count of 2 or 0
  // tells whose rights the card is showing.
  a.rights = kProfileRightAny | kProfileRightKick;
  UserProfileForm::Show(0, a, nullptr);
  UserProfileForm* card = OpenCard();
  ASSERT_NE(card, nullptr);
  // The grid is there before the profile, and the profile leaves it standing.
  auto* grid = static_cast<ui::Box*>(card->FindControl(L"handle_box"));
  ASSERT_EQ(grid->GetCount(), 2u);
  // A mark on the existing button. If the profile reply built the grid again, the new button would
  // lack it, which the count of 2 alone could not reveal.
  grid->GetItemAt(0)->SetDataID(L"before the profile");
  ASSERT_TRUE(RunUntil([&] { return TextOf(card, L"name") == L"name-a"; }));
  EXPECT_EQ(grid->GetItemAt(0)->GetDataID(), L"before the profile") << "the grid was made again";
  auto* follow = dynamic_cast<ui::Button*>(card->FindControl(L"follow"));
  ASSERT_NE(follow, nullptr);
  EXPECT_FALSE(follow->IsEnabled()) << "followed";
  EXPECT_EQ(card->actions().size(), 2u);

  // Refilled for b while a's second reply is still to come.
  service.Hold(kProfilePath, 2);
  UserProfileForm::Show(0, a, nullptr);
  // Showing the same person again asks for the profile again. This is request 2, held here; b's
  // becomes request 3 and passes it.
  ASSERT_TRUE(RunUntil([&] { return service.Count(kProfilePath) == 2; }));
  UserProfileForm::Member b;
  b.token = "b";
  UserProfileForm::Show(0, b, nullptr);
  EXPECT_EQ(OpenCard(), card) << "one card, refilled";
  // This and the next two checks come straight after Show, without a wait: rights, grid and name
  // must change before b's reply, or b's card would offer the actions that a's rights allowed.
  EXPECT_TRUE(card->actions().empty()) << "b's rights at once";
  EXPECT_EQ(static_cast<ui::Box*>(card->FindControl(L"handle_box"))->GetCount(), 0u);
  EXPECT_EQ(TextOf(card, L"name"), L"") << "a's fields gone at once";
  ASSERT_TRUE(RunUntil([&] { return TextOf(card, L"name") == L"name-b"; }));
  // The pointer taken for a's card is still good, because the card was refilled and not replaced.
  EXPECT_TRUE(follow->IsEnabled()) << "b is not followed";
  EXPECT_EQ(follow->GetText(), L"关注");
  service.Release(kProfilePath, 2);
  ASSERT_TRUE(RunUntil([&] { return service.Answered(kProfilePath) == 3; }));
  talvo_test::ReplyRecorder probe;
  api::GetFansList("0", probe.Callback());  // answered after the late reply was read
  ASSERT_TRUE(RunUntil([&] { return probe.calls() == 1; }));
  shell_ui_test::Flush();
  EXPECT_EQ(TextOf(card, L"name"), L"name-b") << "a's late reply is dropped";

  // "homepage": the card goes at once, b's homepage comes a second later.
  const auto clicked = std::chrono::steady_clock::now();
  card->FindControl(L"homepage")->SendEvent(ui::kEventClick);
  ASSERT_TRUE(RunUntil([&] { return OpenCard() == nullptr; }));
  ASSERT_TRUE(RunUntil([&] { return OpenHomepage() != nullptr; }, std::chrono::seconds(10)));
  EXPECT_GE(std::chrono::steady_clock::now() - clicked, std::chrono::milliseconds(900));
  EXPECT_EQ(OpenHomepage()->user_token(), "b");
  OpenHomepage()->Close();
  ASSERT_TRUE(RunUntil([&] { return OpenHomepage() == nullptr; }));
}

// Checks the three buttons against who the card is for and where he sits. "xiamai" needs the
// viewer's own card and either on_seat or self_host; "reward" follows seated alone; "chat" shows
// on everyone's card but the viewer's own.
TEST_F(SocialListsTest, OnlyTheViewersOwnCardOffersToLeaveHisSeatAndOnlyWhileHeSitsOrHosts) {
  ScriptedService service;
  service.On(kProfilePath, [](const LocalTlsServer::Request&, int) { return Result(Json::Value(Json::objectValue)); });
  const AccountInfo saved = AppContext::GetInstance()->GetAccountInfo();
  AccountInfo me = saved;
  me.token = "me-token";
  AppContext::GetInstance()->SetAccountInfo(me);
  struct Case {
    const char* what;
    const char* token;
    // seated and on_seat are separate inputs. The fourth case sets them apart: seated alone brings
    // up "reward" but not "xiamai".
    bool seated;
    bool on_seat;
    bool self_host;
    bool xiamai;
  } cases[] = {
      {"own, on a guest seat", "me-token", true, true, false, true},
      {"own, hosting", "me-token", true, false, true, true},
      {"own, in the audience", "me-token", false, false, false, false},
      {"own, seated by the window's count but on no seat the session knows", "me-token", true, false, false, false},
      {"another, on a guest seat", "other", true, true, false, false},
      {"another, while the viewer hosts", "other", false, false, true, false},
  };
  for (const Case& c : cases) {
    UserProfileForm::Member member;
    member.token = c.token;
    member.seated = c.seated;
    member.on_seat = c.on_seat;
    member.self_host = c.self_host;
    // The card stays open from case to case, so each Show refills it and must hide as well as
    // show: "xiamai" is visible after the second case and has to be gone in the third. The checks
    // do not wait for the profile, so the buttons must follow from the member passed in.
    UserProfileForm::Show(0, member, nullptr);
    UserProfileForm* card = OpenCard();
    ASSERT_NE(card, nullptr) << c.what;
    EXPECT_EQ(card->FindControl(L"xiamai")->IsVisible(), c.xiamai) << c.what;
    EXPECT_EQ(card->FindControl(L"reward")->IsVisible(), c.seated) << c.what;
    EXPECT_EQ(card->FindControl(L"chat")->IsVisible(), std::string(c.token) != "me-token") << c.what;
  }
  OpenCard()->Close();
  ASSERT_TRUE(RunUntil([&] { return OpenCard() == nullptr; }));
  AppContext::GetInstance()->SetAccountInfo(saved);
}

}  // namespace
