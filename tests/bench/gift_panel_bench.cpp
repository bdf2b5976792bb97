// The gift panel on the offscreen (or any) Qt platform: the time from the room window's request
// to the panel laid out and painted, with a catalogue of 200 paid gifts whose pictures the
// download cache holds; baseline in the same run: 8 gifts. Each measure opens a new panel (the
// tiles are built when it is made) and closes it. Prints each run's median of 20 opens, then the
// medians of the runs:
//   QT_QPA_PLATFORM=offscreen build/bin/gift_panel_bench [--runs 5]
#include <QApplication>
#include <QWidget>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/text_util.h"
#include "login/context/app_context.h"
#include "platform/base/string_util.h"
#include "platform/ui/internal/qt_bridge.h"
#include "ruzerazo/dialogs/da_shang_form.h"
#include "ruzerazo/dialogs/room_dialogs_impl.h"
#include "ruzerazo/session/ruzerazo_manager.h"
#include "bench_room_env.h"
#include "scoped_service_env.h"
#include "ui/http/http_cache_file.h"
#include "ui/http/http_service.h"
#include "ui/ui/shell_ui_test_support.h"
#include "ui/window/windows_manager.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kOpensPerMeasure = 20;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

DaShangForm* Panel() {
  return dynamic_cast<DaShangForm*>(
      nim_comp::WindowsManager::GetInstance()->GetWindow(DaShangForm::kClassName, DaShangForm::kClassName));
}

// The pictures the bench put into the download cache, removed at its end.
std::vector<std::filesystem::path> g_cached;

// `count` paid gifts, each picture put into the download cache first.
std::vector<GiftInfo> Catalogue(int count, const std::filesystem::path& picture) {
  std::vector<GiftInfo> list;
  const std::wstring cache_dir = nim_comp::HttpService::GetInstance()->GetCacheDir();
  for (int i = 1; i <= count; ++i) {
    GiftInfo gift;
    gift.id = std::to_string(i);
    gift.giftTitle = "礼物" + std::to_string(i);
    gift.giftPrice = std::to_string(i * 10) + ".00";
    gift.giftImg = "http://img.talvo.example/gift/bench_" + std::to_string(i) + ".png";
    gift.isAvailable = "1";
    const std::wstring cached = nim_comp::HttpCacheFilePath(cache_dir, ThumbUrl48(gift.giftImg));
    std::filesystem::copy_file(picture, nbase::WideToUTF8(cached), std::filesystem::copy_options::overwrite_existing);
    g_cached.emplace_back(nbase::WideToUTF8(cached));
    list.push_back(gift);
  }
  return list;
}

double OpenOnce(RoomDialogs& dialogs, const std::vector<RoomMember>& recipients) {
  const Clock::time_point start = Clock::now();
  dialogs.ShowDaShang(0, 3, "b", recipients);
  DaShangForm* panel = Panel();
  if (!panel) return -1;
  panel->ArrangeNow();
  ui::internal::WindowClientWidget(panel)->grab();
  const double ms = Ms(Clock::now() - start);
  panel->DestroyWindow();
  shell_ui_test::RunUntil([] { return Panel() == nullptr; });
  return ms;
}

double Measure(RoomDialogs& dialogs, const std::vector<RoomMember>& recipients, int count,
               const std::filesystem::path& picture) {
  AppContext::GetInstance()->SetGiftList(Catalogue(count, picture));
  std::vector<double> opens;
  for (int i = 0; i < kOpensPerMeasure; ++i) opens.push_back(OpenOnce(dialogs, recipients));
  return Median(opens);
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = bench_room_env::RunsArg(argc, argv);
  shell_ui_test::StartUiEnvironment();
  {
    talvo_test::ScopedServiceEnv service_env{"127.0.0.1:1", "/nonexistent.pem"};
    nim_comp::HttpService::GetInstance()->SetAccountSource([] { return std::string("giftbench"); });
    AccountInfo account;
    account.token = "bench-token";
    account.balance = "5000";
    AppContext::GetInstance()->SetAccountInfo(account);
    AppContext::GetInstance()->SetFreeGiftList({});
    const std::filesystem::path picture =
        std::filesystem::path(TALVO_TEST_SOURCE_DIR) / "resources/res/faces/default/default.png";
    std::vector<RoomMember> recipients;
    for (const char* token : {"b", "c", "d"}) {
      RoomMember m;
      m.token = token;
      m.nickname = std::string("nick-") + token;
      recipients.push_back(m);
    }
    std::shared_ptr<RoomDialogs> dialogs = MakeRoomDialogs();
    Measure(*dialogs, recipients, 8, picture);  // warm: fonts, skins and pictures read once
    std::vector<double> big, small;
    for (int r = 0; r < runs; ++r) {
      big.push_back(Measure(*dialogs, recipients, 200, picture));
      small.push_back(Measure(*dialogs, recipients, 8, picture));
      std::printf("run %d: 200 gifts %.1f ms, 8 gifts %.1f ms (median of %d opens each)\n", r + 1, big.back(),
                  small.back(), kOpensPerMeasure);
    }
    std::printf("median of %d runs: 200 gifts open to painted %.1f ms; baseline 8 gifts %.1f ms\n", runs,
                Median(big), Median(small));
    std::error_code ignored;
    for (const auto& path : g_cached) std::filesystem::remove(path, ignored);
    nim_comp::HttpService::GetInstance()->SetAccountSource(nullptr);
  }
  shell_ui_test::StopUiEnvironment();
  return 0;
}
