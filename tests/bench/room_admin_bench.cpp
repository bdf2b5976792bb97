// The owner's admin and host-search windows, on the offscreen (or any) Qt platform, one process,
// the service unreachable (requests fail at once; the lists are given as their replies would):
//   - admin: the admin window made, shown, 4 admins and 100 present members (4 fixed, 100
//     temporary records) listed, laid out and painted; 20 opens. Baseline in the same run: the
//     same 104 records read into members (what the two replies cost without a window).
//   - search: a search reply of 100 users turned into rows, laid out and painted in an open
//     search window; 20 replies. Baseline in the same run: a reply of 3 users.
// Prints each figure's median and worst:
//   QT_QPA_PLATFORM=offscreen build/bin/room_admin_bench
#include <QWidget>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include <json/value.h>

#include "login/context/app_context.h"
#include "platform/ui/internal/qt_bridge.h"
#include "ruzerazo/dialogs/admin_setting_form.h"
#include "ruzerazo/dialogs/room_dialogs_impl.h"
#include "ruzerazo/dialogs/search_host_form.h"
#include "ruzerazo/session/room_member_readers.h"
#include "ruzerazo/session/ruzerazo_manager.h"
#include "scoped_service_env.h"
#include "ui/ui/shell_ui_test_support.h"
#include "ui/window/windows_manager.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kRuns = 20;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

void Report(const char* what, std::vector<double> v) {
  std::sort(v.begin(), v.end());
  std::printf("%-44s median %7.2f ms  worst %7.2f ms\n", what, v[v.size() / 2], v.back());
}

nim_ruzerazo::RuzeRazoMemberInfo Record(const std::string& token, int type) {
  nim_ruzerazo::RuzeRazoMemberInfo info;
  info.account_id_ = token;
  info.nick_ = "成员" + token;
  info.type_ = type;
  info.online_state_ = 1;
  info.ext_ = R"({"avatar":"","nickname":"成员","birthday":"1999-05-05","gender":"1","vip_level":"3"})";
  return info;
}

RoomMember Admin(int i) {
  RoomMember m;
  m.token = "admin" + std::to_string(i);
  m.nickname = "管理员" + std::to_string(i);
  return m;
}

void Paint(nim_comp::WindowEx* window) {
  window->ArrangeNow();
  ui::internal::WindowClientWidget(window)->repaint();
}

Json::Value Users(int n) {
  Json::Value users(Json::arrayValue);
  for (int i = 0; i < n; ++i) {
    Json::Value u(Json::objectValue);
    u["token"] = "user" + std::to_string(i);
    u["nickname"] = "用户" + std::to_string(i);
    u["gender"] = i % 2 ? "1" : "2";
    u["birthday"] = "1998-04-04";
    u["diamondVipLevel"] = std::to_string(i % 8);
    users.append(u);
  }
  return users;
}

}  // namespace

int main() {
  shell_ui_test::StartUiEnvironment();
  {
    talvo_test::ScopedServiceEnv service_env{"127.0.0.1:1", "/nonexistent.pem"};
    std::vector<nim_ruzerazo::RuzeRazoMemberInfo> fixed, temporary;
    std::vector<RoomMember> admins;
    for (int i = 0; i < 4; ++i) {
      admins.push_back(Admin(i));
      fixed.push_back(Record(admins.back().token, nim_ruzerazo::kMemberAdmin));
    }
    for (int i = 0; i < 100; ++i) temporary.push_back(Record("member" + std::to_string(i), nim_ruzerazo::kMemberTemporary));

    auto dialogs = MakeRoomDialogs();
    std::vector<double> open_ms, read_ms;
    for (int run = 0; run < kRuns; ++run) {
      auto start = Clock::now();
      dialogs->ShowAdminSetting(0, "100001", 5000000001);
      auto* form = dynamic_cast<AdminSettingForm*>(
          nim_comp::WindowsManager::GetInstance()->GetWindow(AdminSettingForm::kClassName, AdminSettingForm::kClassName));
      AppContext::GetInstance()->SetAdminCount(0);
      form->ShowAdmins(admins);
      form->ShowOnlineMembers(200, fixed);
      form->ShowOnlineMembers(200, temporary);
      Paint(form);
      open_ms.push_back(Ms(Clock::now() - start));
      form->Close(1);
      shell_ui_test::RunUntil([] {
        return !nim_comp::WindowsManager::GetInstance()->GetWindow(AdminSettingForm::kClassName,
                                                                  AdminSettingForm::kClassName);
      });

      start = Clock::now();
      std::vector<RoomMember> read;
      for (const auto* list : {&fixed, &temporary}) {
        for (const auto& info : *list) read.push_back(RoomMemberFromSdk(info));
      }
      read_ms.push_back(Ms(Clock::now() - start));
    }
    Report("admin window, 4 admins + 100 present", open_ms);
    Report("baseline: the 104 records read", read_ms);

    auto* search = new SearchHostForm();
    search->Create(0, SearchHostForm::kClassName, 0x00CE0000, 0, true, {});
    search->ShowWindowCmd(ui::SW_SHOWNORMAL);
    const Json::Value hundred = Users(100), three = Users(3);
    std::vector<double> many_ms, few_ms;
    for (int run = 0; run < kRuns; ++run) {
      for (auto [users, out] : {std::pair{&hundred, &many_ms}, std::pair{&three, &few_ms}}) {
        const auto start = Clock::now();
        search->ShowResult(*users);
        Paint(search);
        out->push_back(Ms(Clock::now() - start));
      }
    }
    Report("host search, 100 users to rows painted", many_ms);
    Report("baseline: 3 users", few_ms);
    search->Close(1);
    shell_ui_test::Flush();
  }
  shell_ui_test::StopUiEnvironment();
  return 0;
}
