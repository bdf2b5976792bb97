// What the room session's end-to-end tests and benchmark share: one real talvo-service on
// loopback, the program's UI and misc threads, the IM SDK with the session's chat-room bridge,
// accounts logged in over HTTP and IM, rooms as the lobby's enter reply gives them, and bare IM
// links as the other members.
#pragma once

#include <curl/curl.h>
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include <json/reader.h>
#include <json/value.h>

#include "api/endpoints.h"
#include "api/reply_parser.h"
#include "app/config/settings.h"
#include "app/threads.h"
#include "e2e/service_fixture.h"
#include "im_link_test_client.h"
#include "login/context/app_context.h"
#include "platform/base/string_util.h"
#include "platform/nim/protocol/im_link_protocol.h"
#include "platform/nim/protocol/im_room_protocol.h"
#include "platform/nim/wrapper/nim_client.h"
#include "platform/nim/wrapper/nim_http.h"
#include "platform/nim/wrapper/nim_ruzerazo.h"
#include "platform/ui/core/string_table.h"
#include "registered_test_thread.h"
#include "ruzerazo/session/room_window_link.h"
#include "ruzerazo/session/ruzerazo_manager.h"
#include "ruzerazo/session/ruzerazo_sdk_callback.h"
#include "scoped_temp_dir.h"
#include "service/protocol.h"
#include "source_dir.h"
#include "test_room_window.h"
#include "ui_thread_fixture.h"
#include "unit/api/api_test_support.h"
#include "wait_until.h"

namespace room_session_e2e {

namespace svc = talvo::service::protocol;
namespace im = im_link;
namespace room_frames = im_room;
using talvo_test::ImLinkTestClient;
using talvo_test::RunOnUi;
using talvo_test::ServiceFixture;
using talvo_test::WaitUntil;

// Runs `f` on the UI thread and gives its value.
template <typename F>
auto RunOnUiValue(F f) {
  decltype(f()) value{};
  RunOnUi([&] { value = f(); });
  return value;
}

inline Json::Value ParseJsonText(const std::string& text) {
  Json::Value value;
  Json::CharReaderBuilder builder;
  std::string errors;
  std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  reader->parse(text.data(), text.data() + text.size(), &value, &errors);
  return value;
}

// One service and the program's threads for a whole suite.
class RoomSessionEnv {
 public:
  bool Start() {
    curl_global_init(CURL_GLOBAL_DEFAULT);
    ui_ = std::make_unique<talvo_test::TestUiThread>();
    misc_ = std::make_unique<RegisteredTestThread>(kThreadGlobalMisc);
    if (!misc_->Start()) return false;
    service_ = std::make_unique<ServiceFixture>();
    if (!service_->Start()) return false;
    service_->ExportClientEnvironment();
    // The transport reads the service's address when its thread starts.
    nim_http::Uninit();
    nim_http::Init();
    const std::string table =
        talvo_test::SourceDir() + "/resources/themes/default/lang/zh_CN/gdstrings.ini";
    ui::MutiLanSupport::GetInstance()->LoadStringTable(nbase::UTF8ToWide(table));
    SetUserConfigDir(nbase::UTF8ToWide(config_dir_.path()));
    return true;
  }
  void Stop() {
    if (service_) service_->Stop();
    service_.reset();
    misc_.reset();
    ui_.reset();
  }
  ServiceFixture& service() { return *service_; }

 private:
  std::unique_ptr<talvo_test::TestUiThread> ui_;
  std::unique_ptr<RegisteredTestThread> misc_;
  std::unique_ptr<ServiceFixture> service_;
  ScopedTempDir config_dir_;
};

// The result payload of an accepted main-envelope reply, null otherwise.
inline Json::Value CallApi(const std::function<void(const ReplyCallback&)>& endpoint) {
  talvo_test::ReplyRecorder recorder;
  endpoint(recorder.Callback());
  if (!recorder.Wait()) return Json::Value();
  Json::Value result;
  std::string code;
  std::string msg;
  if (!ParseReply(recorder.ok(), recorder.reply(), result, false, code, msg)) return Json::Value();
  return result;
}

// Logs the account in over HTTP (the account and its profile into AppContext); its token.
inline std::string LogInHttp(const std::string& mobile) {
  const Json::Value result = CallApi(
      [&](const ReplyCallback& cb) { api::Login(mobile, ServiceFixture::kDemoPassword, cb); });
  AccountInfo account(result);
  AppContext::GetInstance()->SetAccountInfo(account);
  const Json::Value profile =
      CallApi([&](const ReplyCallback& cb) { api::GetUserSimpleProfile(account.token, cb); });
  if (!profile.isNull()) AppContext::GetInstance()->SetUserProfile(profile);
  return account.token;
}

// The IM SDK with the session's bridge, for one test.
class ImSdk {
 public:
  ImSdk() {
    nim::SdkConfig config;
    config.login_max_retry_times_ = 5;
    started_ = nim::Client::Init(std::string(svc::kImAppKey), "ZiDedaVevu/", "", config) &&
               nim_ruzerazo::RuzeRazo::Init("");
    RuzeRazoSdkCallback::RegisterCallbacks();
  }
  ~ImSdk() {
    nim_ruzerazo::RuzeRazo::Cleanup();
    nim::Client::Cleanup();
  }
  bool started() const { return started_; }

