// A room window for tests of the room session: it implements the three faces the real window
// implements, attaches them on the UI thread and records every call with the thread it came on.
// Also a CurrentRoomBox that records what the lobby's box would show.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <future>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "app/threads.h"
#include "platform/base/string_util.h"
#include "ruzerazo/session/current_room_box.h"
#include "ruzerazo/session/room_window_link.h"
#include "ruzerazo/session/room_window_port.h"
#include "ruzerazo/session/ruzerazo_callback.h"
#include "wait_until.h"

namespace talvo_test {

// Runs `task` on the program's UI thread and waits for it.
inline void RunOnUi(const std::function<void()>& task) {
  std::promise<void> done;
  PostTask(kThreadUI, [&] {
    task();
    done.set_value();
  });
  done.get_future().wait();
}

inline bool OnUiThread() { return nbase::ThreadManager::QueryThreadId() == kThreadUI; }

class TestRoomWindow final : public IRuzeRazoCallback, public IOpenRuzeRazoCallback, public RoomWindowPort {
 public:
  struct Event {
    std::string kind;  // "opened", "error", "enter", "exit", "in", "out", "command", "link", ...
    std::string text;  // UTF-8: the error, exit or link text, a notification's operator...
    int code = 0;      // enter code, exit reason, notification id
    bool on_ui = false;
    std::chrono::steady_clock::time_point at;
  };

  TestRoomWindow() {
    RunOnUi([this] { AttachRoomWindow(Parts()); });
  }
  ~TestRoomWindow() { Detach(); }

  // What the real window's destructor does first.
  void Detach() {
    if (detached_) return;
    detached_ = true;
    RunOnUi([this] { DetachRoomWindow(Parts()); });
  }
  RoomWindowParts Parts() { return {.room = this, .open = this, .port = this}; }

  std::vector<Event> Events() {
    std::lock_guard lock(mutex_);
    return events_;
  }
  std::vector<Event> Events(const std::string& kind) {
    std::vector<Event> of_kind;
    for (const Event& e : Events()) {
      if (e.kind == kind) of_kind.push_back(e);
    }
    return of_kind;
  }
  // Waits until `count` events of `kind` arrived.
  bool WaitFor(const std::string& kind, size_t count = 1,
               std::chrono::milliseconds timeout = std::chrono::seconds(15)) {
    return WaitUntil([&] { return Events(kind).size() >= count; }, timeout);
  }
  std::string FirstText(const std::string& kind) {
    const auto of_kind = Events(kind);
    return of_kind.empty() ? std::string() : of_kind.front().text;
  }

  // RoomWindowPort answers.
  void set_host_token(const std::string& token) {
    std::lock_guard lock(mutex_);
    host_token_ = token;
  }
  void set_seated(const std::string& token) { set_seated_tokens({token}); }
  // Every token on a guest seat.
  void set_seated_tokens(std::set<std::string> tokens) {
    std::lock_guard lock(mutex_);
    seated_ = std::move(tokens);
  }
  // Sees every event as it is recorded (on the thread of the call, outside the window's lock).
  void set_observer(std::function<void(const Event&)> observer) {
    std::lock_guard lock(mutex_);
    observer_ = std::move(observer);
  }
  // Called inside OnReceiveMsg (on the SDK thread).
  void set_on_receive(std::function<void()> hook) {
    std::lock_guard lock(mutex_);
    on_receive_ = std::move(hook);
  }

