// Private chat in the real program (offscreen, driven through the test driver) against a local
// talvo-service seeded for it, run by hand from the program folder:
//
//   cd build/bin && ./chat_bench [--gtest_filter=*History*|*Sessions*]
//
//   - History: the service started with --bench-history 10000 (a fresh data folder); the demo
//     user, once his login's sync has stored what it brings, opens his conversation with 阿澈
//     from its recent-session row and pages back to the oldest message, one page of 20 a click
//     on the load-more button (the list turned up by the wheel over an avatar in view). The UI thread's gaps come
//     from the driver's 1 ms probe on that thread; gaps that overlap the bench's own requests
//     (the driver finds the button by walking the window, which grows with the bubbles) are
//     counted apart. A page's time runs from the click to the task that made the new load-more
//     cell above it; the pages at about 100 bubbles are compared with the last pages (about 10,000). The
//     program's peak resident memory (VmHWM) before the conversation opens, after its first
//     page and at the oldest.
//   - Sessions: a service started with --bench-sessions 500 (peers who each wrote once to the
//     demo user), the demo user's login, and the time from the recent sessions' answer (the
//     program's log line on its standard output, in ms) until the lobby's list has its rows
//     made (the probe counts their name labels as the task that made them ends: the list makes
//     the rows of its view only, all of them once every session is listed; the count is read
//     once it has stood still for a second; the probe's next idle tick after them is printed
//     too), with the UI thread's longest gap meanwhile; the list is hidden then (the lobby
//     shows its rooms), so the time from showing it to the rows in its view laid out comes
//     apart (polled through the driver). Then the oldest peer's row is brought into view, to
//     see that every peer is listed. Baseline in the same run: 50 peers.
// Prints the figures; asserts nothing beyond the runs completing.
#include <gtest/gtest.h>
#include <json/json.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "e2e/lobby/lobby_e2e_support.h"

namespace chat_bench {

using Clock = std::chrono::steady_clock;
using talvo_test::ServiceFixture;
using talvo_test::TalvoDriver;

constexpr char kForm[] = "SessionForm";
constexpr char kPeerName[] = "阿澈";
constexpr int kHistory = 10000;
constexpr int kPage = 20;
// A recent session's row in the lobby's list.
constexpr int kSessionRowPx = 60;

double Ms(Clock::time_point at) { return std::chrono::duration<double, std::milli>(at.time_since_epoch()).count(); }

double WallMs() {
  return std::chrono::duration<double, std::milli>(std::chrono::system_clock::now().time_since_epoch()).count();
}

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

long StatusKb(pid_t pid, const std::string& field) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind(field + ":", 0) == 0) return std::stol(line.substr(field.size() + 1));
  }
  return -1;
}

// The wall-clock time of the program's first (or last) log line holding `text` in its output
// (the log is echoed on its standard output), in ms since 1970 (local time as the log writes
// it); 0 for none.
double LoggedAt(const std::string& output, const std::string& text, bool last) {
  std::istringstream out(output);
  double at = 0;
  for (std::string line; std::getline(out, line);) {
    if (line.find(text) == std::string::npos) continue;
    std::tm tm{};
    int ms = 0;
    if (std::sscanf(line.c_str(), "[%d-%d-%d %d:%d:%d %d]", &tm.tm_year, &tm.tm_mon, &tm.tm_mday, &tm.tm_hour,
                    &tm.tm_min, &tm.tm_sec, &ms) != 7) {
      continue;
    }
    tm.tm_year -= 1900;
    tm.tm_mon -= 1;
    tm.tm_isdst = -1;
    at = static_cast<double>(std::mktime(&tm)) * 1000 + ms;
    if (!last) return at;
  }
  return at;
}

Json::Value Probe(TalvoDriver& driver, const char* what, const std::string& watch = "") {
  Json::Value request;
  request["cmd"] = "probe";
  if (std::string(what) == "start") {
    request["run"] = true;
    request["watch"] = watch;
  } else if (std::string(what) == "stop") {
    request["run"] = false;
  }
  return driver.Call(request).value_or(Json::Value());
}

