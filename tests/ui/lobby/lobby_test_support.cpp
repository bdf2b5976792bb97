/*
 * Drives a real lobby window without a server. Starting the environment fills the account, points
 * requests at a closed port and routes toasts into a shared vector, which stays in place until the
 * stop call undoes the last two. Tests then open a window, build replies as JSON text and hand
 * them straight to the window's reply handlers, flushing the UI loop so the results can be checked
 * on return. Toasts gather across windows until they are taken, so a test that cares about new
 * ones empties the vector first.
 */
#include "ui/lobby/lobby_test_support.h"

#include <gtest/gtest.h>
#include <json/writer.h>

#include <algorithm>
#include <mutex>

#include "api/toast.h"
#include "lobby/lobby_constants.h"
#include "lobby/ruzerazo_list_item.h"
#include "login/context/app_context.h"
#include "scoped_service_env.h"
#include "ui/ui/shell_ui_test_support.h"

namespace lobby_test {
namespace {

// Guards toasts: the presenter appends under it and TakeToasts empties under it.
std::mutex toast_mutex;
std::vector<std::wstring> toasts;
// Lives from start to stop; resetting it ends the closed-port setting.
std::unique_ptr<talvo_test::ScopedServiceEnv> service_env;

// An empty indentation makes the writer put the whole value on one line.
std::string Write(const Json::Value& value) {
  Json::StreamWriterBuilder writer;
  writer["indentation"] = "";
  return Json::writeString(writer, value);
}

}  // namespace

void StartLobbyEnvironment() {
  AccountInfo account;
  account.token = kToken;
  account.nickname = "小鹿主持";
  account.wekNo = "66001";
  account.diamondVipLevel = "1";
  account.avatar = "https://img.talvo.example/static/avatar/10001.png";
  AppContext::GetInstance()->SetAccountInfo(account);
  // Nothing listens on port 1: every request of the window fails at once.
  service_env = std::make_unique<talvo_test::ScopedServiceEnv>("127.0.0.1:1", "/nonexistent.pem");
  SetToastPresenter([](const std::wstring& text, int) {
    std::lock_guard lock(toast_mutex);
    toasts.push_back(text);
  });
}

void StopLobbyEnvironment() {
  SetToastPresenter(nullptr);
  service_env.reset();
}

// The flush comes before the lock because a toast shown during it takes the same mutex, which is
// not recursive. The exchange leaves an empty vector, so no toast is returned twice.
std::vector<std::wstring> TakeToasts() {
  shell_ui_test::Flush();
  std::lock_guard lock(toast_mutex);
  return std::exchange(toasts, {});
}

bool Contains(const std::vector<std::wstring>& toasts, const std::vector<std::wstring>& expected) {
  return std::search(toasts.begin(), toasts.end(), expected.begin(), expected.end()) != toasts.end();
}

MainForm* OpenLobby() {
  for (ui::WindowHandle handle : ui::GetAllWindowHandles()) {
    if (auto* old = dynamic_cast<MainForm*>(ui::Window::FromHandle(handle))) old->ShowWindow(false, false);
  }
  auto* form = new MainForm();
  if (!form->Create(0, L"Talvo聊天室", ui::UI_WNDSTYLE_FRAME, 0)) return nullptr;
  form->ShowWindow(true, false);
  form->ArrangeNow();
  return form;
}

std::string OkReply(const Json::Value& result) {
  Json::Value reply(Json::objectValue);
  reply["code"] = "8000";
  reply["msg"] = "";
  reply["result"] = result;
  return Write(reply);
}

Json::Value RoomJson(const std::string& room_id, const std::string& title, int templet,
                     const std::string& chat_room_id, const std::string& password) {
  Json::Value room(Json::objectValue);
  room["room_id"] = room_id;
  room["room_title"] = title;
  room["room_tag"] = "交友";
  // The room number is "8" and the last three characters of the id: "100301" gives "8301". An id
  // shorter than three characters makes substr throw.
  room["room_no"] = "8" + room_id.substr(room_id.size() - 3);
  room["templet"] = std::to_string(templet);
  room["chat_room_id"] = chat_room_id;
  room["online_user_count"] = "12";
  room["password"] = password;
  room["user_model"]["user_token"] = "owner-of-" + room_id;
  room["user_model"]["avatar"] = "https://img.talvo.example/static/avatar/" + room_id + ".png";
  return room;
}

Json::Value TabJson(const std::string& name, const std::string& template_id) {
  Json::Value tab(Json::objectValue);
  tab["id"] = name;
  tab["templateId"] = template_id;
  tab["templateName"] = name;
  tab["orderNo"] = "1";
  return tab;
}

void DeliverTabs(MainForm* form, const std::string& reply) {
  form->OnGetRuzeRazoTabReply(true, 200, reply);
  shell_ui_test::Flush();
}

void DeliverList(MainForm* form, const std::wstring& tab, const std::string& reply) {
  auto* list_tab = Find<ui::TabBox>(form, lobby_names::kListTab);
  auto* list = dynamic_cast<ui::ListBox*>(list_tab->FindSubControl(tab));
  // A failed assertion returns from this helper only; the calling test runs on with the failure
  // recorded.
  ASSERT_NE(list, nullptr);
  form->OnGetRuzeRazoListReply(list, true, 200, reply);
  shell_ui_test::Flush();
}

std::vector<RuzeRazoListItem*> Rows(ui::ListBox* list) {
  std::vector<RuzeRazoListItem*> rows;
  for (size_t i = 0; i < list->GetCount(); ++i) {
    // Items of other types in the list are skipped, so the result can be shorter than GetCount.
    if (auto* row = dynamic_cast<RuzeRazoListItem*>(list->GetItemAt(i))) rows.push_back(row);
  }
  return rows;
}

size_t TabCount(MainForm* form) {
  return Find<ui::Box>(form, lobby_names::kTitleTag)->GetCount();
}

}  // namespace lobby_test
