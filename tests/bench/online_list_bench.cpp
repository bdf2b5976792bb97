// The room window's online list, in the real window on the offscreen (or any) Qt platform, one
// process, the service unreachable:
//   - enter: 1,000 members entering one by one (each as its member-in notice), from the first
//     notice until the list is laid out and painted; a fresh window per run. Baseline in the
//     same run: the same 1,000 members put in order in the list's plain state alone (no window).
//   - admin change: the room's owner handed to another member (the last listed, then the
//     first), the marks refreshed, the list laid out and painted; 20 changes. Baseline in the
//     same run: the window laid out and painted with nothing changed.
// Prints the medians and the worst:
//   QT_QPA_PLATFORM=offscreen build/bin/online_list_bench [--runs 5]
#include <QWidget>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "login/context/app_context.h"
#include "platform/ui/controls/list_box.h"
#include "platform/ui/internal/qt_bridge.h"
#include "ruzerazo/session/ruzerazo_manager.h"
#include "ruzerazo/window/online_members.h"
#include "ruzerazo/window/ruzerazo_form.h"
#include "ruzerazo/window/show_ruzerazo_form.h"
#include "bench_room_env.h"
#include "ui/ui/shell_ui_test_support.h"
#include "ui/window/windows_manager.h"

namespace {

using Clock = std::chrono::steady_clock;
using shell_ui_test::RunUntil;
constexpr int kMembers = 1000;
constexpr int kAdminChanges = 20;
constexpr int kMemberInNotice = 301;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

void Report(const char* what, std::vector<double> v) {
  std::sort(v.begin(), v.end());
  std::printf("%-52s median %7.2f ms  worst %7.2f ms\n", what, v[v.size() / 2], v.back());
}

std::string Token(int i) { return "m" + std::to_string(1000 + i); }

nim_ruzerazo::RuzeRazoNotification MemberIn(int i) {
  nim_ruzerazo::RuzeRazoNotification n;
  n.id_ = kMemberInNotice;
  n.operator_id_ = Token(i);
  n.operator_nick_ = "成员" + std::to_string(i);
  n.ext_ = R"({"token":")" + Token(i) + R"(","nickname":"成员)" + std::to_string(i) +
           R"(","gender":"1","birthday":"1999-05-05","diamond_vip_level_v2":")" + std::to_string(i % 4) + R"("})";
  return n;
}

RoomInfo Room(const std::string& owner) {
  RoomInfo room = bench_room_env::BenchRoom();
  room.user_model.user_token = owner;
  return room;
}

RuzeRazoForm* RoomWindow() {
  return dynamic_cast<RuzeRazoForm*>(
      nim_comp::WindowsManager::GetInstance()->GetWindow(RuzeRazoForm::kClassName, RuzeRazoForm::kClassName));
}

void Paint(RuzeRazoForm* form) {
  form->ArrangeNow();
  ui::internal::WindowClientWidget(form)->repaint();
}

void CloseRoomWindow() {
  if (RuzeRazoForm* form = RoomWindow()) form->Close(10);
  RunUntil([] { return RoomWindow() == nullptr; });
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = bench_room_env::RunsArg(argc, argv);
  shell_ui_test::StartUiEnvironment();
  {
    const bench_room_env::OfflineRoom offline;
    std::vector<nim_ruzerazo::RuzeRazoNotification> notices;
    for (int i = 0; i < kMembers; ++i) notices.push_back(MemberIn(i));

    std::vector<double> enter_ms, state_ms, admin_ms, idle_ms;
    for (int run = 0; run < runs; ++run) {
      RuzeRazoManager::GetInstance()->SetRoomInfo(Room("owner-token"));
      RuzeRazoForm* form = ShowRuzeRazoForm(false, Room("owner-token"));
      if (!form) return 1;
      Paint(form);
      // The online page shown, as the user opens it to see who is here.
      auto* list = dynamic_cast<ui::ListBox*>(form->FindControl(L"online_list"));
      if (!list) return 1;
      form->FindControl(L"option_online")->Activate();
      Paint(form);
      if (!list->IsVisible()) {
        std::fprintf(stderr, "the online page did not show\n");
        return 1;
      }
      const size_t before = form->online_members().size();

      auto start = Clock::now();
      for (const auto& notice : notices) form->OnMemberIn(notice);
      Paint(form);
      enter_ms.push_back(Ms(Clock::now() - start));
      if (form->online_members().size() != before + kMembers || list->GetCount() == 0) {
        std::fprintf(stderr, "the list holds %zu members in %zu rows\n", form->online_members().size(),
                     list->GetCount());
        return 1;
      }

      // The plain state alone: the same members put in order as they came (the roles asked
      // of the room session, as the window's are).
      std::vector<RoomMember> members;
      for (const RoomMember& m : form->online_members().members()) {
        if (m.token.rfind("m", 0) == 0) members.push_back(m);
      }
      std::sort(members.begin(), members.end(),
                [](const RoomMember& a, const RoomMember& b) { return a.token < b.token; });
      start = Clock::now();
      OnlineMembers plain(RoomRoles{IsRoomOwnerToken, IsRoomAdminToken});
      for (const RoomMember& m : members) plain.Insert(m);
      state_ms.push_back(Ms(Clock::now() - start));

      const std::string first = form->online_members().members().front().token;
      const std::string last = form->online_members().members().back().token;
      for (int change = 0; change < kAdminChanges; ++change) {
        const std::string& owner = change % 2 ? first : last;
        start = Clock::now();
        RuzeRazoManager::GetInstance()->SetRoomInfo(Room(owner));
        form->RefreshAdminMarks();
        Paint(form);
        admin_ms.push_back(Ms(Clock::now() - start));
        if (form->online_members().members().front().token != owner) {
          std::fprintf(stderr, "the owner is not listed first\n");
          return 1;
        }
        start = Clock::now();
        Paint(form);
        idle_ms.push_back(Ms(Clock::now() - start));
      }
      std::printf("run %d: %d members entered in %.1f ms (%zu rows made)\n", run, kMembers, enter_ms.back(),
                  list->GetCount());
      CloseRoomWindow();
    }
    Report("1,000 members entered, laid out and painted", enter_ms);
    Report("  baseline: the same put in order, plain state", state_ms);
    Report("an owner change, marks refreshed, painted", admin_ms);
    Report("  baseline: the window painted, nothing changed", idle_ms);
  }
  shell_ui_test::StopUiEnvironment();
  return 0;
}
