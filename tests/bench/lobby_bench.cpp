// The lobby with a tab of 200 rooms, each with its owner's avatar, against a real talvo-service
// started with --bench-rooms 200, in one process on the offscreen (or any) Qt platform:
//   - warm: from selecting the tab until its 200 rooms are listed (the rows in view made, laid
//     out and painted), the avatars already cached; the 9-room demo tab 热门 the same way in the
//     same run as the baseline;
//   - switch back: from selecting the tab again until it is painted with the rooms it holds,
//     before its new reply comes;
//   - cold: from the first selection of the tab until all 200 avatars show, from an empty
//     cache (each avatar downloaded once);
//   - memory: the peak resident size (VmHWM) after the tab was shown, against the idle lobby;
//   - the tab's list request alone, same run: sent, answered and its reply read, without the
//     window (the part of a selection that the window cannot shorten).
// Prints the medians of --runs selections (default 20):
//   QT_QPA_PLATFORM=offscreen build/bin/lobby_bench [--runs 20]
#include <QCoreApplication>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "api/endpoints.h"
#include "api/reply_parser.h"
#include "app/threads.h"
#include "e2e/service_fixture.h"
#include "lobby/lobby_constants.h"
#include "lobby/main_form.h"
#include "lobby/ruzerazo_list_item.h"
#include "login/context/app_context.h"
#include "login/context/room_tab_store.h"
#include "platform/base/message_loop.h"
#include "platform/base/string_util.h"
#include "platform/nim/wrapper/nim_http.h"
#include "platform/ui/controls/option.h"
#include "platform/ui/core/global_manager.h"
#include "platform/ui/internal/qt_bridge.h"
#include "registered_test_thread.h"
#include "scoped_env.h"
#include "scoped_temp_dir.h"
#include "ui/custom_control_factory.h"
#include "ui/http/http_service.h"

namespace {

namespace names = lobby_names;
using Clock = std::chrono::steady_clock;

constexpr int kBenchRooms = 200;
constexpr char kHotTab[] = "热门";

nbase::MessageLoop* ui_loop = nullptr;

bool RunUntil(const std::function<bool()>& condition,
              std::chrono::milliseconds timeout = std::chrono::seconds(60)) {
  if (condition()) return true;
  const auto deadline = Clock::now() + timeout;
  QTimer timer;
  QObject::connect(&timer, &QTimer::timeout, [&] {
    if (!timer.isActive()) return;
    if (condition() || Clock::now() >= deadline) {
      timer.stop();
      ui_loop->Quit();
    }
  });
  timer.start(1);
  ui_loop->Run();
  return condition();
}

// Sends one request and waits for its reply's "result"; exits on failure.
Json::Value Call(const std::function<void(const ReplyCallback&)>& endpoint, const char* what) {
  std::mutex mutex;
  bool done = false;
  bool ok = false;
  std::string reply;
  endpoint([&](bool r, int, const std::string& text) {
    std::lock_guard lock(mutex);
    ok = r;
    reply = text;
    done = true;
  });
  RunUntil([&] {
    std::lock_guard lock(mutex);
    return done;
  });
  Json::Value result;
  std::string code, msg;
  if (!ParseReply(ok, reply, result, false, code, msg)) {
    std::fprintf(stderr, "%s failed: %s\n", what, reply.c_str());
    std::exit(1);
  }
  return result;
}

long VmHwmKiB() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
  }
  return 0;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

class Lobby {
 public:
  explicit Lobby(MainForm* form) : form_(form) {}

  ui::ListBox* List(const std::string& tab) {
    auto* tabs = dynamic_cast<ui::TabBox*>(form_->FindControl(names::kListTab));
    return dynamic_cast<ui::ListBox*>(tabs->FindSubControl(nbase::UTF8ToWide(tab)));
  }
  // The rooms the tab's list holds, made into rows or not.
  size_t Rooms(const std::string& tab) {
    ui::ListBox* list = List(tab);
    if (!list) return 0;
    return list->GetRowFactory() ? list->GetRowFactory()->GetRowCount() : Rows(tab).size();
  }
  // The rows made.
  std::vector<RuzeRazoListItem*> Rows(const std::string& tab) {
    std::vector<RuzeRazoListItem*> rows;
    ui::ListBox* list = List(tab);
    for (size_t i = 0; list && i < list->GetCount(); ++i) {
      if (auto* row = dynamic_cast<RuzeRazoListItem*>(list->GetItemAt(i))) rows.push_back(row);
    }
    return rows;
  }
  bool Loading() { return form_->FindControl(names::kLoadingPic)->IsVisible(); }
  bool AvatarsShown(const std::string& tab, size_t count) {
    const auto rows = Rows(tab);
    if (Rooms(tab) != count || rows.empty()) return false;
    return std::all_of(rows.begin(), rows.end(), [](RuzeRazoListItem* row) {
      return !row->FindSubControl(names::kRowHeadImage)->GetBkImage().empty();
    });
  }
  // Selects the tab and returns when `count` rows are laid out and painted.
  Clock::duration Show(const std::string& tab, size_t count, Clock::duration* painted_before_reply = nullptr) {
    auto* tags = dynamic_cast<ui::Box*>(form_->FindControl(names::kTitleTag));
    auto* option = dynamic_cast<ui::OptionTemplate<ui::Control>*>(tags->FindSubControl(nbase::UTF8ToWide(tab)));
    const auto start = Clock::now();
    option->Selected(true, true);
    if (painted_before_reply) {
      form_->ArrangeNow();
      ui::internal::WindowClientWidget(form_)->repaint();
      *painted_before_reply = Clock::now() - start;
    }
    if (!RunUntil([&] { return !Loading() && Rooms(tab) == count; })) {
      std::fprintf(stderr, "tab %s did not show %zu rows\n", tab.c_str(), count);
      std::exit(1);
    }
    form_->ArrangeNow();
    ui::internal::WindowClientWidget(form_)->repaint();
    return Clock::now() - start;
  }

