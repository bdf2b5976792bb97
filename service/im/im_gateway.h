// The IM gateway: the service's end of the clients' IM links (frames in
// platform/nim/protocol/im_link_protocol.h). A client logs in with an issued session token as
// its account, the IM password and the IM app key. The gateway keeps one client per account and
// client type: a login of a type that is already online pushes the earlier client out, and the
// account's clients of other types hear of logins and logouts. Logins, logouts and kick-outs are
// logged. The operator (tests) can refuse or delay an account's next logins, cut its links and
// silence its heartbeats.
//
// Runs on the listener's thread: every method is called there.
#pragma once

#include <json/value.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "platform/nim/protocol/im_link_frame.h"
#include "service/im/im_rooms.h"
#include "service/im/im_talk.h"
#include "service/im/im_users.h"
#include "service/service_context.h"
#include "service/websocket.h"

namespace talvo::service {

class ImGateway : public WebSocketHandler {
 public:
  using Scheduler = std::function<void(std::chrono::milliseconds, std::function<void()>)>;
  using Logger = std::function<void(const std::string&)>;

  // `schedule` runs a task later on the same thread; `diagnostics` takes the lines about frames
  // that were dropped (the context's log takes logins, logouts and kick-outs).
  // `talk_db`: the file of the one-to-one messages (empty: kept in memory).
  ImGateway(ServiceContext& context, Scheduler schedule, Logger diagnostics,
            const std::filesystem::path& talk_db = {});

  // WebSocketHandler
  void OnOpen(const WebSocketPtr& link) override;
  void OnMessage(const WebSocketPtr& link, const std::string& message, bool is_text) override;
  void OnClose(const WebSocketPtr& link, const std::string& reason) override;

  // ---- Operator ------------------------------------------------------------------------------
  // The account named by a mobile number or a session token (any case), as its uid.
  std::optional<std::int64_t> FindAccount(const std::string& name);
  std::optional<UserRecord> FindUser(const std::string& name);
  // The next `count` logins (or relogins) of the account are answered with `code`.
  void RefuseLogins(std::int64_t uid, int code, int count);
  // The next login of the account is answered after `delay` (then as it would be).
  void DelayNextLogin(std::int64_t uid, std::chrono::milliseconds delay);
  // Drops the account's links as a failing network would; returns how many.
  int CutLinks(std::int64_t uid);
  // The account's links stop answering heartbeats (until they close); returns how many.
  int SilenceHeartbeats(std::int64_t uid);
  // Sends a text as it is on the account's links; returns how many.
  int SendRaw(std::int64_t uid, const std::string& text);
  // The account's online clients, as the login answer lists them.
  Json::Value OnlineClients(std::int64_t uid) const;
  ImRooms& rooms() { return rooms_; }
  // Hears of every end of an account's client session: its logout, or its kick-out by a client
  // of the same type on another device. A link that is lost is no end: the client logs in again
  // (as a relogin) and goes on.
  void SetSessionEndListener(std::function<void(std::int64_t uid)> listener) {
    session_end_listener_ = std::move(listener);
  }
  ImTalk& talk() { return talk_; }
  ImUsers& users() { return users_; }

 private:
  struct Client {
    std::int64_t uid = 0;
    std::string mobile;
    std::string account;  // the session token as the client sent it
    int client_type = 0;
    std::string os;
    std::string device_id;
    std::string mac_address;
    std::int64_t login_time = 0;
  };
  struct Link {
    WebSocketPtr socket;
    std::optional<Client> client;  // once logged in
    bool login_pending = false;
    bool heartbeat_silenced = false;
  };
  struct LoginRule {
    int refuse_code = 0;
    int refuse_count = 0;
    std::chrono::milliseconds delay{0};
  };

  void OnLogin(Link& link, const im_link::Frame& frame);
  void AnswerLogin(std::uint64_t link_id, const im_link::Frame& frame, int operator_code);
  void Register(Link& link, const im_link::Frame& frame, Client client);
  void OnLogout(Link& link, const im_link::Frame& frame);
  // Takes the link's client off the account and tells the account's other clients (and, unless
  // `replaced`, its online-state subscribers when it was the last).
  void SignOff(Link& link, bool replaced = false);
  void Answer(Link& link, const im_link::Frame& request, int code, const Json::Value& data = {});
  void Notify(Link& link, const char* type, const Json::Value& data);
  Json::Value ClientJson(const Client& client) const;
  // The links of the account's other logged-in clients.
  std::vector<Link*> AccountLinks(std::int64_t uid, std::uint64_t except_link = 0);
  void Drop(const Link& link, const std::string& why);
  void OnRoomFrame(Link& link, const im_link::Frame& frame);
  void OnTalkFrame(Link& link, const im_link::Frame& frame);
  std::vector<std::uint64_t> LinkIds(std::int64_t uid);

  ServiceContext& context_;
  Scheduler schedule_;
  Logger diagnostics_;
  std::map<std::uint64_t, Link> links_;
  // Online clients: account → client type → link id.
  std::map<std::int64_t, std::map<int, std::uint64_t>> online_;
  std::map<std::int64_t, LoginRule> rules_;
  ImRooms rooms_;
  std::function<void(std::int64_t uid)> session_end_listener_;
  ImTalk talk_;
  ImUsers users_;
};

}  // namespace talvo::service
