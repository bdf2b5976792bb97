// The client behind libnim's C calls: owns the SDK's link thread and the session on it, and the
// notice callbacks the program registered. Calls from any thread are posted to the link thread;
// callbacks run there.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "platform/nim/c_api/nim_client_def.h"
#include "platform/nim/sdk/client/link_port.h"
#include "platform/nim/sdk/link/client_session.h"
#include "platform/nim/sdk/talk/talk_core.h"
#include "platform/nim/sdk/talk/user_core.h"
#include "platform/wslink/link_thread.h"

namespace nim_sdk {

enum class ClientNotice { kRelogin, kDisconnect, kMultispot, kKickOther, kKickout, kSysmsg };

class ClientCore {
 public:
  static ClientCore& Instance();

  // Starts the link thread when it does not run.
  void Start();
  // Runs `first` on the link thread (on the calling one when the thread does not run), answers
  // every request still waiting with 415 there, closes the link and ends the thread; no callback
  // runs afterwards and the notices are forgotten. Must not be called from a callback.
  void Stop(const std::function<void()>& first = nullptr);

  void Login(const std::string& app_key, const std::string& account, const std::string& password,
             nim_json_transport_cb_func callback, const void* user_data);
  void Relogin();
  void Logout(int logout_type, nim_json_transport_cb_func callback, const void* user_data);
  void Register(ClientNotice notice, nim_json_transport_cb_func callback, const void* user_data);

  // Runs `task` with the session on the link thread, starting the thread when needed.
  void WithSession(std::function<void(ClientSession&)> task);
  // The same, but nothing when the thread does not run.
  void WithRunningSession(std::function<void(ClientSession&)> task);
  // Runs `task` with the one-to-one messages on the link thread, starting the thread when
  // needed.
  void WithTalk(std::function<void(TalkCore&)> task);
  // The same with the users.
  void WithUsers(std::function<void(UserCore&)> task);
  // The chat rooms' listener (LinkPort::Listen), given to every session.
  void SetAreaListener(LinkPort::Listener listener);

 private:
  struct Slot {
    nim_json_transport_cb_func callback = nullptr;
    const void* user_data = nullptr;
  };
  struct Running;

  ClientCore() = default;
  AreaListener MakeAreaListener(Running* running);
  // Runs `task` on the link thread, starting it when needed.
  void WithRunning(std::function<void(Running&)> task);
  static void RunOn(Running& running, std::function<void(ClientSession&)> task);
  std::shared_ptr<Running> EnsureRunningLocked();
  void Emit(ClientNotice notice, const std::string& json);

  std::mutex mutex_;
  std::shared_ptr<Running> running_;
  std::array<Slot, 6> notices_{};
  // Called on the link thread only; replaced under the mutex.
  std::shared_ptr<LinkPort::Listener> area_listener_;
};

}  // namespace nim_sdk
