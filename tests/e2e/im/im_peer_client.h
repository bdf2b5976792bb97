// The test's side of an im_peer process (tests/e2e/im/im_peer.cpp): starting and logging in,
// asking and waiting for its answers, and the messages of its events.
#pragma once

#include <json/value.h>

#include <chrono>
#include <string>
#include <utility>
#include <vector>

#include "peer_process.h"
#include "wait_until.h"

namespace talvo_test {

// One client: its own home (or a given one, to run the same folder again), short relogin waits.
class ImPeer : public PeerProcess {
 public:
  explicit ImPeer(std::string home = "", std::string client_type = "") : PeerProcess("im_peer", std::move(home)) {
    SetEnv("TALVO_IM_DEBUG_RELOGIN_BACKOFF_MS", "20");
    if (!client_type.empty()) SetEnv("TALVO_IM_DEBUG_CLIENT_TYPE", client_type);
  }

  // Starts and logs in; the account (session token), "" when either failed.
  std::string LogIn(const std::string& mobile) {
    if (!Start()) return "";
    Send("login " + mobile);
    const Json::Value in = WaitFor("logged_in", std::chrono::seconds(20));
    return in["token"].asString();
  }
  // The program's logout road, which ends the peer.
  bool LogOut() {
    Send("logout");
    return !WaitFor("ended", std::chrono::seconds(10)).isNull();
  }
  Json::Value Ask(const std::string& command, const std::string& answer) {
    Send(command);
    return WaitFor(answer);
  }
  // Asks until the answer satisfies `wanted`; the last answer.
  Json::Value AskUntil(const std::string& command, const std::string& answer, const Predicate& wanted,
                       std::chrono::milliseconds timeout = std::chrono::seconds(15)) {
    Json::Value last;
    WaitUntil([&] {
      last = Ask(command, answer);
      return !last.isNull() && wanted(last);
    }, timeout);
    return last;
  }
  // The messages of the next `n` events named `name` (receive: one each; batch: their lists).
  std::vector<Json::Value> Messages(const std::string& name, size_t n, std::chrono::milliseconds timeout = std::chrono::seconds(20)) {
    std::vector<Json::Value> msgs;
    while (msgs.size() < n) {
      const Json::Value event = WaitFor(name, timeout);
      if (event.isNull()) break;
      if (name == "batch") {
        for (const Json::Value& m : event["msgs"]) msgs.push_back(m);
      } else {
        msgs.push_back(event);
      }
    }
    return msgs;
  }
  // Every message handed over so far, live (receive) or in a batch, in the order the program
  // got them.
  std::vector<Json::Value> HandedOver() {
    std::vector<Json::Value> msgs;
    for (const Json::Value& event : EventsNamed({"receive", "batch"})) {
      if (event["event"].asString() == "batch") {
        for (const Json::Value& m : event["msgs"]) msgs.push_back(m);
      } else {
        msgs.push_back(event);
      }
    }
    return msgs;
  }
};

inline std::vector<std::string> Ids(const std::vector<Json::Value>& msgs) {
  std::vector<std::string> ids;
  for (const auto& m : msgs) ids.push_back(m["id"].asString());
  return ids;
}
inline std::vector<std::string> Ids(const Json::Value& list) {
  std::vector<std::string> ids;
  for (const auto& m : list) ids.push_back(m["id"].asString());
  return ids;
}

}  // namespace talvo_test
