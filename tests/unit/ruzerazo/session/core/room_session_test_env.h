// What the room session's unit tests share: the program's UI and misc threads, the string table,
// an HTTP transport that reaches no service, a logged-in account, and a road that sets the
// current room without a service (a room whose "mixed" no engine serves stops at the voice
// step).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "app/threads.h"
#include "login/context/app_context.h"
#include "platform/ui/core/string_table.h"
#include "platform/nim/wrapper/nim_http.h"
#include "registered_test_thread.h"
#include "scoped_service_env.h"
#include "ruzerazo/session/ruzerazo_manager.h"
#include "source_dir.h"
#include "test_room_window.h"
#include "ui_thread_fixture.h"

namespace room_session_test {

// The room the tests join.
inline constexpr int64_t kRoom = 5000000007;

class RoomSessionTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The lists a room asks for go to a closed port: refused at once, by the one transport.
    service_env_ = new talvo_test::ScopedServiceEnv("127.0.0.1:1", "");
    ui_ = new talvo_test::TestUiThread();
    misc_ = new RegisteredTestThread(kThreadGlobalMisc);
    ASSERT_TRUE(misc_->Start());
    const std::string table =
        talvo_test::SourceDir() + "/resources/themes/default/lang/zh_CN/gdstrings.ini";
    ASSERT_TRUE(ui::MutiLanSupport::GetInstance()->LoadStringTable(nbase::UTF8ToWide(table)));
  }
  static void TearDownTestSuite() {
    delete misc_;
    misc_ = nullptr;
    delete ui_;
    ui_ = nullptr;
    delete service_env_;
    service_env_ = nullptr;
  }

  void SetUp() override {
    AccountInfo account;
    account.token = "tok-me";
    account.nickname = "我";
    account.wekNo = "8123";
    AppContext::GetInstance()->SetAccountInfo(account);
  }
  void TearDown() override {
    talvo_test::RunOnUi([] { RuzeRazoManager::GetInstance()->LeaveRuzeRazo(); });
  }

  static RoomInfo Room(int64_t chat_room_id, const std::string& mixed) {
    RoomInfo room;
    room.room_id = "100007";
    room.room_title = "音乐分享会";
    room.chat_room_id = chat_room_id;
    room.mixed = mixed;
    return room;
  }
  static void Join(const RoomInfo& room) {
    talvo_test::RunOnUi([&room] { RuzeRazoManager::GetInstance()->StartJoinRoad(room); });
  }

  static inline talvo_test::TestUiThread* ui_ = nullptr;
  static inline RegisteredTestThread* misc_ = nullptr;
  static inline talvo_test::ScopedServiceEnv* service_env_ = nullptr;
};

}  // namespace room_session_test