class ChatBench : public lobby_e2e::LobbyE2eTest {
 protected:
  void SetUp() override { service_->ExportClientEnvironment(); }

  // The place of the peer's row among the lobby's recent sessions; -1 for none.
  int SessionRow(const std::string& name) {
    if (!Click("im_option") || !Click("btn_session_list")) return -1;
    int nth = -1;
    talvo_test::WaitUntil([&] {
      const auto names = driver().Controls({login_e2e::kLobby, "label_name", -1, "session_list"});
      for (std::size_t i = 0; i < names.size(); ++i) {
        if (names[i].text == name && names[i].visible) nth = static_cast<int>(i);
      }
      return nth >= 0;
    }, std::chrono::seconds(60));
    return nth;
  }

  static void StartService(std::vector<std::string> args) {
    service_ = new ServiceFixture;
    service_->set_extra_args(std::move(args));
    ASSERT_TRUE(service_->Start(std::chrono::minutes(5))) << service_->error();
  }
};

class ChatHistoryBench : public ChatBench {
 protected:
  static void SetUpTestSuite() { StartService({"--bench-history", std::to_string(kHistory)}); }
};

TEST_F(ChatHistoryBench, PagingToTheOldest) {
  LogInToLobby();
  const pid_t pid = *driver().Pid();
  // The login's sync stores the history a batch at a time, each batch a session change the
  // program logs: it is over once no change has come for 10 s (bounded).
  const Clock::time_point login = Clock::now();
  size_t changes = 0;
  Clock::time_point last_change = Clock::now();
  ASSERT_TRUE(talvo_test::WaitUntil([&] {
    const std::string out = talvo_.launcher().Output();
    size_t n = 0;
    for (size_t at = out.find("SessionList::OnChangeCallback"); at != std::string::npos;
         at = out.find("SessionList::OnChangeCallback", at + 1)) {
      ++n;
    }
    if (n != changes) changes = n, last_change = Clock::now();
    return changes > 0 && Clock::now() - last_change > std::chrono::seconds(10);
  }, std::chrono::minutes(15)));
  std::printf("login sync: %zu session changes, the last %.1f s after the lobby\n", changes,
              std::chrono::duration<double>(last_change - login).count());
  const int row = SessionRow(kPeerName);
  ASSERT_GE(row, 0);
  const long hwm_lobby = StatusKb(pid, "VmHWM");
  ASSERT_TRUE(driver().DoubleClick({login_e2e::kLobby, "label_name", row, "session_list"}));
  ASSERT_TRUE(driver().WaitForWindow(kForm));
  ASSERT_TRUE(driver().WaitForEnabled({kForm, "CELL_BTN_LOAD_MORE_MSG"}, true, std::chrono::seconds(60)));
  const long hwm_first = StatusKb(pid, "VmHWM");

  // A page from the click (the driver's walk to find the button, which grows with the bubbles,
  // included) and from the program's log line of its query (the click handled) to the task
  // that made the new load-more cell.
  struct Page {
    int bubbles_before;
    double ms;
    double from_query_ms;
  };
  const double wall_minus_steady = WallMs() - Ms(Clock::now());
  std::vector<Page> pages;
  // The bench's own requests, [sent, answered], to tell their walks from the program's work.
  std::vector<std::pair<double, double>> own;
  Json::Value record = Probe(driver(), "start", "CELL_BTN_LOAD_MORE_MSG");
  long watched = record["watched"].asInt64();
  bool all_shown = false;
  const Clock::time_point start = Clock::now();
  for (int bubbles = kPage; !all_shown && bubbles <= kHistory + kPage;) {
    // Up to the top, where the cell is, then its button.
    Json::Value wheel;
    wheel["cmd"] = "wheel";
    wheel["window"] = kForm;
    wheel["control"] = "msg_list";
    wheel["notches"] = -60;
    Json::Value click;
    click["cmd"] = "click";
    click["window"] = kForm;
    click["control"] = "CELL_BTN_LOAD_MORE_MSG";
    const Clock::time_point sent = Clock::now();
    // Turns of the wheel until the cell is in view (a page of tall bubbles takes more than one),
    // over an avatar in view: turned over a text bubble, the list does not scroll.
    std::optional<Json::Value> answer;
    Clock::time_point clicked = sent;
    for (int turn = 0; turn < 50; ++turn) {
      const auto list = driver().Control({kForm, "msg_list"});
      const auto button = driver().Control({kForm, "CELL_BTN_LOAD_MORE_MSG"});
      if (!list || !button) break;
      // A row out of the list's view is parked (hidden) at the list's top: only a shown button is there.
      if (button->visible && button->rect.y >= list->rect.y) {
        clicked = Clock::now();
        answer = driver().Call(click);
        break;
      }
      const auto heads = driver().Controls({kForm, "msg_header_button"});
      int in_view = -1;
      for (size_t i = 0; i < heads.size() && in_view < 0; ++i) {
        if (heads[i].visible && heads[i].rect.y >= list->rect.y && heads[i].rect.y + heads[i].rect.height <= list->rect.y + list->rect.height)
          in_view = static_cast<int>(i);
      }
      if (in_view < 0) break;
      wheel["nth"] = in_view;
      wheel["control"] = "msg_header_button";
      answer = driver().Call(wheel);
      if (!answer || !(*answer)["ok"].asBool()) break;
    }
    own.emplace_back(Ms(sent), Ms(Clock::now()));
    ASSERT_TRUE(answer && (*answer)["ok"].asBool())
        << (answer ? answer->toStyledString() : "no answer") << " after " << bubbles << " bubbles, "
        << pages.size() << " pages; shown " << driver().Controls({kForm, "msg_header_button"}).size();
    // The answer describes the button after the click; when the page came before it was
    // written, the cell it belonged to is gone already ("found" false): that is a page, not
    // the end. Only a button still there and disabled says that all is shown.
    if ((*answer)["found"].asBool() && !(*answer)["control"]["enabled"].asBool()) {
      all_shown = true;
      break;
    }
    ASSERT_TRUE(talvo_test::WaitUntil([&] {
      record = Probe(driver(), "read");
      return record["watched"].asInt64() > watched;
    }, std::chrono::seconds(30))) << "no page after " << bubbles << " bubbles; shown "
                                   << driver().Controls({kForm, "msg_header_button"}).size() << "; cell shown "
                                   << driver().Control({kForm, "CELL_BTN_LOAD_MORE_MSG"})->visible << " at "
                                   << driver().Control({kForm, "CELL_BTN_LOAD_MORE_MSG"})->rect.y << " in list at "
                                   << driver().Control({kForm, "msg_list"})->rect.y << "; click "
                                   << answer->toStyledString() << "; "
                                   << record.toStyledString();
    watched = record["watched"].asInt64();
    const double queried = LoggedAt(talvo_.launcher().Output(), "query begin:", true);
    pages.push_back({bubbles, record["watched_at"].asDouble() - Ms(clicked),
                     record["watched_at"].asDouble() + wall_minus_steady - queried});
    // As it goes: a run that does not reach the oldest still tells how the pages grew.
    if (pages.size() % 50 == 1) {
      std::printf("  page after %5d bubbles: %7.2f ms from the click, %7.2f ms from the query\n", bubbles,
                  pages.back().ms, pages.back().from_query_ms);
    }
    std::fflush(stdout);
    bubbles += kPage;
  }
  const double total_s = std::chrono::duration<double>(Clock::now() - start).count();
  record = Probe(driver(), "stop");
  const long hwm_oldest = StatusKb(pid, "VmHWM");

  // The gaps, apart from those the bench's own requests overlap.
  double longest = 0, longest_own = 0;
  long over = 0, over_own = 0;
  for (const Json::Value& gap : record["gaps"]) {
    const double length = gap[0].asDouble(), end = gap[1].asDouble(), begin = end - length;
    const bool ours = std::any_of(own.begin(), own.end(), [&](const auto& r) { return begin < r.second && end > r.first; });
    (ours ? longest_own : longest) = std::max(ours ? longest_own : longest, length);
    (ours ? over_own : over) += length > 16 ? 1 : 0;
  }
  std::vector<double> near_100, at_end, near_100_query, at_end_query;
  for (const Page& p : pages) {
    if (p.bubbles_before >= 60 && p.bubbles_before <= 140) near_100.push_back(p.ms), near_100_query.push_back(p.from_query_ms);
    if (p.bubbles_before >= kHistory - 100) at_end.push_back(p.ms), at_end_query.push_back(p.from_query_ms);
  }
  std::printf("pages %zu in %.1f s, all shown: %s; probe ticks %lld\n", pages.size(), total_s, all_shown ? "yes" : "NO",
              record["ticks"].asInt64());
  std::printf("%-52s %8.2f ms (%zu pages)\n", "page at about 100 bubbles, median", Median(near_100), near_100.size());
  std::printf("%-52s %8.2f ms (%zu pages), ratio %.2f\n", "page at about 10,000 bubbles, median", Median(at_end),
              at_end.size(), Median(near_100) > 0 ? Median(at_end) / Median(near_100) : 0);
  std::printf("%-52s %8.2f ms (%zu pages)\n", "from the query, page at about 100 bubbles, median", Median(near_100_query),
              near_100_query.size());
  std::printf("%-52s %8.2f ms (%zu pages), ratio %.2f\n", "from the query, page at about 10,000 bubbles, median",
              Median(at_end_query), at_end_query.size(),
              Median(near_100_query) > 0 ? Median(at_end_query) / Median(near_100_query) : 0);
  std::printf("%-52s %8.2f ms, over 16 ms: %ld\n", "longest UI gap, the program's own work", longest, over);
  std::printf("%-52s %8.2f ms, over 16 ms: %ld\n", "longest UI gap during the bench's own requests", longest_own,
              over_own);
  std::printf("VmHWM (MiB): lobby %.1f, first page %.1f, oldest %.1f; above the first page %.1f\n", hwm_lobby / 1024.0,
              hwm_first / 1024.0, hwm_oldest / 1024.0, (hwm_oldest - hwm_first) / 1024.0);
  EXPECT_TRUE(all_shown);
}

