#include "platform/nim/wrapper/nim_session.h"

#include <memory>

#include <json/reader.h>
#include <json/value.h>

#include "platform/nim/c_api/nim_session_def.h"
#include "platform/nim/wrapper/post_to_ui.h"
#include "platform/nim/wrapper/sdk_loader.h"

namespace nim {

namespace {

template <typename Callback>
std::unique_ptr<Callback> TakeCallback(const void* user_data) {
  return std::unique_ptr<Callback>(static_cast<Callback*>(const_cast<void*>(user_data)));
}

void OnSessionChange(int res_code, const char* result, int total_unread, const char*,
                     const void* user_data) {
  auto callback = TakeCallback<Session::ChangeCallback>(user_data);
  // The record is read here, on the SDK's thread; the program sees it on its UI thread.
  const SessionData data = Session::ParseSessionData(result ? result : "");
  PostToUi([callback = std::move(*callback), res_code, data, total_unread] {
    if (callback) callback(res_code, data, total_unread);
  });
}

void OnReadAll(int res_code, const char*, const void* user_data) {
  auto callback = TakeCallback<MsgLog::ResultCallback>(user_data);
  PostToUi([callback = std::move(*callback), res_code] {
    if (callback) callback(res_code);
  });
}

int IntMember(const Json::Value& object, const char* key) {
  const Json::Value& value = object[key];
  return value.isInt() ? value.asInt() : 0;
}

}  // namespace

SessionData Session::ParseSessionData(const std::string& json) {
  SessionData data;
  Json::Value object;
  Json::CharReaderBuilder builder;
  std::string errors;
  const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  if (!reader->parse(json.data(), json.data() + json.size(), &object, &errors) ||
      !object.isObject()) {
    return data;
  }
  if (object[kNIMSessionId].isString()) data.id_ = object[kNIMSessionId].asString();
  data.type_ = IntMember(object, kNIMSessionType);
  data.unread_count_ = IntMember(object, kNIMSessionUnreadCount);
  data.command_ = IntMember(object, kNIMSessionCommand);
  if (object[kNIMSessionMsgTimetag].isInt64()) {
    data.msg_timetag_ = object[kNIMSessionMsgTimetag].asInt64();
  }
  return data;
}

bool Session::ResetAllUnreadCountAsync(const ChangeCallback& callback,
                                       const std::string& json_extension) {
  auto reset = SdkLoader::GetFunction<nim_session_reset_all_unread_count_async_func>(
      SdkLibrary::kNim, "nim_session_reset_all_unread_count_async");
  if (!reset) return false;
  auto context = std::make_unique<ChangeCallback>(callback);
  reset(json_extension.c_str(), OnSessionChange, context.release());
  return true;
}

bool MsgLog::ReadAllAsync(const ResultCallback& callback, const std::string& json_extension) {
  auto read_all = SdkLoader::GetFunction<nim_msglog_read_all_async_func>(
      SdkLibrary::kNim, "nim_msglog_read_all_async");
  if (!read_all) return false;
  auto context = std::make_unique<ResultCallback>(callback);
  read_all(json_extension.c_str(), OnReadAll, context.release());
  return true;
}

}  // namespace nim
