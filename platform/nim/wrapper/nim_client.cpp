/*
 * Forwards start, stop, login, logout and notice registration to entry points looked up by name in
 * the SDK's library, and brings the JSON answers back to the program as typed records on the UI
 * thread. One process-wide handler table, guarded by a mutex, joins the two directions. Login and
 * logout put their callback in it under a fresh id and pass that id as user data; a trampoline
 * looks the handler up, parses the text and posts the call. Notices have one fixed field each.
 * Cleanup empties the table and moves its generation on, so that calls still waiting in the UI
 * queue are dropped.
 */
#include "platform/nim/wrapper/nim_client.h"

#include <json/json.h>

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <utility>

#include "platform/nim/c_api/nim_client_def.h"
#include "platform/nim/c_api/nim_client_keys.h"
#include "platform/nim/common/json_text.h"
#include "platform/nim/wrapper/post_to_ui.h"
#include "platform/nim/wrapper/sdk_entry.h"
#include "platform/nim/wrapper/sdk_generation.h"
#include "platform/nim/wrapper/sdk_loader.h"

namespace nim {

namespace {

namespace keys = nim_client_keys;

constexpr NIMResCode kResSuccess = 200;

// The program's handlers, until Cleanup. Login and logout handlers are found by the id their
// call passed as user data; the notices have one handler each.
struct Handlers {
  // Guards every other field. It is held only while the table is read or changed: neither an SDK
  // function nor a program handler is called under it, because either may lead back into this code
  // and the mutex is not recursive.
  std::mutex mutex;
  std::uint64_t generation = 1;  // bumped by Cleanup: handlers posted before it are skipped
  // Shared by logins and logouts and not reset by Cleanup, so a late result from before a Cleanup
  // cannot match a newer call's entry. It starts at 1, which keeps null user data from meaning a
  // valid id.
  std::uint64_t next_id = 1;
  // Holds one entry at most, since Login clears the map before it inserts.
  std::map<std::uint64_t, Client::LoginCallback> logins;
  // May hold several entries, one for each logout still waiting for its answer.
  std::map<std::uint64_t, Client::LogoutCallback> logouts;
  Client::LoginCallback relogin;
  Client::DisConnectCallback disconnect;
  Client::MultiSpotLoginCallback multispot;
  Client::KickOtherCallback kick_other;
  Client::KickoutCallback kickout;
};

// The first call creates the table, and the language makes that safe against two threads arriving
// together. It is never deleted, so no destructor runs at process exit.
Handlers& GetHandlers() {
  static Handlers* handlers = new Handlers();  // SDK threads may call in during exit
  return *handlers;
}

// Posts the handler's call to the UI thread; it is skipped there when Cleanup came between.
template <typename Handler, typename... Args>
void PostHandler(std::uint64_t generation, Handler handler, Args... args) {
  // Registering an empty handler therefore silences a notice: the trampoline still runs, but
  // nothing is posted.
  if (!handler) return;
  // The task holds its own copies of the handler and the arguments, because the trampoline and its
  // locals are gone by the time it runs.
  PostToUi([generation, handler = std::move(handler), args...] {
    {
      // The lock ends with this block, before the handler is called, so the handler may itself
      // call Login, Logout or Cleanup without a deadlock.
      Handlers& handlers = GetHandlers();
      std::lock_guard<std::mutex> lock(handlers.mutex);
      // For example, a result posted under generation 1 is skipped once Cleanup has made it 2,
      // even if new handlers have been registered since.
      if (handlers.generation != generation) return;
    }
    handler(args...);
  });
}

// For Logout's answer without the SDK, which has no table entry to read the generation with.
std::uint64_t CurrentGeneration() {
  Handlers& handlers = GetHandlers();
  std::lock_guard<std::mutex> lock(handlers.mutex);
  return handlers.generation;
}

// A notice's handler and the current generation, read together.
template <typename Handler>
std::pair<Handler, std::uint64_t> NoticeHandler(Handler Handlers::*member) {
  Handlers& handlers = GetHandlers();
  std::lock_guard<std::mutex> lock(handlers.mutex);
  // Both are copied under one lock. Read separately, with a Cleanup in between, an old handler
  // could be paired with the new generation and pass the check in PostHandler.
  return {handlers.*member, handlers.generation};
}

// The member pointer selects the field, so one function serves all the notices. The previous
// handler is overwritten, but a call already posted with it still runs, since its task holds a
// copy.
template <typename Handler>
void SetNoticeHandler(Handler Handlers::*member, const Handler& handler) {
  Handlers& handlers = GetHandlers();
  std::lock_guard<std::mutex> lock(handlers.mutex);
  handlers.*member = handler;
}

// The pointer is only a number in disguise and must never be dereferenced.
std::uint64_t IdOf(const void* user_data) {
  return static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(user_data));
}

// The inverse of IdOf. As the id travels in the pointer value itself, nothing is allocated per
// call, and a repeated or late result merely finds no entry instead of touching freed memory.
const void* UserDataOf(std::uint64_t id) {
  return reinterpret_cast<const void*>(static_cast<std::uintptr_t>(id));
}

// The const lookup yields a null value for a missing key and adds nothing to the object. A number
// sent as text, such as "200", is not converted and gives the fallback, as does one too large for
// int.
int IntOf(const Json::Value& object, const char* key, int fallback) {
  const Json::Value& value = object[key];
  return value.isInt() ? value.asInt() : fallback;
}

// Only a JSON true or false counts; a number such as 1 gives the fallback.
bool BoolOf(const Json::Value& object, const char* key, bool fallback) {
  const Json::Value& value = object[key];
  return value.isBool() ? value.asBool() : fallback;
}

std::list<OtherClientPres> ClientsOf(const Json::Value& object) {
  std::list<OtherClientPres> clients;
  const Json::Value& array = object[keys::kOtherClients];
  if (!array.isArray()) return clients;
  for (const Json::Value& item : array) {
    // Looking up a key in something that is not an object is an error in JsonCpp, so such entries
    // are left out before any field is read.
    if (!item.isObject()) continue;
    OtherClientPres client;
    client.app_account_ = TextOf(item, keys::kAppAccount);
    client.client_type_ = IntOf(item, keys::kClientType, 0);
    client.client_os_ = TextOf(item, keys::kClientOs);
    client.device_id_ = TextOf(item, keys::kDeviceId);
    client.mac_address_ = TextOf(item, keys::kMacAddress);
    // Read here and not through IntOf, which would turn a time beyond 32 bits into its fallback.
    const Json::Value& time = item[keys::kLoginTime];
    client.login_time_ = time.isInt64() ? time.asInt64() : 0;
    clients.push_back(std::move(client));
  }
  return clients;
}

// ---- Trampolines, on the SDK's thread ---------------------------------------------------------

void OnLoginResult(const char* json, const void* user_data) {
  // Null is replaced first, because a std::string cannot be made from a null pointer.
  const LoginRes res = Client::ParseLoginRes(json ? json : "");
  // Decides whether the entry may go. Code 200 with step 1 or 2 keeps it for the next result; code
  // 200 with step 3, or code 408 at whatever step, removes it. A text without a code parses to 0,
  // which is not 200 and so ends the login as well.
  const bool last = res.res_code_ != kResSuccess || res.login_step_ >= keys::kStepLoggedIn;
  Client::LoginCallback handler;
  std::uint64_t generation = 0;
  {
    Handlers& handlers = GetHandlers();
    std::lock_guard<std::mutex> lock(handlers.mutex);
    auto found = handlers.logins.find(IdOf(user_data));
    // Results of a login that has ended, was replaced by a newer one or was cleared by Cleanup
    // stop here.
    if (found == handlers.logins.end()) return;
    // Copied, not moved: the entry may still be needed for the following steps.
    handler = found->second;
    if (last) handlers.logins.erase(found);
    generation = handlers.generation;
  }
  PostHandler(generation, std::move(handler), res);
}

void OnLogoutResult(const char* json, const void* user_data) {
  const NIMResCode code = Client::ParseLogoutRes(json ? json : "");
  Client::LogoutCallback handler;
  std::uint64_t generation = 0;
  {
    Handlers& handlers = GetHandlers();
    std::lock_guard<std::mutex> lock(handlers.mutex);
    auto found = handlers.logouts.find(IdOf(user_data));
    if (found == handlers.logouts.end()) return;
    // A logout has a single answer, so the handler can be moved out and its entry erased; a second
    // answer with the same id would be ignored.
    handler = std::move(found->second);
    handlers.logouts.erase(found);
    generation = handlers.generation;
  }
  PostHandler(generation, std::move(handler), code);
}

// Like the other notice trampolines, it gets no id as user data; the handler is whichever one the
// table holds when the notice arrives. The text is parsed here, before posting, so the task does
// not depend on the SDK's buffer.
void OnRelogin(const char* json, const void*) {
  auto [handler, generation] = NoticeHandler(&Handlers::relogin);
  PostHandler(generation, std::move(handler), Client::ParseLoginRes(json ? json : ""));
}

void OnDisconnect(const char*, const void*) {
  auto [handler, generation] = NoticeHandler(&Handlers::disconnect);
  PostHandler(generation, std::move(handler));
}

void OnMultispot(const char* json, const void*) {
  auto [handler, generation] = NoticeHandler(&Handlers::multispot);
  PostHandler(generation, std::move(handler), Client::ParseMultiSpotLoginRes(json ? json : ""));
}

void OnKickOther(const char* json, const void*) {
  auto [handler, generation] = NoticeHandler(&Handlers::kick_other);
  PostHandler(generation, std::move(handler), Client::ParseKickOtherRes(json ? json : ""));
}

void OnKickout(const char* json, const void*) {
  auto [handler, generation] = NoticeHandler(&Handlers::kickout);
  PostHandler(generation, std::move(handler), Client::ParseKickoutRes(json ? json : ""));
}

// Registers the trampoline with the SDK (once is enough; the handler is looked up per call).
template <typename F>
void RegisterNotice(const char* name, nim_json_transport_cb_func trampoline,
                    const std::string& json_extension) {
  // The SDK is given only the trampoline, never the program's handler, so replacing a handler
  // needs no change on its side. A missing entry point is passed over silently.
  if (auto reg = Entry<F>(name)) reg(json_extension.c_str(), trampoline, nullptr);
}

}  // namespace