  // The IM login of `token`; true on 200.
  static bool LogIn(const std::string& token) {
    std::mutex mutex;
    int code = 0;
    bool done = false;
    nim::Client::Login(std::string(svc::kImAppKey), token, std::string(svc::kImPassword),
                       [&](const nim::LoginRes& r) {
                         if (r.res_code_ != 200 || r.login_step_ == 3) {
                           std::lock_guard lock(mutex);
                           code = r.res_code_;
                           done = true;
                         }
                       });
    WaitUntil([&] {
      std::lock_guard lock(mutex);
      return done;
    });
    std::lock_guard lock(mutex);
    return code == 200;
  }

 private:
  bool started_ = false;
};

// The room as the lobby's enter reply describes it (the current account asks).
inline RoomInfo EnterReply(const std::string& room_id) {
  return RoomInfo(CallApi([&](const ReplyCallback& cb) { api::EnterRuzeRazo(room_id, cb); }));
}

// Another member on a bare IM link.
class Peer {
 public:
  Peer(ServiceFixture& service, const std::string& token) : token_(token) {
    std::string error;
    EXPECT_TRUE(link_.Connect({service.address(), service.cert_path().string()}, &error)) << error;
    EXPECT_EQ(link_.Login(token, im::kClientPc, "peer-" + token)[im::kKeyCode].asInt(), 200);
  }
  Json::Value Request(const std::string& type, int64_t chat_room_id, Json::Value data = {}) {
    if (data.isNull()) data = Json::Value(Json::objectValue);
    data[room_frames::kKeyRoomId] = Json::Int64(chat_room_id);
    return link_.WaitForAnswer(link_.SendRequest(type, data));
  }
  int Enter(int64_t chat_room_id, const std::string& nick, const std::string& ext = "") {
    const Json::Value token = Request(room_frames::kTypeToken, chat_room_id);
    Json::Value data(Json::objectValue);
    data[room_frames::kKeyToken] = token[im::kKeyData][room_frames::kKeyToken];
    data[room_frames::kKeyNick] = nick;
    data[room_frames::kKeyAvatar] = "";
    data[room_frames::kKeyExt] = ext;
    data[room_frames::kKeyNotifyExt] = "";
    return Request(room_frames::kTypeEnter, chat_room_id, data)[im::kKeyCode].asInt();
  }
  // The next notification `id` about `account` (operator or first target); null when none.
  Json::Value Notice(int id, const std::string& account,
                     std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
    return link_.WaitFor(
        [&](const Json::Value& frame) {
          const Json::Value& n = frame[im::kKeyData][room_frames::kKeyNotification];
          return frame[im::kKeyType].asString() == room_frames::kTypeNotice &&
                 n[room_frames::kNotifyId].asInt() == id &&
                 (n[room_frames::kNotifyOperator].asString() == account ||
                  n[room_frames::kNotifyTargets][0].asString() == account);
        },
        timeout);
  }
  ImLinkTestClient& link() { return link_; }

 private:
  std::string token_;
  ImLinkTestClient link_;
};

// The accounts `talvo-service ctl room-members` lists for the room.
inline std::vector<std::string> Members(ServiceFixture& service, const std::string& room) {
  std::string out;
  service.Ctl({"room-members", room}, &out);
  std::vector<std::string> accounts;
  const Json::Value list = ParseJsonText(out);
  if (!list.isArray()) return accounts;
  for (const Json::Value& m : list) {
    accounts.push_back(m.isObject() ? m.get("account_id", m.get("account", "")).asString() : m.asString());
  }
  return accounts;
}

}  // namespace room_session_e2e
