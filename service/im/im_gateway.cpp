/*
 * Turns the frames of the IM links into logins, logouts and calls on the rooms, talk and users
 * parts. A link gets its entry in OnOpen and loses it in OnClose; in between, a login goes from
 * OnLogin through AnswerLogin, perhaps after a delay, to Register, and SignOff undoes it. Two maps
 * carry the state: links_ holds the links by id, and online_ leads from account and client type to
 * a link id. They must agree, so Register fills in both the link's client and its online_ entry,
 * and SignOff clears both.
 */
#include "service/im/im_gateway.h"

#include <algorithm>
#include <cctype>
#include <utility>

#include "platform/nim/common/lower_ascii.h"
#include "platform/nim/protocol/im_link_protocol.h"
#include "service/protocol.h"

namespace talvo::service {

namespace {

namespace im = im_link;

using nim_common::LowerAscii;

// What a login frame says about the client; nullopt when a field has the wrong type.
struct LoginData {
  std::string app_key;
  std::string account;
  std::string password;
  bool relogin = false;
  int client_type = 0;
  std::string os;
  std::string device_id;
  std::string mac_address;
};

std::optional<LoginData> ReadLogin(const Json::Value& data) {
  auto app_key = im::TextMember(data, im::kKeyAppKey);
  auto account = im::TextMember(data, im::kKeyAccount);
  auto password = im::TextMember(data, im::kKeyPassword);
  auto relogin = im::BoolMember(data, im::kKeyRelogin, false);
  auto type = im::IntMember(data, im::kKeyClientType, im::kClientPc);
  auto os = im::TextMember(data, im::kKeyClientOs);
  auto device = im::TextMember(data, im::kKeyDeviceId);
  auto mac = im::TextMember(data, im::kKeyMacAddress);
  if (!app_key || !account || !password || !relogin || !type || !os || !device || !mac) {
    return std::nullopt;
  }
  return LoginData{*app_key, *account, *password, *relogin, *type, *os, *device, *mac};
}

}  // namespace

// The three parts get callbacks that take a link id and look it up at each call, so a text for a
// link that has gone is skipped instead of reaching a stale socket. They capture this, so the
// gateway must stay at its address. talk_ is declared before users_, which takes it by reference.
ImGateway::ImGateway(ServiceContext& context, Scheduler schedule, Logger diagnostics,
                     const std::filesystem::path& talk_db)
    : context_(context),
      schedule_(std::move(schedule)),
      diagnostics_(std::move(diagnostics)),
      rooms_(
          context,
          [this](std::uint64_t link_id, const std::string& text) {
            auto found = links_.find(link_id);
            if (found != links_.end()) found->second.socket->Send(text);
          },
          diagnostics_),
      talk_(
          context, talk_db,
          [this](std::uint64_t link_id, const std::string& text) {
            auto found = links_.find(link_id);
            if (found != links_.end()) found->second.socket->Send(text);
          },
          [this](std::int64_t uid) { return LinkIds(uid); },
          [this](std::uint64_t link_id) {
            // A link that is gone or not logged in counts as type 0.
            auto found = links_.find(link_id);
            return found != links_.end() && found->second.client ? found->second.client->client_type
                                                                 : 0;
          },
          diagnostics_),
      users_(
          context, talk_,
          [this](std::uint64_t link_id, const std::string& text) {
            auto found = links_.find(link_id);
            if (found != links_.end()) found->second.socket->Send(text);
          },
          [this](std::int64_t uid) { return LinkIds(uid); }) {}

std::vector<std::uint64_t> ImGateway::LinkIds(std::int64_t uid) {
  std::vector<std::uint64_t> ids;
  for (Link* link : AccountLinks(uid)) ids.push_back(link->socket->id());
  return ids;
}

// The link starts without a client; until a login succeeds, room and talk frames on it are refused
// or dropped.
void ImGateway::OnOpen(const WebSocketPtr& socket) { links_[socket->id()].socket = socket; }

void ImGateway::OnMessage(const WebSocketPtr& socket, const std::string& message, bool is_text) {
  auto found = links_.find(socket->id());
  if (found == links_.end()) return;
  Link& link = found->second;
  if (!is_text) return Drop(link, "a binary message");
  std::string error;
  std::optional<im::Frame> frame = im::ParseFrame(message, &error);
  if (!frame) return Drop(link, error);
  if (frame->type == im::kTypePing) {
    // Heartbeats need no login. One without a positive request id gets no answer, nor does one on
    // a silenced link.
    if (frame->rid > 0 && !link.heartbeat_silenced) Answer(link, *frame, im::kCodeOk);
  } else if (frame->type == im::kTypeLogin) {
    OnLogin(link, *frame);
  } else if (frame->type == im::kTypeLogout) {
    OnLogout(link, *frame);
  } else if (ImRooms::IsRoomFrame(frame->type)) {
    OnRoomFrame(link, *frame);
  } else if (ImTalk::IsTalkFrame(frame->type) || ImUsers::IsUserFrame(frame->type)) {
    OnTalkFrame(link, *frame);
  } else {
    Drop(link, "unknown type " + frame->type);
  }
}

void ImGateway::OnClose(const WebSocketPtr& socket, const std::string& reason) {
  auto found = links_.find(socket->id());
  if (found == links_.end()) return;
  // After a logout or a kick-out the client is already cleared, so the close that follows only
  // removes the entry and tells nobody a second time.
  if (found->second.client) {
    const Client& client = *found->second.client;
    context_.log("im link closed " + client.mobile + " type " + std::to_string(client.client_type) +
                 " (" + reason + ")");
    SignOff(found->second);
  }
  // Erased last: SignOff still needs the link's socket for its id.
  links_.erase(found);
}

// ---- Login ----------------------------------------------------------------------------------

void ImGateway::OnLogin(Link& link, const im::Frame& frame) {
  if (frame.rid <= 0) return Drop(link, "a login without a request id");
  const std::optional<LoginData> login = ReadLogin(frame.data);
  if (!login) return Drop(link, "a login with fields of the wrong type");
  if (link.client || link.login_pending) {
    // One login per link; the client asked twice.
    Answer(link, frame, im::kCodeRefused);
    return;
  }
  int operator_code = 0;
  std::chrono::milliseconds delay{0};
  // The operator's rule is found by the account alone, before the password is checked, so a login
  // with a wrong password uses it up too. With a refuse count of 2, two logins are refused, the
  // second one erases the rule, and the third is judged on its own.
  if (auto user = context_.store.FindUserByToken(LowerAscii(login->account))) {
    auto rule = rules_.find(user->uid);
    if (rule != rules_.end()) {
      delay = rule->second.delay;
      // The delay is spent on this one login, while a refuse count may last for further ones.
      rule->second.delay = {};
      if (rule->second.refuse_count > 0) {
        operator_code = rule->second.refuse_code;
        --rule->second.refuse_count;
      }
      if (rule->second.refuse_count == 0 && rule->second.delay.count() == 0) rules_.erase(rule);
    }
  }
  // Marks the login as waiting, so a second one on this link is refused meanwhile and a logout can
  // call it off.
  link.login_pending = true;
  if (delay.count() == 0) return AnswerLogin(link.socket->id(), frame, operator_code);
  // The task keeps the link's id and a copy of the frame, not the Link, which may be erased before
  // the delay is over.
  schedule_(delay, [this, id = link.socket->id(), frame, operator_code] {
    AnswerLogin(id, frame, operator_code);
  });
}

void ImGateway::AnswerLogin(std::uint64_t link_id, const im::Frame& frame, int operator_code) {
  auto found = links_.find(link_id);
  // The client went away or logged out meanwhile.
  if (found == links_.end() || !found->second.login_pending) return;
  Link& link = found->second;
  link.login_pending = false;
  // Reading cannot fail here: OnLogin has already read the same frame and dropped it if a field
  // had the wrong type.
  const LoginData login = *ReadLogin(frame.data);
  const std::string kind = login.relogin ? "relogin" : "login";
  // Looked up afresh, since the account's token may have changed during a delay.
  auto user = context_.store.FindUserByToken(LowerAscii(login.account));
  int code = im::kCodeOk;
  // An operator's code goes before the check of the account, so even a correct login gets it.
  if (operator_code != 0) {
    code = operator_code;
  } else if (!user || login.password != protocol::kImPassword ||
             login.app_key != protocol::kImAppKey) {
    code = im::kCodeWrongAccount;
  }
  if (code != im::kCodeOk) {
    context_.log("im " + kind + " refused " + std::to_string(code) + " for " +
                 (user ? user->mobile : "unknown account " + login.account) + " type " +
                 std::to_string(login.client_type));
    Answer(link, frame, code);
    return;
  }
  Client client{user->uid, user->mobile,    login.account,     login.client_type,
                login.os,  login.device_id, login.mac_address, context_.now()};
  context_.log("im " + kind + " " + client.mobile + " type " + std::to_string(client.client_type) +
               " device " + client.device_id);
  Register(link, frame, std::move(client));
}

// Works in a fixed order: push out an earlier client of the same type, enter the new one, answer
// the login, tell the account's other clients, and last tell the new client whom it replaced.
void ImGateway::Register(Link& link, const im::Frame& frame, Client client) {
  const std::int64_t uid = client.uid;
  // An earlier client of the same type is pushed out: the notice, then the close.
  Json::Value kicked_devices(Json::arrayValue);
  // This reference and the iterator below hold only until SignOff, which may erase the account's
  // whole entry; that is why online_[uid] is looked up again further down.
  auto& types = online_[uid];
  auto same_type = types.find(client.client_type);
  bool session_ended = false;
  if (same_type != types.end() && links_.count(same_type->second)) {
    Link& earlier = links_.at(same_type->second);
    context_.log("im kick-out " + client.mobile + " type " + std::to_string(client.client_type) +
                 " device " + earlier.client->device_id + " by device " + client.device_id);
    kicked_devices.append(earlier.client->device_id);
    // The same device back on a new link (its old one not yet seen gone) goes on with its
    // session; another device's client ends the earlier one's.
    session_ended = earlier.client->device_id != client.device_id;
    Json::Value notice(Json::objectValue);
    notice[im::kKeyClientType] = client.client_type;
    notice[im::kKeyKickReason] = im::kKickSameClientType;
    Notify(earlier, im::kTypeKickout, notice);
    // Signed off as replaced, so the subscribers do not see the account go offline for a moment.
    // To match, a kicked device keeps "first" false below, and no online change is reported
    // either.
    SignOff(earlier, true);
    earlier.socket->Close();
  }
  if (session_ended && session_end_listener_) session_end_listener_(uid);

  // Collected before the new client is entered, so the answer does not list the client itself.
  Json::Value others(Json::arrayValue);
  for (Link* other : AccountLinks(uid)) others.append(ClientJson(*other->client));
  const bool first = others.empty() && kicked_devices.empty();
  link.client = std::move(client);
  // Entered before the online change is reported, so anything that asks for the account's links
  // from there already finds this one.
  online_[uid][link.client->client_type] = link.socket->id();
  if (first) users_.OnOnlineChange(uid, true);

  Json::Value answer(Json::objectValue);
  answer[im::kKeyOtherClients] = others;
  Answer(link, frame, im::kCodeOk, answer);

  Json::Value online(Json::objectValue);
  online[im::kKeyNotifyType] = im::kNotifyOnline;
  // Appending to the member, still null, makes it an array of one.
  online[im::kKeyOtherClients].append(ClientJson(*link.client));
  for (Link* other : AccountLinks(uid, link.socket->id()))
    Notify(*other, im::kTypeMultispot, online);

  if (!kicked_devices.empty()) {
    Json::Value kicked(Json::objectValue);
    kicked[im::kKeyDeviceIds] = kicked_devices;
    Notify(link, im::kTypeKickOther, kicked);
  }
}

void ImGateway::OnRoomFrame(Link& link, const im::Frame& frame) {
  // Before login, a frame with a request id is answered as refused so that the client is not left
  // waiting; one without an id has nothing to answer and is dropped.
  if (!link.client) {
    if (frame.rid <= 0) return Drop(link, "a " + frame.type + " without a request id");
    return Answer(link, frame, im::kCodeRefused);
  }
  // The token is passed on in lower case, the form used for the store lookups, while the client
  // keeps it as sent.
  const ImRooms::Caller caller{link.socket->id(), link.client->uid, LowerAscii(link.client->account),
                               link.client->mobile};
  std::string error;
  if (!rooms_.Handle(caller, frame, &error)) Drop(link, error);
}

void ImGateway::OnTalkFrame(Link& link, const im::Frame& frame) {
  if (!link.client) {
    if (frame.rid <= 0) return Drop(link, "a " + frame.type + " without a request id");
    return Answer(link, frame, im::kCodeRefused);
  }
  const ImTalk::Caller caller{link.socket->id(), link.client->uid, LowerAscii(link.client->account),
                              link.client->client_type, link.client->mobile};
  std::string error;
  // User frames are tested first, so a type that both parts claimed would go to users_. Either
  // part returns false for a frame to be dropped and leaves the reason in error.
  const bool handled = ImUsers::IsUserFrame(frame.type) ? users_.Handle(caller, frame, &error)
                                                        : talk_.Handle(caller, frame, &error);
  if (!handled) Drop(link, error);
}

// ---- Logout and sign-off --------------------------------------------------------------------

void ImGateway::OnLogout(Link& link, const im::Frame& frame) {
  if (frame.rid <= 0) return Drop(link, "a logout without a request id");
  const auto type = im::IntMember(frame.data, im::kKeyLogoutType, 0);
  if (!type) return Drop(link, "a logout with fields of the wrong type");
  if (link.client) {
    context_.log("im logout " + link.client->mobile + " type " +
                 std::to_string(link.client->client_type) + " logout type " +
                 std::to_string(*type));
    // Copied out because SignOff clears the client, and the uid is needed twice after it.
    const std::int64_t uid = link.client->uid;
    SignOff(link);
    // The logout ends the access token of the login unless another client of the account
    // still works with it (a kick-out needs nothing here: the next login renewed it).
    if (AccountLinks(uid).empty()) context_.store.EndAccessToken(uid);
    // Called even when other clients of the account stay online, unlike the end of the access
    // token.
    if (session_end_listener_) session_end_listener_(uid);
  }
  // Calls off a login still waiting for its delay: AnswerLogin returns when it finds the mark
  // cleared. A logout on a link that never logged in is answered with OK and closed as well.
  link.login_pending = false;
  Answer(link, frame, im::kCodeOk);
  link.socket->Close();
}

void ImGateway::SignOff(Link& link, bool replaced) {
  if (!link.client) return;
  // The client is moved out and cleared first: a second SignOff then does nothing, and
  // AccountLinks below no longer counts this link among the receivers, while its data is still
  // there for the notice.
  const Client client = std::move(*link.client);
  link.client.reset();
  rooms_.OnLinkGone(link.socket->id());
  talk_.OnLinkGone(link.socket->id());
  auto account = online_.find(client.uid);
  if (account != online_.end()) {
    auto entry = account->second.find(client.client_type);
    // The entry is removed only while it names this link, so a newer link in the same slot keeps
    // its place.
    if (entry != account->second.end() && entry->second == link.socket->id()) {
      account->second.erase(entry);
    }
    // An account without clients has no entry in online_. Removing the last one is what makes the
    // account offline for its subscribers.
    if (account->second.empty()) {
      online_.erase(account);
      if (!replaced) users_.OnOnlineChange(client.uid, false);
    }
  }
  Json::Value offline(Json::objectValue);
  offline[im::kKeyNotifyType] = im::kNotifyOffline;
  offline[im::kKeyOtherClients].append(ClientJson(client));
  // Sent for a kick-out too, so clients of other types see the old device go before Register tells
  // them of the new one.
  for (Link* other : AccountLinks(client.uid)) Notify(*other, im::kTypeMultispot, offline);
}

// ---- Helpers --------------------------------------------------------------------------------

void ImGateway::Answer(Link& link, const im::Frame& request, int code, const Json::Value& data) {
  // Repeats the request's type and id, by which the client can match the answer to its request.
  link.socket->Send(im::BuildFrame(request.type, request.rid, code, data));
}

void ImGateway::Notify(Link& link, const char* type, const Json::Value& data) {
  // A frame the client did not ask for: request id 0 and no code.
  link.socket->Send(im::BuildFrame(type, 0, std::nullopt, data));
}

Json::Value ImGateway::ClientJson(const Client& client) const {
  Json::Value json(Json::objectValue);
  json[im::kKeyClientAccount] = client.account;
  json[im::kKeyClientType] = client.client_type;
  json[im::kKeyClientOs] = client.os;
  json[im::kKeyDeviceId] = client.device_id;
  json[im::kKeyMacAddress] = client.mac_address;
  json[im::kKeyLoginTime] = Json::Int64(client.login_time);
  return json;
}

// The pointers lead into links_, a std::map, so adding or erasing other links leaves them valid;
// each holds until its own link is erased.
std::vector<ImGateway::Link*> ImGateway::AccountLinks(std::int64_t uid, std::uint64_t except_link) {
  std::vector<Link*> links;
  auto account = online_.find(uid);
  if (account == online_.end()) return links;
  for (const auto& [type, link_id] : account->second) {
    auto found = links_.find(link_id);
    if (link_id != except_link && found != links_.end() && found->second.client) {
      links.push_back(&found->second);
    }
  }
  return links;
}

// Only the frame is dropped, with a line in the diagnostics; the link stays open.
void ImGateway::Drop(const Link& link, const std::string& why) {
  diagnostics_("im dropped a frame on link " + std::to_string(link.socket->id()) + ": " + why);
}

// ---- Operator -------------------------------------------------------------------------------

std::optional<std::int64_t> ImGateway::FindAccount(const std::string& name) {
  // The name is tried as a mobile number first, exactly as given; only the token lookup lowers its
  // case.
  if (auto user = context_.store.FindUserByMobile(name)) return user->uid;
  if (auto user = context_.store.FindUserByToken(LowerAscii(name))) return user->uid;
  return std::nullopt;
}

std::optional<UserRecord> ImGateway::FindUser(const std::string& name) {
  if (auto user = context_.store.FindUserByMobile(name)) return user;
  return context_.store.FindUserByToken(LowerAscii(name));
}

void ImGateway::RefuseLogins(std::int64_t uid, int code, int count) {
  // Replaces an earlier code and count but keeps a delay already set, so the next login can be
  // both held back and refused.
  LoginRule& rule = rules_[uid];
  rule.refuse_code = code;
  rule.refuse_count = count;
}

void ImGateway::DelayNextLogin(std::int64_t uid, std::chrono::milliseconds delay) {
  rules_[uid].delay = delay;
}

int ImGateway::CutLinks(std::int64_t uid) {
  const std::vector<Link*> links = AccountLinks(uid);
  // Nothing is signed off here; the client leaves the account when OnClose arrives for its link.
  for (Link* link : links) link->socket->Cut();
  return static_cast<int>(links.size());
}

int ImGateway::SilenceHeartbeats(std::int64_t uid) {
  const std::vector<Link*> links = AccountLinks(uid);
  // The mark belongs to the link, so a client that connects again gets its heartbeats answered.
  for (Link* link : links) link->heartbeat_silenced = true;
  return static_cast<int>(links.size());
}

int ImGateway::SendRaw(std::int64_t uid, const std::string& text) {
  const std::vector<Link*> links = AccountLinks(uid);
  for (Link* link : links) link->socket->Send(text);
  return static_cast<int>(links.size());
}

Json::Value ImGateway::OnlineClients(std::int64_t uid) const {
  Json::Value clients(Json::arrayValue);
  auto account = online_.find(uid);
  if (account == online_.end()) return clients;
  // Listed in order of client type, the key of the inner map.
  for (const auto& [type, link_id] : account->second) {
    auto found = links_.find(link_id);
    if (found != links_.end() && found->second.client)
      clients.append(ClientJson(*found->second.client));
  }
  return clients;
}

}  // namespace talvo::service