// Works from its arguments alone and needs no SDK. The app key stands beside "global_config", not
// inside it, and every field of SdkConfig is written even when it has its default.
std::string Client::BuildInitExtension(const std::string& app_key, const SdkConfig& config) {
  Json::Value global;
  global["db_encrypt_key"] = config.database_encrypt_key_;
  global["preload_attach"] = config.preload_attach_;
  global["preload_image_quality"] = config.preload_image_quality_;
  global["preload_image_resize"] = config.preload_image_resize_;
  global["sdk_log_level"] = config.sdk_log_level_;
  global["sync_session_ack"] = config.sync_session_ack_;
  // The word order differs from the field's name; the SDK's key is the one that must be kept.
  global["login_retry_max_times"] = config.login_max_retry_times_;
  global["https_enabled"] = config.use_https_;
  global["team_notification_unread_count"] = config.team_notification_unread_count_;
  global["animated_image_thumbnail_enabled"] = config.animated_image_thumbnail_enabled_;
  global["client_antispam"] = config.client_antispam_;
  global["team_msg_ack"] = config.team_msg_ack_;
  global["is_upload_statistics_data"] = config.upload_statistics_data_;
  Json::Value root;
  root["app_key"] = app_key;
  root["global_config"] = global;
  return nim_common::CompactJson(root);
}

