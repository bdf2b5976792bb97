/*
 * Passes recent-session requests to the SDK's C functions and brings the answers back to the UI
 * thread. A request hands its callback over as user_data; the completion takes it back, reads the
 * JSON on the SDK's thread and posts the result. Change notices go another way: RegChangesCb keeps
 * one handler in a slot, and OnChangeNotice gathers changes that come in a row into a shared
 * ChangeRun, so that a burst costs the UI thread one task.
 */
#include "platform/nim/wrapper/nim_session.h"

#include <json/value.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/nim/c_api/nim_session_def.h"
#include "platform/nim/common/json_text.h"
#include "platform/nim/wrapper/notice_slot.h"
#include "platform/nim/wrapper/one_shot.h"
#include "platform/nim/wrapper/sdk_entry.h"
#include "platform/nim/wrapper/sdk_generation.h"
#include "platform/nim/wrapper/sdk_loader.h"

namespace nim {

namespace {

// A missing key, another type or a number outside int's range gives 0. The const lookup adds no
// key to the object.
int IntMember(const Json::Value& object, const char* key) {
  const Json::Value& value = object[key];
  return value.isInt() ? value.asInt() : 0;
}

std::string TextMember(const Json::Value& object, const char* key) {
  const Json::Value& value = object[key];
  return value.isString() ? value.asString() : "";
}

SessionData SessionOf(const Json::Value& object) {
  SessionData data;
  // JsonCpp does not accept a key lookup on a string, number or array, so such input ends here as
  // a default record.
  if (!object.isObject()) return data;
  data.id_ = TextMember(object, kNIMSessionId);
  data.type_ = IntMember(object, kNIMSessionType);
  data.unread_count_ = IntMember(object, kNIMSessionUnreadCount);
  data.command_ = IntMember(object, kNIMSessionCommand);
  data.msg_id_ = TextMember(object, kNIMSessionMsgClientId);
  data.msg_sender_accid_ = TextMember(object, kNIMSessionMsgSenderAccid);
  const Json::Value& time = object[kNIMSessionMsgTimetag];
  // Needs 64 bits: a millisecond time such as 1700000000000 does not fit an int, and IntMember
  // would turn it into 0.
  data.msg_timetag_ = time.isInt64() ? time.asInt64() : 0;
  data.msg_type_ = IntMember(object, kNIMSessionMsgType);
  data.msg_content_ = TextMember(object, kNIMSessionMsgBody);
  data.msg_attach_ = TextMember(object, kNIMSessionMsgAttach);
  data.msg_status_ = IntMember(object, kNIMSessionMsgStatus);
  const Json::Value& updated = object[kNIMSessionLastUpdatedMsg];
  data.last_updated_msg_ = updated.isBool() && updated.asBool();
  return data;
}

// Completes both unread resets and the delete. The type given to TakeCallback must match the one
// given to GiveCallback, since user_data carries no type of its own.
void OnChangeResult(int res_code, const char* result, int total_unread, const char*,
                    const void* user_data) {
  auto callback = TakeCallback<Session::ChangeCallback>(user_data);
  // The record is read here, on the SDK's thread; the program sees it on its UI thread.
  const SessionData data = Session::ParseSessionData(result ? result : "");
  // Calling an empty std::function throws, so a request made without a callback ends here, after
  // its user_data has been taken.
  if (!*callback) return;
  PostToUiInGeneration([callback = std::move(*callback), res_code, data, total_unread] {
    callback(res_code, data, total_unread);
  });
}

// The total handed to the callback is the SDK's argument; the list's own unread_count_ is read
// from the JSON.
void OnQueryAll(int total_unread, const char* result, const char*, const void* user_data) {
  auto callback = TakeCallback<Session::QuerySessionListCallback>(user_data);
  SessionDataList list = Session::ParseSessionList(result ? result : "");
  if (!*callback) return;
  PostToUiInGeneration([callback = std::move(*callback), total_unread, list = std::move(list)] {
    callback(total_unread, list);
  });
}

NoticeSlot<Session::ChangesCallback>& ChangeSlot() {
  static auto* slot = new NoticeSlot<Session::ChangesCallback>();
  return *slot;
}

// The run of changes posted to the UI thread and not yet taken there.
struct ChangeRun {
  std::mutex mutex;
  // Shared with the posted task, which sees changes added after it was posted. Null when no run
  // can be joined.
  std::shared_ptr<std::vector<SessionChange>> open;
  std::uint64_t posts = 0;         // UiPostsSoFar() once it was posted
  std::uint64_t registration = 0;  // the handler it goes to
};

ChangeRun& Run() {
  static auto* run = new ChangeRun();  // the SDK's thread calls in at exit
  return *run;
}

// Counts the calls of RegChangesCb. It is atomic because the program's thread raises it while the
// SDK's thread reads it.
std::atomic<std::uint64_t>& Registrations() {
  static auto* registrations = new std::atomic<std::uint64_t>(0);
  return *registrations;
}

void OnChangeNotice(int res_code, const char* result, int total_unread, const char*,
                    const void*) {
  const std::uint64_t registration = Registrations().load();
  const Session::ChangesCallback callback = ChangeSlot().Get();
  if (!callback) return;
  SessionChange change{res_code, Session::ParseSessionData(result ? result : ""), total_unread};
  ChangeRun& run = Run();
  // Held until the run's fields are set, posting included. A task that starts at once waits here
  // for run.open; otherwise it would find nothing to close, and later changes would join a vector
  // already delivered. The task takes this same mutex, so PostToUiInGeneration must not run it
  // inline.
  std::lock_guard lock(run.mutex);
  // Nothing of the SDK's posted since the run: the change joins it, still in order.
  if (run.open && run.posts == UiPostsSoFar() && run.registration == registration) {
    // Three notices told while the UI thread is busy end up as one vector of three and one call of
    // the handler.
    run.open->push_back(std::move(change));
    return;
  }
  auto changes = std::make_shared<std::vector<SessionChange>>();
  changes->push_back(std::move(change));
  const bool posted = PostToUiInGeneration([callback, changes] {
    {
      ChangeRun& run = Run();
      std::lock_guard lock(run.mutex);
      // A newer run may be open by now, and that one must stay open.
      if (run.open == changes) run.open.reset();  // taken: a change from now on starts a run
    }
    // Runs outside the lock, so a slow handler does not hold up the SDK's thread. The vector can
    // be read without it because no notice can reach it any more.
    callback(*changes);
  });
  // Without a UI thread the change is dropped, and the next one starts a run of its own.
  run.open = posted ? changes : nullptr;
  run.registration = registration;
  // Read after posting, so that the run's own post is counted. If that post raised the count from
  // 7 to 8, the next change sees 8 and joins; at 9 something else came between, and a new run
  // starts.
  run.posts = UiPostsSoFar();
}

}  // namespace

SessionData Session::ParseSessionData(const std::string& json) {
  return SessionOf(nim_common::ParseJsonObject(json));
}

SessionDataList Session::ParseSessionList(const std::string& json) {
  const Json::Value object = nim_common::ParseJsonObject(json);
  SessionDataList list;
  list.unread_count_ = IntMember(object, kNIMSessionListUnreadCount);
  const Json::Value& sessions = object[kNIMSessionListContent];
  if (sessions.isArray()) {
    for (const Json::Value& item : sessions) {
      if (item.isObject()) list.sessions_.push_back(SessionOf(item));
    }
  }
  // Counts the records kept, not a number from the JSON: two objects and a stray string in the
  // array give 2.
  list.count_ = static_cast<int>(list.sessions_.size());
  return list;
}

bool Session::QueryAllRecentSessionAsync(const QuerySessionListCallback& cb,
                                         const std::string& json_extension) {
  auto query = Entry<nim_session_query_all_recent_session_async_func>(
      "nim_session_query_all_recent_session_async");
  if (!query) return false;
  // The callback is handed over only after the entry point was found, so a false return leaves
  // nothing waiting. True means the request was passed on, not that it succeeded.
  query(json_extension.c_str(), OnQueryAll, GiveCallback(cb));
  return true;
}

void Session::RegChangeCb(const ChangeCallback& cb, const std::string& json_extension) {
  ChangesCallback each;
  // An empty callback must stay empty: wrapped in the lambda it would look set, and RegChangesCb
  // would register the notice instead of clearing it.
  if (cb) {
    each = [cb](const std::vector<SessionChange>& changes) {
      for (const SessionChange& change : changes) cb(change.res_code_, change.data_, change.total_unread_);
    };
  }
  RegChangesCb(each, json_extension);
}

void Session::RegChangesCb(const ChangesCallback& cb, const std::string& json_extension) {
  ++Registrations();
  // Stored before the SDK is told, so a notice raised during registration already finds its
  // handler.
  ChangeSlot().Set(cb);
  if (auto reg = Entry<nim_session_reg_change_cb_func>("nim_session_reg_change_cb"))
    reg(json_extension.c_str(), cb ? OnChangeNotice : nullptr, nullptr);
}

bool Session::SetUnreadCountZeroAsync(NIMSessionType to_type, const std::string& id,
                                      const ChangeCallback& cb, const std::string& json_extension) {
  auto reset = Entry<nim_session_set_unread_count_zero_async_func>(
      "nim_session_set_unread_count_zero_async");
  if (!reset) return false;
  reset(to_type, id.c_str(), json_extension.c_str(), OnChangeResult, GiveCallback(cb));
  return true;
}

bool Session::ResetAllUnreadCountAsync(const ChangeCallback& callback,
                                       const std::string& json_extension) {
  auto reset = Entry<nim_session_reset_all_unread_count_async_func>(
      "nim_session_reset_all_unread_count_async");
  if (!reset) return false;
  reset(json_extension.c_str(), OnChangeResult, GiveCallback(callback));
  return true;
}

bool Session::DeleteRecentSession(NIMSessionType to_type, const std::string& id,
                                  const ChangeCallback& cb, const std::string& json_extension) {
  auto remove = Entry<nim_session_delete_recent_session_async_func>(
      "nim_session_delete_recent_session_async");
  if (!remove) return false;
  remove(to_type, id.c_str(), json_extension.c_str(), OnChangeResult, GiveCallback(cb));
  return true;
}

}  // namespace nim