// One login of the demo user with `N` bench peers: from the recent sessions' answer to every
// peer's row laid out.
template <int N>
class ChatSessionsBench : public ChatBench {
 protected:
  static void SetUpTestSuite() { StartService({"--bench-sessions", std::to_string(N)}); }

  // The wall-clock time of the program's log line of the recent sessions' answer, in ms since 1970;
  // 0 until it is written.
  double AnswerLogged() { return LoggedAt(this->talvo_.launcher().Output(), "local session list: count :", false); }

  double AnswerToRows() {
    this->StartAtLoginWindow();
    // The probe from before the login: each row's name label counts when the task that made it
    // is over (the lobby's other lists name theirs otherwise), and the UI thread's gaps.
    const Json::Value started = Probe(this->driver(), "start", "label_name");
    EXPECT_TRUE(started["running"].asBool());
    // The wall clock the log writes against the steady clock the probe reads.
    const double wall_minus_steady = WallMs() - Ms(Clock::now());
    EXPECT_TRUE(this->PasswordLogin(ServiceFixture::kDemoMobile));
    // The rows are made once the list holds the answer's sessions: done when their count stands
    // still. Every peer is listed once the lobby's unread total (one message each) reads N,
    // which the login's sync may bring after the answer (polled).
    Json::Value record;
    int counted = -1;
    Clock::time_point counted_since = Clock::now();
    double listed_at = 0;
    const std::string total = std::to_string(N);
    const bool made = talvo_test::WaitUntil([&] {
      record = Probe(this->driver(), "read");
      const int now = record["watched"].asInt();
      if (now != counted) counted = now, counted_since = Clock::now();
      if (listed_at == 0) {
        for (const auto& label : this->driver().Controls({login_e2e::kLobby, "label_unread"})) {
          if (label.text == total) listed_at = WallMs();
        }
      }
      return listed_at > 0 && counted > 0 && Clock::now() - counted_since > std::chrono::seconds(1);
    }, std::chrono::seconds(120));
    EXPECT_TRUE(made) << record["watched"].asInt() << " rows made; every peer listed: " << (listed_at > 0);
    const double made_at = record["watched_at"].asDouble() + wall_minus_steady;
    // The same seen by the probe's idle timer, the way it was timed before: later by what the UI
    // thread did before it went idle.
    const double made_tick_at = record["watched_at_tick"].asDouble() + wall_minus_steady;
    double answered = 0;
    EXPECT_TRUE(talvo_test::WaitUntil([&] { return (answered = AnswerLogged()) > 0; }, std::chrono::seconds(20)));
    // The UI thread between the answer and the last row.
    double longest = 0;
    const Json::Value stopped = Probe(this->driver(), "stop");
    for (const Json::Value& gap : stopped["gaps"]) {
      const double end = gap[1].asDouble() + wall_minus_steady;
      if (end >= answered && end - gap[0].asDouble() <= made_at) longest = std::max(longest, gap[0].asDouble());
    }
    // Then the list on show: its rows laid out.
    EXPECT_TRUE(this->driver().WaitForWindow(login_e2e::kLobby, std::chrono::seconds(60)));
    const double clicked = WallMs();
    EXPECT_TRUE(this->Click("im_option"));
    EXPECT_TRUE(this->Click("btn_session_list"));
    // The view full of laid-out rows (or every row, for a list shorter than its view).
    double laid_out_at = 0;
    size_t placed = 0;
    const bool all = talvo_test::WaitUntil([&] {
      const auto list = this->driver().Control({login_e2e::kLobby, "session_list"});
      const auto names = this->driver().Controls({login_e2e::kLobby, "label_name", -1, "session_list"});
      laid_out_at = WallMs();
      if (!list || !list->visible || list->rect.height <= 0) return false;
      placed = 0;
      int lowest = list->rect.y;
      for (const auto& n : names) {
        if (!n.visible || n.rect.height <= 0 || n.rect.y < list->rect.y || n.rect.y >= list->rect.y + list->rect.height)
          continue;
        ++placed;
        lowest = std::max(lowest, n.rect.y + n.rect.height);
      }
      return placed >= static_cast<size_t>(N) || lowest >= list->rect.y + list->rect.height - kSessionRowPx;
    }, std::chrono::seconds(60));
    EXPECT_TRUE(all) << placed << " rows laid out in view";
    const std::string peers = std::to_string(N) + " peers";
    std::printf("%-52s %8.1f ms (%d rows made; longest UI gap meanwhile %.1f ms, from the login on %.1f ms)\n",
                ("answer to the rows made, " + peers).c_str(), made_at - answered, counted, longest,
                stopped["longest"].asDouble());
    std::printf("%-52s %8.1f ms\n", ("  the same at the probe's next idle tick, " + peers).c_str(), made_tick_at - answered);
    std::printf("%-52s %8.1f ms (polled)\n", ("answer to every peer listed, " + peers).c_str(), listed_at - answered);
    std::printf("%-52s %8.1f ms (%zu rows in view)\n", ("list shown to its view laid out, " + peers).c_str(),
                laid_out_at - clicked, placed);
    // Every peer is listed: the oldest one's row is reached by scrolling.
    EXPECT_TRUE(this->driver().RevealRow({login_e2e::kLobby, "label_name", -1, "session_list"}, "会话1").has_value());
    return made_at - answered;
  }

};

using ChatSessionsBaseline = ChatSessionsBench<50>;
using ChatSessions = ChatSessionsBench<500>;

double baseline_ms = 0;

// Run both with one filter (*Sessions*): the baseline first.
TEST_F(ChatSessionsBaseline, AnswerToEveryRow) { baseline_ms = AnswerToRows(); }

TEST_F(ChatSessions, AnswerToEveryRow) {
  const double ms = AnswerToRows();
  if (baseline_ms > 0) std::printf("%-52s %8.2f\n", "ratio to the baseline of 50", ms / baseline_ms);
}

}  // namespace chat_bench