bool Client::Init(const std::string& app_key, const std::string& app_data_dir,
                  const std::string& app_install_dir, const SdkConfig& config) {
  // False covers two cases the caller cannot tell apart: the entry point is missing, or the SDK
  // itself refused to start.
  auto init = Entry<nim_client_init_func>("nim_client_init");
  if (!init) return false;
  const std::string extension = BuildInitExtension(app_key, config);
  return init(app_data_dir.c_str(), app_install_dir.c_str(), extension.c_str());
}

void Client::Cleanup(const std::string& json_extension) {
  auto cleanup = Entry<nim_client_cleanup_func>("nim_client_cleanup");
  // Called before the table's mutex is taken: a trampoline that runs while the SDK shuts down
  // needs that mutex, and holding it here could block both sides.
  if (cleanup) cleanup(json_extension.c_str());
  EndSdkGeneration();
  Handlers& handlers = GetHandlers();
  std::lock_guard<std::mutex> lock(handlers.mutex);
  // Changed under the same lock as the clearing below, so a trampoline sees either the old
  // handlers with the old number or an empty table with the new one.
  ++handlers.generation;
  handlers.logins.clear();
  handlers.logouts.clear();
  handlers.relogin = nullptr;
  handlers.disconnect = nullptr;
  handlers.multispot = nullptr;
  handlers.kick_other = nullptr;
  handlers.kickout = nullptr;
}

bool Client::Login(const std::string& app_key, const std::string& account,
                   const std::string& password, const LoginCallback& cb,
                   const std::string& json_extension) {
  auto login = Entry<nim_client_login_func>("nim_client_login");
  // Leaves before the table is touched, so a failed call does not cut off an earlier login.
  if (!login) return false;
  std::uint64_t id = 0;
  {
    Handlers& handlers = GetHandlers();
    std::lock_guard<std::mutex> lock(handlers.mutex);
    // The entry is stored before the SDK is called, since the first result may arrive on another
    // thread before login() has returned.
    id = handlers.next_id++;
    // A login replaces any earlier one, whose results stop.
    handlers.logins.clear();
    handlers.logins[id] = cb;
  }
  login(app_key.c_str(), account.c_str(), password.c_str(), json_extension.c_str(), OnLoginResult,
        UserDataOf(id));
  // Only says that the request was handed over; whether the login succeeded is told through cb.
  return true;
}

void Client::Relogin(const std::string& json_extension) {
  if (auto relogin = Entry<nim_client_relogin_func>("nim_client_relogin")) {
    relogin(json_extension.c_str());
  }
}

