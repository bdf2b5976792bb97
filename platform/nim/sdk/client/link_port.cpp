/*
 * Forwards each call to the one ClientCore, wrapping tasks and answers so that callers see neither
 * the session nor a Json::Value.
 */
#include "platform/nim/sdk/client/link_port.h"

#include <utility>

#include "platform/nim/common/json_text.h"
#include "platform/nim/sdk/client/client_core.h"

namespace nim_sdk {

void LinkPort::Post(std::function<void()> task) {
  ClientCore::Instance().WithSession([task = std::move(task)](ClientSession&) { task(); });
}

void LinkPort::PostIfRunning(std::function<void()> task) {
  ClientCore::Instance().WithRunningSession(
      [task = std::move(task)](ClientSession&) { task(); });
}

// The text is parsed on the caller's thread, before the hand-over; the reply becomes text again
// only when there is an answer to run.
void LinkPort::Request(const std::string& type, const std::string& data_json, Answer answer) {
  ClientCore::Instance().WithSession(
      [type, data = nim_common::ParseJsonObject(data_json),
       answer = std::move(answer)](ClientSession& session) {
        session.Request(type, data, [answer](int code, const Json::Value& reply) {
          if (answer) answer(code, nim_common::CompactJson(reply));
        });
      });
}

void LinkPort::Listen(Listener listener) { ClientCore::Instance().SetAreaListener(std::move(listener)); }

}  // namespace nim_sdk
