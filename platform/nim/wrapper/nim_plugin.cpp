/*
 * Requests chat-room entry tokens and receives system messages, passing both on directly in the
 * thread the SDK calls on. A token request carries its own callback as user data, freed after its
 * one answer. System messages share a single stored callback, guarded by a mutex and copied out
 * for each message.
 */
#include "platform/nim/wrapper/nim_plugin.h"

#include <memory>
#include <mutex>

#include "platform/nim/c_api/nim_plugin_def.h"
#include "platform/nim/common/json_text.h"
#include "platform/nim/wrapper/sdk_loader.h"

namespace nim {

namespace {

constexpr char kSysmsgContent[] = "content";
constexpr char kSysmsgAttach[] = "attach";

void OnToken(int code, const char* result, const char* /*json_extension*/, const void* user_data) {
  std::unique_ptr<PluginIn::RuzeRazoRequestEnterCallback> callback(
      static_cast<PluginIn::RuzeRazoRequestEnterCallback*>(const_cast<void*>(user_data)));
  if (*callback) (*callback)(code, result ? result : "");
}

struct SysmsgSlot {
  std::mutex mutex;
  SystemMsg::ReceiveSysmsgCallback callback;
};

SysmsgSlot& Slot() {
  static SysmsgSlot* slot = new SysmsgSlot();  // the SDK's thread may call in during exit
  return *slot;
}

// The callback is copied under the lock and called after it is released. The mutex is not
// recursive, so a callback that calls RegSysmsgCb would otherwise deadlock.
void OnSysmsg(const char* json, const void* /*user_data*/) {
  SystemMsg::ReceiveSysmsgCallback callback;
  {
    std::lock_guard<std::mutex> lock(Slot().mutex);
    callback = Slot().callback;
  }
  if (!callback) return;
  const Json::Value value = nim_common::ParseJsonObject(json ? json : "");
  SysMessage message;
  // A field that is missing or not a string leaves its member empty; the message is delivered all
  // the same.
  if (value[kSysmsgContent].isString()) message.content_ = value[kSysmsgContent].asString();
  if (value[kSysmsgAttach].isString()) message.attach_ = value[kSysmsgAttach].asString();
  callback(message);
}

}  // namespace

void PluginIn::RuzeRazoRequestEnterAsync(int64_t room_id,
                                         const RuzeRazoRequestEnterCallback& callback,
                                         const std::string& json_extension) {
  auto request = SdkLoader::GetFunction<nim_plugin_ruzerazo_request_enter_async_func>(
      SdkLibrary::kNim, "nim_plugin_ruzerazo_request_enter_async");
  // The callback gets no call in this case, and nothing has been allocated for it yet.
  if (!request) return;
  request(room_id, json_extension.c_str(), &OnToken,
          new RuzeRazoRequestEnterCallback(callback));  // taken back by OnToken
}

void SystemMsg::RegSysmsgCb(const ReceiveSysmsgCallback& callback,
                            const std::string& json_extension) {
  {
    // Stored before the SDK is told, so that even the first message finds the callback in place.
    std::lock_guard<std::mutex> lock(Slot().mutex);
    Slot().callback = callback;
  }
  auto reg = SdkLoader::GetFunction<nim_sysmsg_reg_sysmsg_cb_func>(SdkLibrary::kNim,
                                                                   "nim_sysmsg_reg_sysmsg_cb");
  if (reg) reg(json_extension.c_str(), &OnSysmsg, nullptr);
}

}  // namespace nim