void Client::Logout(int logout_type, const LogoutCallback& cb, const std::string& json_extension) {
  auto logout = Entry<nim_client_logout_func>("nim_client_logout");
  // This answer is posted like a real one, so a Cleanup that comes first cancels it too.
  if (!logout) {
    // Without the SDK there is no login to end; the caller still hears back once.
    PostHandler(CurrentGeneration(), cb, kResSuccess);
    return;
  }
  std::uint64_t id = 0;
  {
    Handlers& handlers = GetHandlers();
    std::lock_guard<std::mutex> lock(handlers.mutex);
    id = handlers.next_id++;
    // Unlike Login, this leaves earlier entries alone: two logouts with ids 5 and 6 each get their
    // own answer.
    handlers.logouts[id] = cb;
  }
  logout(logout_type, json_extension.c_str(), OnLogoutResult, UserDataOf(id));
}

void Client::RegReloginCb(const LoginCallback& cb, const std::string& json_extension) {
  // The handler is stored before the trampoline is registered, so a notice that fires at once
  // already finds it. The other Reg functions keep the same order.
  SetNoticeHandler(&Handlers::relogin, cb);
  RegisterNotice<nim_client_reg_auto_relogin_cb_func>("nim_client_reg_auto_relogin_cb", OnRelogin,
                                                      json_extension);
}

void Client::RegDisconnectCb(const DisConnectCallback& cb, const std::string& json_extension) {
  SetNoticeHandler(&Handlers::disconnect, cb);
  RegisterNotice<nim_client_reg_disconnect_cb_func>("nim_client_reg_disconnect_cb", OnDisconnect,
                                                    json_extension);
}

void Client::RegMultispotLoginCb(const MultiSpotLoginCallback& cb,
                                 const std::string& json_extension) {
  SetNoticeHandler(&Handlers::multispot, cb);
  RegisterNotice<nim_client_reg_multispot_login_notify_cb_func>(
      "nim_client_reg_multispot_login_notify_cb", OnMultispot, json_extension);
}

void Client::RegKickOtherClientCb(const KickOtherCallback& cb, const std::string& json_extension) {
  SetNoticeHandler(&Handlers::kick_other, cb);
  RegisterNotice<nim_client_reg_kickout_other_client_cb_func>(
      "nim_client_reg_kickout_other_client_cb", OnKickOther, json_extension);
}

void Client::RegKickoutCb(const KickoutCallback& cb, const std::string& json_extension) {
  SetNoticeHandler(&Handlers::kickout, cb);
  RegisterNotice<nim_client_reg_kickout_cb_func>("nim_client_reg_kickout_cb", OnKickout,
                                                 json_extension);
}

LoginRes Client::ParseLoginRes(const std::string& json) {
  const Json::Value root = nim_common::ParseJsonObject(json);
  LoginRes res;
  res.res_code_ = IntOf(root, keys::kErrCode, 0);
  res.relogin_ = BoolOf(root, keys::kRelogin, false);
  res.login_step_ = IntOf(root, keys::kLoginStep, 0);
  res.other_clients_ = ClientsOf(root);
  // When the field is missing the SDK is taken to be still trying, as in the default of LoginRes.
  res.retrying_ = BoolOf(root, keys::kRetrying, true);
  return res;
}

NIMResCode Client::ParseLogoutRes(const std::string& json) {
  // An answer without a readable code gives 0, which is not success.
  return IntOf(nim_common::ParseJsonObject(json), keys::kErrCode, 0);
}

KickoutRes Client::ParseKickoutRes(const std::string& json) {
  const Json::Value root = nim_common::ParseJsonObject(json);
  // Filled by position: exchanging the two int fields of KickoutRes would still compile but swap
  // their values.
  return {IntOf(root, keys::kClientType, 0), IntOf(root, keys::kKickReason, 0)};
}

MultiSpotLoginRes Client::ParseMultiSpotLoginRes(const std::string& json) {
  const Json::Value root = nim_common::ParseJsonObject(json);
  return {IntOf(root, keys::kNotifyType, 0), ClientsOf(root)};
}

KickOtherRes Client::ParseKickOtherRes(const std::string& json) {
  const Json::Value root = nim_common::ParseJsonObject(json);
  KickOtherRes res;
  res.res_code_ = IntOf(root, keys::kErrCode, 0);
  const Json::Value& ids = root[keys::kDeviceIds];
  if (ids.isArray()) {
    for (const Json::Value& id : ids) {
      // Entries that are not strings are skipped, so the list can be shorter than the SDK's array.
      if (id.isString()) res.device_ids_.push_back(id.asString());
    }
  }
  return res;
}

}  // namespace nim
