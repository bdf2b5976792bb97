// Dispatch orders and radio guard seats end to end. The program's user hosts his own dispatch
// room: B, a member, is told only the host dispatches; the program's order runs (its dialog, the
// order box, the ticker), B taken onto a seat is listed for audition and recorded at the service,
// then taken, and the order stops with the reason chosen. A room_peer host's orders stop when he
// leaves the host seat and when he leaves the room. In the radio room nobody hosts at first (no
// guard ranking, no seat); then its owner hosts: a silver guard asks for his seat through the
// menu, an expired one and the guard of another host are offered the purchase; the program's
// user buys a level (refused first while he has no diamonds) and sees the ranking. The program's
// dialog takes a category from the more-categories window (a second pick replaces the first) and
// the player kind, and the service keeps every key of each push, the last order's id among them.
// Once in real time, a peer's order goes to its second and third 300 while the program's order of
// fewer players says all have been reached. With the service stopped under it, every dispatch
// request fails clearly: a refused stop leaves the order running, the dialogs stay usable, the
// button is given back.
#include <algorithm>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <json/json.h>

#include "e2e/room/room_window_e2e_support.h"

namespace room_window_orders_e2e_test {

using namespace room_window_e2e;

constexpr char kOrderRoomHost[] = "13800000009";  // owner of 100005
constexpr char kPeerOrderRoom[] = "100005";
constexpr char kRadioRoom[] = "100004";
constexpr char kRadioTitle[] = "晚安电台";
constexpr int kRadioHotRow = 0;
constexpr char kRadioOwner[] = "13800000008";
constexpr char kSilverGuard[] = "13800000003";  // 12 days of silver for 13800000008
constexpr char kStartDialog[] = "DispatchOrderForm";
constexpr char kStopDialog[] = "StopDispatchOrderForm";
constexpr char kMoreDialog[] = "SelectMoreCategoryForm";
constexpr char kMoreOption[] = "更多品类 >";
constexpr char kAllReached[] = "已推送给了所有大神";
constexpr char kNoConnection[] = "服务器连接失败";
constexpr char kNetworkProblem[] = "可能网络出现问题，请确认网络连接";
constexpr char kBuyWindow[] = "BuyRadioSeatForm";
constexpr char kRankWindow[] = "GuardRankForm";
constexpr char kOnlyHost[] = "只有当前主持人才可以派单哦~";

// One line of `ctl dispatch-orders`.
struct OrderLine {
  std::string id, room, host;
  bool running = false;
  int pages = 0, god_num = 0;
  std::string reason;
};

class RoomWindowOrdersE2eTest : public RoomWindowE2eTest {
 protected:
  static std::vector<OrderLine> Orders(const std::string& room) {
    std::string out;
    EXPECT_EQ(service_->Ctl({"dispatch-orders", room}, &out), 0) << out;
    std::vector<OrderLine> orders;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
      std::istringstream in(line);
      OrderLine order;
      int running = 0;
      if (in >> order.id >> order.room >> order.host >> running >> order.pages >> order.god_num >> order.reason) {
        order.running = running != 0;
        orders.push_back(order);
      }
    }
    return orders;
  }
  // Until the room's orders satisfy `wanted` (the service answers the request before it is seen).
  static ::testing::AssertionResult OrdersAre(const std::string& room, const std::string& what,
                                              const std::function<bool(const std::vector<OrderLine>&)>& wanted) {
    std::vector<OrderLine> last;
    if (talvo_test::WaitUntil([&] { return wanted(last = Orders(room)); }, 20s)) return ::testing::AssertionSuccess();
    std::string seen;
    for (const OrderLine& o : last) seen += o.id + " " + (o.running ? "running " : "stopped ") + o.reason + "\n";
    return ::testing::AssertionFailure() << what << ": " << seen;
  }
  // Until the service lists the account in the room's chat room (after a restart it knows
  // nobody until each program's link comes back and enters again).
  static ::testing::AssertionResult InChatRoom(const std::string& room, const std::string& token) {
    std::string out;
    const bool in = talvo_test::WaitUntil([&] {
      out.clear();
      if (service_->Ctl({"room-members", room}, &out) != 0) return false;
      Json::Value members;
      if (!Json::Reader().parse(out, members) || !members.isArray()) return false;
      return std::any_of(members.begin(), members.end(),
                         [&](const Json::Value& m) { return m["account_id"].asString() == token; });
    }, 60s);
    if (in) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << token << " not in the chat room of " << room << ": " << out;
  }
  static std::string AuditionRecords(const std::string& id) {
    std::string out;
    EXPECT_EQ(service_->Ctl({"audition-records", id}, &out), 0) << out;
    return out;
  }
  // The order's records, "token type" each.
  static std::vector<std::string> Records(const std::string& id) {
    std::vector<std::string> records;
    std::istringstream lines(AuditionRecords(id));
    for (std::string line; std::getline(lines, line);) {
      if (line.rfind(id + " ", 0) == 0) records.push_back(line.substr(id.size() + 1));
    }
    return records;
  }
  // Until the peer's window satisfies `wanted`.
  static ::testing::AssertionResult Sees(Peer& p, const std::string& what, const RoomPeer::Predicate& wanted,
                                         Json::Value* state = nullptr) {
    const Json::Value last =
        p.peer.WaitForState([&](const Json::Value& s) { return s["window"].asBool() && wanted(s); }, 20s);
    if (state) *state = last;
    if (!last.isNull() && wanted(last)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << what << " at " << p.nickname << "\n" << last;
  }
  static bool Toasted(Peer& p, const std::string& text) {
    return !p.peer.WaitFor("toast", 20s, [&](const Json::Value& e) { return e["text"].asString() == text; }).isNull();
  }
  ::testing::AssertionResult Box(const std::string& name, const std::string& text) {
    // Within the order box: rows of the member and message lists have labels of these names too.
    return driver().WaitForText(ControlRef{kRoom, name, -1, "box_dispatch_order"}, text, 15s);
  }
  // `ctl dispatch-pushes` of one order: page and keys, in order.
  static std::vector<std::pair<int, Json::Value>> Pushes(const std::string& id) {
    std::string out;
    EXPECT_EQ(service_->Ctl({"dispatch-pushes", id}, &out), 0) << out;
    std::vector<std::pair<int, Json::Value>> pushes;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
      std::istringstream in(line);
      std::string order;
      int page = -1;
      if (!(in >> order >> page) || order != id) continue;
      std::string keys;
      std::getline(in, keys);
      Json::Value object;
      std::string errors;
      std::istringstream json(keys);
      EXPECT_TRUE(Json::parseFromStream(Json::CharReaderBuilder(), json, &object, &errors)) << line;
      pushes.emplace_back(page, object);
    }
    return pushes;
  }
  // How many toasts of that text the program showed so far.
  size_t ToastCount(const std::string& text) {
    const auto toasts = driver().Toasts();
    return static_cast<size_t>(std::count(toasts.begin(), toasts.end(), text));
  }
  ::testing::AssertionResult ToastedAgain(const std::string& text, size_t before) {
    if (talvo_test::WaitUntil([&] { return ToastCount(text) > before; }, 30s)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "no new toast \"" << text << "\"";
  }
  // The program's dispatch dialog from the button, its categories listed.
  ::testing::AssertionResult OpenStartDialog() {
    if (auto r = driver().WaitForClickable({kRoom, "btn_dispatch_order"}, 20s); !r) return r;
    if (auto r = driver().Click({kRoom, "btn_dispatch_order"}); !r) return r;
    if (auto r = driver().WaitForWindow(kStartDialog, 20s); !r) return r;
    return driver().WaitForControl({kStartDialog, "category_opt", 5}, [](const ControlInfo& c) {
      return c.visible && c.text == kMoreOption;
    }, "the categories and more", 15s);
  }
  // Option `index` of the more-categories window once its groups came, then the window gone.
  ::testing::AssertionResult PickMore(int index, const std::string& name) {
    if (auto r = driver().WaitForWindow(kMoreDialog, 15s); !r) return r;
    if (auto r = driver().WaitForControl({kMoreDialog, "category_opt", index}, [&](const ControlInfo& c) {
          return c.visible && c.text == name;
        }, name, 20s); !r) {
      return r;
    }
    if (auto r = driver().Click({kMoreDialog, "category_opt", index}); !r) return r;
    return driver().WaitForWindowGone(kMoreDialog, 15s);
  }
  std::vector<std::string> CategoryTexts() {
    std::vector<std::string> texts;
    for (const ControlInfo& c : driver().Controls({kStartDialog, "category_opt"})) texts.push_back(c.text);
    return texts;
  }

  void TakeHostSeat(Peer& seen_by) {
    ASSERT_TRUE(driver().Click({kRoom, "seat_view_master"}));
    ASSERT_TRUE(Sees(seen_by, "the program's user hosts",
                     [&](const Json::Value& s) { return s["seats"][0]["token"].asString() == program_token_; }));
  }

  Peer c_;
};

TEST_F(RoomWindowOrdersE2eTest, TheHostsOrderRunsListsAuditionsAndStopsWithItsReason) {
  ASSERT_NO_FATAL_FAILURE(EnterFromLobby(kOwnRoomHotRow, kOwnRoomTitle, [this] { Join(b_, kMember, kOwnRoomId); }));
  ASSERT_NO_FATAL_FAILURE(LearnProgramToken(b_));
  ASSERT_TRUE(RoomLoaded());
  ASSERT_NO_FATAL_FAILURE(TakeHostSeat(b_));

  // B is no host: the toast, and no category request.
  b_.peer.Send("order click");
  EXPECT_TRUE(Toasted(b_, kOnlyHost)) << b_.peer.Transcript();
  EXPECT_EQ(b_.peer.State()["requests"].get("api::GetDispatchOrderCategory", 0).asInt(), 0);

  // The program's order: the service's categories in the dialog, the second one to women from
  // 10 diamonds up. The button shows once the program's own window knows its user hosts.
  ASSERT_TRUE(driver().WaitForVisible({kRoom, "btn_dispatch_order"}, true, 20s));
  ASSERT_TRUE(driver().Click({kRoom, "btn_dispatch_order"}));
  ASSERT_TRUE(driver().WaitForWindow(kStartDialog, 15s));
  ASSERT_TRUE(driver().WaitForControl({kStartDialog, "category_opt", 5}, [](const ControlInfo& c) { return c.visible; },
                                      "five categories and more", 15s));
  const auto categories = driver().Controls({kStartDialog, "category_opt"});
  ASSERT_EQ(categories.size(), 6u);
  EXPECT_EQ(categories[0].text, "王者荣耀");
  EXPECT_EQ(categories[1].text, "英雄联盟");
  EXPECT_EQ(categories[5].text, "更多品类 >");
  ASSERT_TRUE(driver().Click({kStartDialog, "category_opt", 1}));
  ASSERT_TRUE(driver().Click({kStartDialog, "gender_opt", 2}));
  ASSERT_TRUE(driver().Type({kStartDialog, "min_price"}, "10"));
  ASSERT_TRUE(driver().Type({kStartDialog, "remark_edit"}, "来个大神"));
  ASSERT_TRUE(driver().Click({kStartDialog, "start_dispatch"}));
  EXPECT_TRUE(driver().WaitForWindowGone(kStartDialog, 15s));

  // The order box, the ticker and the cooldown; the service pushed to its 760 women.
  EXPECT_TRUE(Box("category", "品类：英雄联盟"));
  EXPECT_TRUE(Box("gender", "性别：女"));
  EXPECT_TRUE(Box("price", "价格：10 - 不限"));
  EXPECT_TRUE(Box("god", "大神：全部"));
  EXPECT_TRUE(Box("remark", "备注：来个大神"));
  EXPECT_TRUE(Box("btn_dispatch_order", "结束派单"));
  EXPECT_TRUE(driver().WaitForControl({kRoom, "order_time"}, [](const ControlInfo& c) {
    return c.text.size() == 8 && c.text.rfind("00:00:", 0) == 0 && c.text != "00:00:00";
  }, "the order time ticking", 15s));
  EXPECT_TRUE(driver().WaitForControl({kRoom, "push_god_num"}, [](const ControlInfo& c) {
    const std::string prefix = "已推送给", suffix = "位大神";
    if (c.text.rfind(prefix, 0) != 0 || c.text.size() <= prefix.size() + suffix.size()) return false;
    const int n = std::stoi(c.text.substr(prefix.size()));
    return n > 0 && n <= 300;
  }, "players reached, at most 300", 20s));
  EXPECT_TRUE(driver().WaitForControl({kRoom, "lb_next_time"}, [](const ControlInfo& c) {
    return c.visible && c.text.size() == 5 && c.text.front() == '(' && c.text.substr(3) == "s)" && c.text[1] == '5';
  }, "the cooldown (5Ns)", 15s));
  EXPECT_TRUE(driver().WaitForEnabled({kRoom, "btn_continue_dispatch"}, false));
  ASSERT_TRUE(OrdersAre(kOwnRoomId, "one running order", [&](const std::vector<OrderLine>& o) {
    return o.size() == 1 && o[0].running && o[0].host == program_token_ && o[0].god_num == 760 && o[0].pages == 1;
  }));
  const std::string order_id = Orders(kOwnRoomId)[0].id;

  // B taken onto a seat: listed once under the order's number, recorded as auditioned, then taken.
  ASSERT_NO_FATAL_FAILURE(Accepted(b_, "01 seatType=5"));
  ASSERT_TRUE(talvo_test::WaitUntil([&] { return Listed("wait_list1", b_.token); })) << "B's request row";
  ASSERT_TRUE(driver().Click({kRoom, "opt_wait_2"}));
  ASSERT_TRUE(ClickShown("shangmai", b_.token));
  ASSERT_TRUE(Sees(b_, "B seated", [&](const Json::Value& s) { return GuestSeatOf(s, b_.token) >= 0; }));
  ASSERT_TRUE(driver().WaitForVisible({kRoom, "opt_wait_3"}, true, 15s));
  ASSERT_TRUE(driver().Click({kRoom, "opt_wait_3"}));
  EXPECT_TRUE(driver().WaitForText({kRoom, "audition_header", -1, "wait_list2"}, "001   试音列表", 15s));
  EXPECT_TRUE(ShowsBelow("wait_list2", "nickname_label", [&](const ControlInfo& c) { return c.text == b_.nickname; },
                         "B's audition row"));
  EXPECT_TRUE(talvo_test::WaitUntil([&] { return Records(order_id) == std::vector<std::string>{b_.token + " 2"}; }, 20s))
      << AuditionRecords(order_id) << " for " << b_.token;
  ASSERT_TRUE(ClickShown("take_away_cb", "wait_list2"));
  EXPECT_TRUE(talvo_test::WaitUntil([&] { return Records(order_id) == std::vector<std::string>{b_.token + " 3"}; }, 20s))
      << AuditionRecords(order_id) << " for " << b_.token;
  EXPECT_EQ(driver().Controls({kRoom, "take_away_cb", -1, "wait_list2"}).size(), 1u) << "B listed once";

  // The stop, with the reason chosen; the box keeps the order and says when it began.
  ASSERT_TRUE(driver().Click({kRoom, "btn_dispatch_order"}));
  ASSERT_TRUE(driver().WaitForWindow(kStopDialog, 15s));
  ASSERT_TRUE(driver().Click({kStopDialog, "opt_reward"}));
  ASSERT_TRUE(driver().Click({kStopDialog, "btn_stop_dispatch"}));
  EXPECT_TRUE(Box("order_time", "已结束派单"));
  EXPECT_TRUE(driver().WaitForControl({kRoom, "send_time"}, [](const ControlInfo& c) {
    return c.visible && c.text.rfind("发起时间：20", 0) == 0;
  }, "the start time", 15s));
  EXPECT_TRUE(Box("btn_dispatch_order", "开始派单"));
  EXPECT_TRUE(Box("category", "品类：英雄联盟"));
  EXPECT_TRUE(driver().WaitForVisible({kRoom, "lb_next_time"}, false));
  EXPECT_TRUE(OrdersAre(kOwnRoomId, "stopped for reward", [&](const std::vector<OrderLine>& o) {
    return o.size() == 1 && !o[0].running && o[0].reason == "reward";
  }));
}

TEST_F(RoomWindowOrdersE2eTest, APeersOrderStopsWhenHeLeavesTheHostSeatAndWhenHeLeavesTheRoom) {
  ASSERT_NO_FATAL_FAILURE(Join(a_, kOrderRoomHost, kPeerOrderRoom));
  ASSERT_NO_FATAL_FAILURE(Accepted(a_, "13 relationToken=" + a_.token));
  ASSERT_TRUE(Sees(a_, "A hosts", [&](const Json::Value& s) { return s["seats"][0]["token"].asString() == a_.token; }));
  const size_t n = Orders(kPeerOrderRoom).size();  // the other tests' orders in the room

  // Men, any price: the box as the peer's window draws it; 720 men at the service.
  a_.peer.Send("order click");
  a_.peer.Send("order start 0 1 - -");
  const Json::Value dialog = a_.peer.WaitFor("order_dialog", 20s);
  ASSERT_FALSE(dialog.isNull()) << a_.peer.Transcript();
  EXPECT_EQ(dialog["categories"].size(), 6u) << dialog;
  EXPECT_EQ(dialog["categories"][5].asString(), "更多品类 >") << "last";
  Json::Value state;
  ASSERT_TRUE(Sees(a_, "the order box", [](const Json::Value& s) {
    return s["order"]["running"].asBool() && s["order"]["box_visible"].asBool();
  }, &state));
  const Json::Value& box = state["order"];
  EXPECT_EQ(box["category"].asString(), "品类：王者荣耀");
  EXPECT_EQ(box["gender"].asString(), "性别：男");
  EXPECT_EQ(box["price"].asString(), "价格：0 - 不限");
  EXPECT_EQ(box["button"].asString(), "结束派单");
  EXPECT_FALSE(box["continue_enabled"].asBool());
  ASSERT_TRUE(OrdersAre(kPeerOrderRoom, "A's order", [&](const std::vector<OrderLine>& o) {
    return o.size() == n + 1 && o[n].running && o[n].host == a_.token && o[n].god_num == 720;
  }));

  // He leaves the host seat: his window stops the order (no reason given: "discard").
  ASSERT_NO_FATAL_FAILURE(Accepted(a_, "14"));
  EXPECT_TRUE(OrdersAre(kPeerOrderRoom, "stopped on leaving the host seat", [&](const std::vector<OrderLine>& o) {
    return o.size() == n + 1 && !o[n].running && o[n].reason == "discard";
  }));
  EXPECT_TRUE(Sees(a_, "the box ended", [](const Json::Value& s) {
    return !s["order"]["running"].asBool() && s["order"]["time"].asString() == "已结束派单";
  }));

  // Host again, a new order (a new id), then he leaves the room: stopped as well.
  ASSERT_NO_FATAL_FAILURE(Accepted(a_, "13 relationToken=" + a_.token));
  ASSERT_TRUE(Sees(a_, "A hosts again", [&](const Json::Value& s) {
    return s["seats"][0]["token"].asString() == a_.token && s["order"]["button_enabled"].asBool();
  }));
  a_.peer.Send("order click");
  a_.peer.Send("order start 3 0 5 50 fast");
  ASSERT_TRUE(Sees(a_, "the second order", [](const Json::Value& s) { return s["order"]["running"].asBool(); }, &state));
  EXPECT_EQ(state["order"]["price"].asString(), "价格：5 - 50");
  EXPECT_EQ(state["order"]["remark"].asString(), "备注：fast");
  ASSERT_TRUE(OrdersAre(kPeerOrderRoom, "the second order", [&](const std::vector<OrderLine>& o) {
    return o.size() == n + 2 && o[n + 1].running && o[n + 1].id != o[n].id;
  }));
  a_.peer.Send("leave");
  EXPECT_TRUE(OrdersAre(kPeerOrderRoom, "stopped on leaving", [&](const std::vector<OrderLine>& o) {
    return o.size() == n + 2 && !o[n + 1].running && o[n + 1].reason == "discard";
  }));
}

// Once in real time (the unit tests run the clock for the rest): a minute after the start the
// order goes to the next 300 players, "continue" waits its minute again, and a minute later the
// third 300 are pushed ("page" 2). Meanwhile the program's order, to 250 players only, says at
// its first "continue" that all have been reached, and asks the service nothing.
TEST_F(RoomWindowOrdersE2eTest, AnOrderGoesToTheNextPlayersAMinuteAfterItsStart) {
  ASSERT_NO_FATAL_FAILURE(EnterFromLobby(kOwnRoomHotRow, kOwnRoomTitle, [this] {
    JoinAll({{a_, kOrderRoomHost, kPeerOrderRoom}, {b_, kMember, kOwnRoomId}});
  }));
  ASSERT_NO_FATAL_FAILURE(LearnProgramToken(b_));
  ASSERT_TRUE(RoomLoaded());
  ASSERT_NO_FATAL_FAILURE(TakeHostSeat(b_));
  ASSERT_NO_FATAL_FAILURE(Accepted(a_, "13 relationToken=" + a_.token));
  ASSERT_TRUE(Sees(a_, "A hosts", [&](const Json::Value& s) { return s["seats"][0]["token"].asString() == a_.token; }));
  const size_t n = Orders(kPeerOrderRoom).size();
  const size_t own = Orders(kOwnRoomId).size();
  a_.peer.Send("order click");
  a_.peer.Send("order start 2 2 - -");
  ASSERT_TRUE(Sees(a_, "the order runs", [](const Json::Value& s) {
    return s["order"]["running"].asBool() && !s["order"]["continue_enabled"].asBool() &&
           s["order"]["next_visible"].asBool();
  }));
  ASSERT_TRUE(OrdersAre(kPeerOrderRoom, "A's order", [&](const std::vector<OrderLine>& o) {
    return o.size() == n + 1 && o[n].running && o[n].god_num == 760;
  }));
  const std::string a_order = Orders(kPeerOrderRoom)[n].id;

  // The program's order, while only 250 men listen.
  ASSERT_EQ(service_->Ctl({"dispatch-players", "250", "250"}), 0);
  ASSERT_TRUE(OpenStartDialog());
  ASSERT_TRUE(driver().Click({kStartDialog, "gender_opt", 1}));
  ASSERT_TRUE(driver().Click({kStartDialog, "start_dispatch"}));
  const bool small_started = OrdersAre(kOwnRoomId, "the program's order", [&](const std::vector<OrderLine>& o) {
    return o.size() == own + 1 && o[own].running && o[own].god_num == 250;
  });
  ASSERT_EQ(service_->Ctl({"dispatch-players", "720", "760"}), 0);
  ASSERT_TRUE(small_started);
  const std::string own_order = Orders(kOwnRoomId)[own].id;

  const Json::Value ready = a_.peer.WaitForState(
      [](const Json::Value& s) { return s["order"]["continue_enabled"].asBool(); }, 120s);
  ASSERT_TRUE(ready["order"]["continue_enabled"].asBool()) << ready["order"];
  EXPECT_FALSE(ready["order"]["next_visible"].asBool()) << ready["order"];
  a_.peer.Send("order continue");
  EXPECT_TRUE(OrdersAre(kPeerOrderRoom, "the second page pushed", [&](const std::vector<OrderLine>& o) {
    return o.size() == n + 1 && o[n].running && o[n].pages == 2 && o[n].god_num == 760;
  }));
  EXPECT_TRUE(Sees(a_, "continue waits again", [](const Json::Value& s) {
    const std::string next = s["order"]["next"].asString();
    return !s["order"]["continue_enabled"].asBool() && s["order"]["next_visible"].asBool() && next.size() == 5 &&
           next[0] == '(' && (next[1] == '5' || next.substr(1, 2) == "60");
  }));

  // The program's minute is up: every one of its 250 has been reached; nothing is sent.
  ASSERT_TRUE(driver().WaitForClickable({kRoom, "btn_continue_dispatch"}, 120s));
  const size_t reached_before = ToastCount(kAllReached);
  ASSERT_TRUE(driver().Click({kRoom, "btn_continue_dispatch"}));
  EXPECT_TRUE(ToastedAgain(kAllReached, reached_before));
  EXPECT_TRUE(driver().WaitForControl({kRoom, "push_god_num"}, [](const ControlInfo& c) {
    const std::string prefix = "已推送给", suffix = "位大神";
    if (c.text.rfind(prefix, 0) != 0 || c.text.size() <= prefix.size() + suffix.size()) return false;
    const int shown = std::stoi(c.text.substr(prefix.size()));
    return shown > 0 && shown <= 250;
  }, "never more than its 250", 15s));
  const auto own_pushes = Pushes(own_order);
  ASSERT_EQ(own_pushes.size(), 1u) << "only the start reached the service";
  EXPECT_EQ(Orders(kOwnRoomId)[own].pages, 1);

  // A's second minute: the third 300 ("page" 2), each push with its page and the order's id.
  const Json::Value again = a_.peer.WaitForState(
      [](const Json::Value& s) { return s["order"]["continue_enabled"].asBool(); }, 120s);
  ASSERT_TRUE(again["order"]["continue_enabled"].asBool()) << again["order"];
  a_.peer.Send("order continue");
  EXPECT_TRUE(OrdersAre(kPeerOrderRoom, "the third page pushed", [&](const std::vector<OrderLine>& o) {
    return o.size() == n + 1 && o[n].running && o[n].pages == 3;
  }));
  const auto pushes = Pushes(a_order);
  ASSERT_EQ(pushes.size(), 3u);
  for (int page = 0; page < 3; ++page) {
    EXPECT_EQ(pushes[page].first, page);
    EXPECT_EQ(pushes[page].second["page"].asString(), std::to_string(page));
    EXPECT_EQ(pushes[page].second["dispatchId"].asString(), page == 0 ? "" : a_order) << page;
    EXPECT_EQ(pushes[page].second["godGender"].asString(), "0") << page;
  }
  a_.peer.Send("leave");
  EXPECT_TRUE(OrdersAre(kPeerOrderRoom, "stopped on leaving", [&](const std::vector<OrderLine>& o) {
    return o.size() == n + 1 && !o[n].running;
  }));
}

// The program's dialog: two picks in the more-categories window (the second replaces the first),
// the player kind and every key of the push as the service received it; the next order of the
// same window names the last one's id.
TEST_F(RoomWindowOrdersE2eTest, APickFromMoreCategoriesAndThePlayerKindReachTheServiceWithEveryPushKey) {
  ASSERT_NO_FATAL_FAILURE(EnterFromLobby(kOwnRoomHotRow, kOwnRoomTitle, [this] { Join(b_, kMember, kOwnRoomId); }));
  ASSERT_NO_FATAL_FAILURE(LearnProgramToken(b_));
  ASSERT_TRUE(RoomLoaded());
  ASSERT_NO_FATAL_FAILURE(TakeHostSeat(b_));
  const size_t n = Orders(kOwnRoomId).size();

  ASSERT_TRUE(OpenStartDialog());
  ASSERT_TRUE(driver().Click({kStartDialog, "category_opt", 5}));
  ASSERT_TRUE(driver().WaitForWindow(kMoreDialog, 15s));
  ASSERT_TRUE(driver().WaitForControl({kMoreDialog, "lb_name", 2}, [](const ControlInfo& c) { return c.text == "娱乐"; },
                                      "three groups", 20s));
  const auto groups = driver().Controls({kMoreDialog, "lb_name"});
  ASSERT_EQ(groups.size(), 3u);
  EXPECT_EQ(groups[0].text, "手游");
  EXPECT_EQ(groups[1].text, "端游");
  ASSERT_TRUE(PickMore(1, "蛋仔派对"));
  EXPECT_TRUE(driver().WaitForControl({kStartDialog, "category_opt", 5}, [](const ControlInfo& c) {
    return c.text == "蛋仔派对" && c.checked;
  }, "the pick chosen before more", 15s));
  EXPECT_EQ(CategoryTexts(), (std::vector<std::string>{"王者荣耀", "英雄联盟", "绝地求生", "声优聊天", "和平精英",
                                                       "蛋仔派对", kMoreOption}));

  ASSERT_TRUE(driver().Click({kStartDialog, "category_opt", 6}));
  ASSERT_TRUE(PickMore(6, "守望先锋"));
  EXPECT_TRUE(driver().WaitForControl({kStartDialog, "category_opt", 5}, [](const ControlInfo& c) {
    return c.text == "守望先锋" && c.checked;
  }, "the second pick in the first one's place", 15s));
  EXPECT_EQ(CategoryTexts(), (std::vector<std::string>{"王者荣耀", "英雄联盟", "绝地求生", "声优聊天", "和平精英",
                                                       "守望先锋", kMoreOption}));
  const auto kinds = driver().Controls({kStartDialog, "god_opt"});
  ASSERT_EQ(kinds.size(), 3u);
  EXPECT_EQ(kinds[1].text, "新大神");
  ASSERT_TRUE(driver().Click({kStartDialog, "gender_opt", 1}));
  ASSERT_TRUE(driver().Click({kStartDialog, "god_opt", 1}));
  ASSERT_TRUE(driver().Type({kStartDialog, "min_price"}, "20"));
  ASSERT_TRUE(driver().Type({kStartDialog, "max_price"}, "80"));
  ASSERT_TRUE(driver().Type({kStartDialog, "remark_edit"}, "开黑 \"上分\""));
  ASSERT_TRUE(driver().Click({kStartDialog, "start_dispatch"}));
  EXPECT_TRUE(driver().WaitForWindowGone(kStartDialog, 15s));

  EXPECT_TRUE(Box("category", "品类：守望先锋"));
  EXPECT_TRUE(driver().WaitForVisible({kRoom, "btn_continue_dispatch"}, true, 15s)) << "continue shown, cooling";
  EXPECT_TRUE(driver().WaitForEnabled({kRoom, "btn_continue_dispatch"}, false, 15s));
  EXPECT_TRUE(Box("god", "大神：新大神"));
  EXPECT_TRUE(Box("gender", "性别：男"));
  EXPECT_TRUE(Box("price", "价格：20 - 80"));
  ASSERT_TRUE(OrdersAre(kOwnRoomId, "the order", [&](const std::vector<OrderLine>& o) {
    return o.size() == n + 1 && o[n].running && o[n].god_num == 720;
  }));
  const std::string first = Orders(kOwnRoomId)[n].id;
  Json::Value sent(Json::objectValue);
  sent["catName"] = "守望先锋";
  sent["playCategory"] = "23";
  sent["ruzeRazoId"] = kOwnRoomId;
  sent["godGender"] = "1";
  sent["playCity"] = "全国";
  sent["memo"] = "开黑 \"上分\"";
  sent["godType"] = "0";
  sent["dispatchPriceId"] = "";
  sent["page"] = "0";
  sent["content"] = "";
  sent["dispatchId"] = "";
  sent["priceStart"] = "20";
  sent["priceEnd"] = "80";
  auto pushes = Pushes(first);
  ASSERT_EQ(pushes.size(), 1u);
  EXPECT_EQ(pushes[0].second, sent);

  // Stopped, then the next order of this window: the first category, any gender, no prices.
  ASSERT_TRUE(driver().Click({kRoom, "btn_dispatch_order"}));
  ASSERT_TRUE(driver().WaitForWindow(kStopDialog, 15s));
  ASSERT_TRUE(driver().Click({kStopDialog, "btn_stop_dispatch"}));
  ASSERT_TRUE(OrdersAre(kOwnRoomId, "stopped", [&](const std::vector<OrderLine>& o) {
    return o.size() == n + 1 && !o[n].running && o[n].reason == "success";
  }));
  ASSERT_TRUE(Box("order_time", "已结束派单"));
  EXPECT_TRUE(driver().WaitForVisible({kRoom, "btn_continue_dispatch"}, false, 15s)) << "no continue without an order";
  ASSERT_TRUE(OpenStartDialog());
  EXPECT_EQ(CategoryTexts().size(), 6u) << "a new dialog has no pick of the last one";
  ASSERT_TRUE(driver().Click({kStartDialog, "start_dispatch"}));
  ASSERT_TRUE(OrdersAre(kOwnRoomId, "the next order", [&](const std::vector<OrderLine>& o) {
    return o.size() == n + 2 && o[n + 1].running;
  }));
  pushes = Pushes(Orders(kOwnRoomId)[n + 1].id);
  ASSERT_EQ(pushes.size(), 1u);
  sent["catName"] = "王者荣耀";
  sent["playCategory"] = "1";
  sent["godGender"] = "";
  sent["memo"] = "";
  sent["dispatchId"] = first;
  sent["priceStart"] = "0";
  sent["priceEnd"] = "-1";
  EXPECT_EQ(pushes[0].second, sent);
  EXPECT_TRUE(Box("god", "大神：全部"));
}

TEST_F(RoomWindowOrdersE2eTest, GuardSeatsAreAskedForBoughtAndRanked) {
  ASSERT_NO_FATAL_FAILURE(EnterFromLobby(kRadioHotRow, kRadioTitle, [this] {
    JoinAll({{a_, kRadioOwner, kRadioRoom}, {b_, kSilverGuard, kRadioRoom}});
  }));
  ASSERT_NO_FATAL_FAILURE(LearnProgramToken(b_));
  ASSERT_TRUE(RoomLoaded());

  // Nobody hosts: no ranking, no seat.
  ASSERT_TRUE(driver().Click({kRoom, "btn_guard_rank"}));
  EXPECT_TRUE(driver().WaitForToast("暂无守护", 15s));
  b_.peer.Send("guard ask -2");
  EXPECT_TRUE(Toasted(b_, "暂无主持人，无法上麦~")) << b_.peer.Transcript();

  // The owner hosts. B's menu: his silver seat with its time left; it asks for a silver seat.
  ASSERT_NO_FATAL_FAILURE(Accepted(a_, "13 relationToken=" + a_.token));
  ASSERT_TRUE(Sees(b_, "A hosts", [&](const Json::Value& s) { return s["seats"][0]["token"].asString() == a_.token; }));
  // The menu opens with the answer to B's request, as his seats are known: picked from only then.
  b_.peer.Send("guard ask -2");
  ASSERT_TRUE(Sees(b_, "B's silver seat known", [](const Json::Value& s) {
    return s["guard_seats"].size() == 1 && s["guard_seats"][0]["seat_type"].asInt() == 2;
  })) << b_.peer.Transcript();
  b_.peer.Send("guard pick silver");
  const Json::Value menu = b_.peer.WaitFor("guard_menu", 20s);
  ASSERT_FALSE(menu.isNull()) << b_.peer.Transcript();
  EXPECT_EQ(menu["items"]["silver"].asString(), "(剩余12天)") << menu;
  EXPECT_EQ(menu["items"]["gold"].asString(), "") << menu;
  EXPECT_EQ(menu["items"]["copper"].asString(), "") << menu;
  EXPECT_TRUE(Sees(a_, "B asks for silver", [&](const Json::Value& s) { return WaitsIn(s, b_.token); }))
      << b_.peer.Transcript();
  ASSERT_NO_FATAL_FAILURE(Accepted(b_, "02"));
  // Asked again only once his own window no longer has him queued (then it asks nothing).
  ASSERT_TRUE(Sees(b_, "B no longer queued", [&](const Json::Value& s) { return !WaitsIn(s, b_.token); }));

  // The program's user (gold for the owner) buys silver: the service tells the room, and his
  // menu then shows silver held for 30 days; it asks for a silver seat. His window knows A hosts
  // before he clicks (else it says nobody hosts, and shows no menu).
  ASSERT_TRUE(ShowsBelow(
      "seat_view_master", "speaker_name",
      [&](const ControlInfo& c) { return c.text.find(a_.nickname) != std::string::npos; }, "A on the host seat"));
  ASSERT_TRUE(driver().Click({kRoom, "seat_view_1"}));
  ASSERT_TRUE(driver().WaitForWindow("CMenuWnd", 15s));
  const auto times = driver().Controls({"CMenuWnd", "timeDiff"});
  ASSERT_EQ(times.size(), 3u);
  EXPECT_EQ(times[0].text, "(剩余30天)");
  EXPECT_EQ(times[1].text, "");
  ASSERT_TRUE(driver().PickMenuItem("silver", 15s));
  ASSERT_TRUE(driver().WaitForWindow(kBuyWindow, 15s));
  EXPECT_TRUE(driver().WaitForText({kBuyWindow, "lb_price_silver"}, "330/30天", 15s));
  EXPECT_TRUE(driver().WaitForText({kBuyWindow, "lb_price_gold"}, "520/30天", 15s));
  EXPECT_TRUE(driver().WaitForText({kBuyWindow, "btn_buy_gold"}, "续费"));
  EXPECT_TRUE(driver().WaitForText({kBuyWindow, "btn_buy_silver"}, "立即开通"));
  EXPECT_TRUE(driver().WaitForText({kBuyWindow, "lb_time_diff_gold"}, "(剩余30天)"));
  // Refused first (no diamonds left): the service's reason is told, the window stays, and the
  // next click is sent again.
  std::string held;
  ASSERT_EQ(service_->Ctl({"diamonds", talvo_test::ServiceFixture::kDemoMobile}, &held), 0) << held;
  held.erase(held.find_last_not_of(" \n") + 1);
  ASSERT_EQ(service_->Ctl({"diamonds", talvo_test::ServiceFixture::kDemoMobile, "0"}), 0);
  ASSERT_TRUE(driver().WaitForClickable({kBuyWindow, "btn_buy_silver"}, 15s));
  ASSERT_TRUE(driver().Click({kBuyWindow, "btn_buy_silver"}));
  EXPECT_TRUE(driver().WaitForToast("钻石不足", 15s));
  EXPECT_TRUE(driver().Window(kBuyWindow).has_value()) << "a refused purchase closed the window";
  ASSERT_EQ(service_->Ctl({"diamonds", talvo_test::ServiceFixture::kDemoMobile, held}), 0) << held;
  ASSERT_TRUE(driver().Click({kBuyWindow, "btn_buy_silver"}));
  EXPECT_TRUE(driver().WaitForToast("购买成功", 15s));
  const Json::Value opened = a_.peer.WaitFor("msg", 20s, [](const Json::Value& m) { return m["custom_type"].asInt() == 317; });
  EXPECT_FALSE(opened.isNull()) << a_.peer.Transcript();
  ASSERT_TRUE(driver().WaitForWindowGone(kBuyWindow, 15s));
  ASSERT_TRUE(driver().Click({kRoom, "seat_view_1"}));
  ASSERT_TRUE(driver().WaitForControl({"CMenuWnd", "timeDiff", 1}, [](const ControlInfo& c) {
    return c.text == "(剩余30天)";
  }, "silver held", 15s));
  ASSERT_TRUE(driver().PickMenuItem("silver", 15s));
  EXPECT_TRUE(Sees(a_, "the program asks for silver", [&](const Json::Value& s) { return WaitsIn(s, program_token_); }));

  // The ranking: ranks from 1, the buyer among them.
  ASSERT_TRUE(driver().Click({kRoom, "btn_guard_rank"}));
  ASSERT_TRUE(driver().WaitForWindow(kRankWindow, 15s));
  ASSERT_TRUE(driver().WaitForControl({kRankWindow, "number", 1}, [](const ControlInfo& c) { return c.text == "2"; },
                                      "two ranks", 15s));
  const auto numbers = driver().Controls({kRankWindow, "number"});
  const auto names = driver().Controls({kRankWindow, "name"});
  for (size_t i = 0; i < numbers.size(); ++i) EXPECT_EQ(numbers[i].text, std::to_string(i + 1));
  bool listed = false;
  for (const ControlInfo& name : names) listed = listed || name.text == "小鹿主持";
  EXPECT_TRUE(listed) << "the program's user ranked";


  // Another host, the program's user: B's seats are asked for him, and the old ones are gone.
  ASSERT_TRUE(driver().CloseWindow(kRankWindow));
  a_.peer.Send("reject " + program_token_);
  ASSERT_TRUE(Sees(a_, "the program's request refused", [&](const Json::Value& s) { return !WaitsIn(s, program_token_); }));
  ASSERT_NO_FATAL_FAILURE(Accepted(a_, "14"));
  // The program's window knows the seat is free before its user clicks it.
  ASSERT_TRUE(ShowsBelow("seat_view_master", "speaker_name", [](const ControlInfo& c) { return c.text.empty(); },
                         "the host seat free"));
  ASSERT_NO_FATAL_FAILURE(TakeHostSeat(b_));
  ASSERT_EQ(service_->Ctl({"guard-seat", talvo_test::ServiceFixture::kDemoMobile, kSilverGuard, "bronze", "5"}), 0);
  b_.peer.Send("guard ask -2");
  ASSERT_TRUE(Sees(b_, "only the new host's seat held", [](const Json::Value& s) {
    return s["guard_seats"].size() == 1 && s["guard_seats"][0]["seat_type"].asInt() == 3;
  })) << b_.peer.Transcript();
  b_.peer.Send("guard pick copper");
  const Json::Value second = b_.peer.WaitFor("guard_menu", 20s);
  ASSERT_FALSE(second.isNull()) << b_.peer.Transcript();
  EXPECT_EQ(second["items"]["silver"].asString(), "") << second;
  EXPECT_EQ(second["items"]["copper"].asString(), "(剩余5天)") << second;
  EXPECT_TRUE(Sees(a_, "B asks for bronze", [&](const Json::Value& s) { return WaitsIn(s, b_.token); }));
  ASSERT_NO_FATAL_FAILURE(Accepted(b_, "02"));
  // Asked again only once his own window no longer has him queued (then it asks nothing).
  ASSERT_TRUE(Sees(b_, "B no longer queued", [&](const Json::Value& s) { return !WaitsIn(s, b_.token); }));

  // Expired at the service: asking for that level again offers the purchase.
  ASSERT_EQ(service_->Ctl({"guard-seat", talvo_test::ServiceFixture::kDemoMobile, kSilverGuard, "bronze", "0"}), 0);
  b_.peer.Send("guard ask 3");
  EXPECT_TRUE(Sees(b_, "the purchase offered", [](const Json::Value& s) {
    return s["dialogs"]["buy_seat"].asBool() && s["guard_seats"].empty();
  }));

  // Two quick clicks buy it once (clicked once the window's offers have come).
  ASSERT_EQ(service_->Ctl({"diamonds", kSilverGuard, "1000"}), 0);
  ASSERT_TRUE(Sees(b_, "the offers", [](const Json::Value& s) { return s["dialogs"]["buy_seat_offers"].asBool(); }))
      << b_.peer.Transcript();
  b_.peer.Send("guard buy 3 twice");
  const Json::Value offers = b_.peer.WaitFor("guard_buy", 20s);
  ASSERT_FALSE(offers.isNull()) << b_.peer.Transcript();
  EXPECT_EQ(offers["offers"][2]["price"].asString(), "130/30天") << offers;
  EXPECT_EQ(offers["offers"][2]["button"].asString(), "立即开通") << offers;
  EXPECT_TRUE(Toasted(b_, "购买成功")) << b_.peer.Transcript();
  EXPECT_TRUE(Sees(b_, "the purchase window closed", [](const Json::Value& s) { return !s["dialogs"]["buy_seat"].asBool(); }));
  std::string balance;
  ASSERT_EQ(service_->Ctl({"diamonds", kSilverGuard}, &balance), 0);
  EXPECT_EQ(balance.substr(0, balance.find_last_not_of("\n") + 1), "870") << "one bronze seat of 130";
}

// A service that can be stopped and started again on the port the program was given.
class RoomWindowOrdersServiceDownE2eTest : public RoomWindowOrdersE2eTest {
 protected:
  static void SetUpTestSuite() { StartRestartableService(); }
};

TEST_F(RoomWindowOrdersServiceDownE2eTest, EveryDispatchRequestFailsClearlyAndNothingHangs) {
  ASSERT_NO_FATAL_FAILURE(EnterFromLobby(kOwnRoomHotRow, kOwnRoomTitle, [this] { Join(b_, kMember, kOwnRoomId); }));
  ASSERT_NO_FATAL_FAILURE(LearnProgramToken(b_));
  ASSERT_TRUE(RoomLoaded());
  ASSERT_NO_FATAL_FAILURE(TakeHostSeat(b_));
  b_.peer.Stop();
  const size_t n = Orders(kOwnRoomId).size();
  ASSERT_TRUE(OpenStartDialog());
  ASSERT_TRUE(driver().Click({kStartDialog, "start_dispatch"}));
  ASSERT_TRUE(Box("btn_dispatch_order", "结束派单"));

  // The stop fails: told, and the order runs on.
  ASSERT_EQ(service_->Stop(), 0);
  size_t failed = ToastCount(kNoConnection);
  ASSERT_TRUE(driver().Click({kRoom, "btn_dispatch_order"}));
  ASSERT_TRUE(driver().WaitForWindow(kStopDialog, 15s));
  ASSERT_TRUE(driver().Click({kStopDialog, "btn_stop_dispatch"}));
  EXPECT_TRUE(ToastedAgain(kNoConnection, failed));
  EXPECT_EQ(driver().Control({kRoom, "btn_dispatch_order"})->text, "结束派单");
  EXPECT_TRUE(driver().WaitForControl({kRoom, "order_time"}, [](const ControlInfo& c) {
    return c.text.size() == 8 && c.text[2] == ':';
  }, "the order time still running", 15s));

  // Restarted, the service has nobody on the host seat: the window, no longer hosting, stops
  // its order; its user takes the seat again.
  ASSERT_TRUE(service_->Start()) << service_->error();
  EXPECT_TRUE(driver().WaitForText({kRoom, "order_time"}, "已结束派单", 60s));
  EXPECT_TRUE(OrdersAre(kOwnRoomId, "stopped on losing the host seat", [&](const std::vector<OrderLine>& o) {
    return o.size() == n + 1 && !o[n].running && o[n].reason == "discard";
  }));
  ASSERT_TRUE(driver().WaitForVisible({kRoom, "btn_dispatch_order"}, false, 30s));
  // The service takes the seat only from a member of the chat room: the click waits until the
  // program's link has come back and entered it again.
  ASSERT_TRUE(InChatRoom(kOwnRoomId, program_token_));
  ASSERT_TRUE(driver().Click({kRoom, "seat_view_master"}));
  ASSERT_TRUE(driver().WaitForVisible({kRoom, "btn_dispatch_order"}, true, 60s));

  // The dialog open, the service gone: the more-categories window says so and stays usable;
  // the start says the network failed and gives the button back.
  ASSERT_TRUE(OpenStartDialog());
  ASSERT_EQ(service_->Stop(), 0);
  failed = ToastCount(kNoConnection);
  ASSERT_TRUE(driver().Click({kStartDialog, "category_opt", 5}));
  ASSERT_TRUE(driver().WaitForWindow(kMoreDialog, 15s));
  EXPECT_TRUE(ToastedAgain(kNoConnection, failed));
  EXPECT_TRUE(driver().Controls({kMoreDialog, "category_opt"}).empty());
  ASSERT_TRUE(driver().CloseWindow(kMoreDialog));
  ASSERT_TRUE(driver().WaitForWindowGone(kMoreDialog, 15s));
  ASSERT_TRUE(driver().Click({kStartDialog, "start_dispatch"}));
  EXPECT_TRUE(driver().WaitForMsgBox(kNetworkProblem, 30s));
  EXPECT_TRUE(driver().WaitForWindowGone(kStartDialog, 15s));
  ASSERT_TRUE(driver().AnswerMsgBox(talvo_test::TalvoDriver::kMsgBoxYes));
  EXPECT_TRUE(driver().WaitForEnabled({kRoom, "btn_dispatch_order"}, true, 15s));
  EXPECT_EQ(driver().Control({kRoom, "btn_dispatch_order"})->text, "开始派单");

  // No categories: told, no dialog, the button given back.
  failed = ToastCount(kNoConnection);
  ASSERT_TRUE(driver().Click({kRoom, "btn_dispatch_order"}));
  EXPECT_TRUE(ToastedAgain(kNoConnection, failed));
  EXPECT_TRUE(driver().WaitForEnabled({kRoom, "btn_dispatch_order"}, true, 15s));
  EXPECT_FALSE(driver().Window(kStartDialog).has_value());
  ASSERT_TRUE(service_->Start()) << service_->error();
  EXPECT_EQ(Orders(kOwnRoomId).size(), n + 1) << "nothing started while the service was gone";
}

}  // namespace room_window_orders_e2e_test