  // IRuzeRazoCallback
  void OnReceiveMsg(int64_t, const nim_ruzerazo::RuzeRazoMessage& msg) override {
    std::function<void()> hook;
    {
      std::lock_guard lock(mutex_);
      hook = on_receive_;
    }
    if (hook) hook();
    Add("msg", msg.msg_attach_, msg.msg_type_);
  }
  void OnSendMsgResult(int64_t, int code, const nim_ruzerazo::RuzeRazoMessage& msg) override {
    Add("ack", msg.msg_attach_, code);
  }
  void OnReserved(void*) override {}
  void OnEnter(int64_t, NIMRuzeRazoEnterStep step, int code, const nim_ruzerazo::RuzeRazoInfo&,
               const nim_ruzerazo::RuzeRazoMemberInfo& me) override {
    if (code == 200) SetInRoomFlag(true);
    Add("enter", me.account_id_, step == kNIMRuzeRazoEnterStepResult ? code : -step);
  }
  void OnExit(NIMRuzeRazoExitReason reason, const std::wstring& text) override {
    Add("exit", nbase::WideToUTF8(text), reason);
  }
  void OnMemberIn(const nim_ruzerazo::RuzeRazoNotification& n) override {
    Add("in", n.operator_id_, n.id_);
  }
  void OnMemberOut(const nim_ruzerazo::RuzeRazoNotification& n) override {
    Add("out", n.id_ == 313 && !n.target_ids_.empty() ? n.target_ids_.front() : n.operator_id_, n.id_);
  }
  void OnRoomCommand(const nim_ruzerazo::RuzeRazoNotification& n) override { Add("command", n.ext_, n.id_); }
  void OnRoomForceClosed(std::wstring text) override { Add("force_closed", nbase::WideToUTF8(text)); }
  void OnShowTip(std::wstring text) override { Add("show_tip", nbase::WideToUTF8(text)); }
  void OnKickedOut() override { Add("kicked_out", ""); }
  void OnLinkError(const std::wstring& text) override { Add("link", nbase::WideToUTF8(text)); }

  // IOpenRuzeRazoCallback
  void OnRuzeRazoOpened() override { Add("opened", ""); }
  void OnOpenRuzeRazoError(const std::wstring& text) override { Add("error", nbase::WideToUTF8(text)); }

  // RoomWindowPort
  std::string GetHostToken() override {
    std::lock_guard lock(mutex_);
    return host_token_;
  }
  bool IsOnSeat(const std::string& token) override {
    std::lock_guard lock(mutex_);
    return !token.empty() && seated_.contains(token);
  }
  void ShowSpeakingByUid(unsigned uid) override { Add("speak_uid", std::to_string(uid)); }
  void ShowSpeakingByToken(const std::string& token) override { Add("speak_token", token); }
  void RefreshAdminMarks() override { Add("admin_marks", ""); }
  void FetchRoomInfo(bool fetch_missing) override { Add("fetch_room_info", "", fetch_missing ? 1 : 0); }
  void QueueTip(const std::string& text) override { Add("tip", text); }

 private:
  void Add(std::string kind, std::string text, int code = 0) {
    const Event event{std::move(kind), std::move(text), code, OnUiThread(), std::chrono::steady_clock::now()};
    std::function<void(const Event&)> observer;
    {
      std::lock_guard lock(mutex_);
      events_.push_back(event);
      observer = observer_;
    }
    if (observer) observer(event);
  }

  std::mutex mutex_;
  std::vector<Event> events_;
  std::string host_token_;
  std::set<std::string> seated_;
  std::function<void()> on_receive_;
  std::function<void(const Event&)> observer_;
  bool detached_ = false;
};

class TestRoomBox : public CurrentRoomBox {
 public:
  void ShowCurrentRoom(const std::wstring& title) override {
    std::lock_guard lock(mutex_);
    shown_ = true;
    title_ = nbase::WideToUTF8(title);
    ui_only_ = ui_only_ && OnUiThread();
  }
  void HideCurrentRoom() override {
    std::lock_guard lock(mutex_);
    shown_ = false;
    ui_only_ = ui_only_ && OnUiThread();
  }
  bool shown() {
    std::lock_guard lock(mutex_);
    return shown_;
  }
  std::string title() {
    std::lock_guard lock(mutex_);
    return title_;
  }
  bool ui_only() {
    std::lock_guard lock(mutex_);
    return ui_only_;
  }

 private:
  std::mutex mutex_;
  bool shown_ = false;
  std::string title_;
  bool ui_only_ = true;
};

}  // namespace talvo_test