 private:
  MainForm* form_;
};

}  // namespace

int main(int argc, char** argv) {
  int runs = 20;
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::string(argv[i]) == "--runs") runs = std::max(1, std::atoi(argv[i + 1]));
  }
  ScopedTempDir home;
  ScopedTempDir downloads;
  ScopedEnv data_home("XDG_DATA_HOME", home.path().c_str());
  ScopedEnv tmpdir("TMPDIR", downloads.path().c_str());
  talvo_test::ServiceFixture service;
  service.set_extra_args({"--bench-rooms", std::to_string(kBenchRooms)});
  if (!service.Start()) {
    std::fprintf(stderr, "service: %s\n", service.error().c_str());
    return 1;
  }
  service.ExportClientEnvironment();
  nim_http::Init();

  ui::GlobalManager::InstallMessagePump();
  nbase::MessageLoop loop(nbase::MessageLoop::Type::kUI);
  ui_loop = &loop;
  nbase::ThreadManager::RegisterThread(kThreadUI);
  // The program's misc thread, which takes work off the UI thread (the request log lines).
  RegisteredTestThread misc(kThreadGlobalMisc);
  misc.Start();
  const std::filesystem::path bin = std::filesystem::read_symlink("/proc/self/exe").parent_path();
  std::filesystem::create_directories(home.path() + "ZiDedaVevu");
  ui::GlobalManager::Startup(nbase::UTF8ToWide((bin / "themes/default").string()), CreateCustomControl);

  const AccountInfo login(Call([](const ReplyCallback& cb) {
    api::Login(talvo_test::ServiceFixture::kDemoMobile, talvo_test::ServiceFixture::kDemoPassword, cb);
  }, "login"));
  AppContext::GetInstance()->SetAccountInfo(login);
  AppContext::GetInstance()->SetUserProfile(
      Call([&](const ReplyCallback& cb) { api::GetUserSimpleProfile(login.token, cb); }, "profile"));
  nim_comp::HttpService::GetInstance()->SetAccountSource([token = login.token] { return token; });

  auto* form = new MainForm();
  form->Create(0, L"Talvo聊天室", ui::UI_WNDSTYLE_FRAME, 0);
  form->ShowWindow(true, false);
  Lobby lobby(form);
  const std::string bench_tab = "压测";
  if (!RunUntil([&] { return lobby.List(bench_tab) != nullptr && !lobby.Loading() &&
                             !lobby.Rows(kHotTab).empty(); })) {
    std::fprintf(stderr, "the lobby did not show its tabs\n");
    return 1;
  }
  const size_t hot_rooms = lobby.Rooms(kHotTab);
  RunUntil([&] { return lobby.AvatarsShown(kHotTab, hot_rooms); });
  const long idle_hwm = VmHwmKiB();

  // Cold: the first selection downloads every avatar.
  const auto cold_start = Clock::now();
  lobby.Show(bench_tab, kBenchRooms);
  if (!RunUntil([&] { return lobby.AvatarsShown(bench_tab, kBenchRooms); })) {
    std::fprintf(stderr, "not every avatar arrived\n");
    return 1;
  }
  const double cold_ms = Ms(Clock::now() - cold_start);
  const long shown_hwm = VmHwmKiB();

  std::vector<double> bench_ms, hot_ms, back_ms;
  for (int i = 0; i < runs; ++i) {
    hot_ms.push_back(Ms(lobby.Show(kHotTab, hot_rooms)));
    Clock::duration back{};
    bench_ms.push_back(Ms(lobby.Show(bench_tab, kBenchRooms, &back)));
    back_ms.push_back(Ms(back));
  }
  const long end_hwm = VmHwmKiB();

  std::string type;
  std::string templet;
  LookupRoomTab(nbase::UTF8ToWide(bench_tab), type, templet);
  std::vector<double> request_ms;
  for (int i = 0; i < runs; ++i) {
    const auto start = Clock::now();
    Call([&](const ReplyCallback& cb) {
      api::GetRuzeRazoList(type, templet, names::kRoomListPageNo, names::kRoomListPageSize, cb);
    }, "room list");
    request_ms.push_back(Ms(Clock::now() - start));
  }

  std::printf("runs: %d\n", runs);
  std::printf("tab of %d rooms, avatars cached: median %.1f ms (select to laid out and painted)\n",
              kBenchRooms, Median(bench_ms));
  std::printf("demo tab of %zu rooms, same run: median %.1f ms\n", hot_rooms, Median(hot_ms));
  std::printf("its list request alone, same run: median %.1f ms\n", Median(request_ms));
  std::printf("tab of %d rooms selected again, painted before its reply: median %.1f ms (%zu rows made)\n",
              kBenchRooms, Median(back_ms), lobby.Rows(bench_tab).size());
  std::printf("tab of %d rooms from an empty cache until every avatar shows: %.1f ms\n", kBenchRooms,
              cold_ms);
  std::printf("VmHWM idle lobby %.1f MiB, after showing the tab %.1f MiB (+%.1f MiB), after the runs %.1f MiB\n",
              idle_hwm / 1024.0, shown_hwm / 1024.0, (shown_hwm - idle_hwm) / 1024.0, end_hwm / 1024.0);

  ui::DestroyWindow(form->GetHWND());
  return 0;
}
