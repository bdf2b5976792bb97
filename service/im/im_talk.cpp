/*
 * Handles the frames of one-to-one messages: it checks and stamps a message, stores it and then
 * pushes it to the links of both accounts. Handle answers a frame on the link it came from;
 * messages go through Accept, where the operator's SendAs also enters, so both meet the same
 * checks. Offline pages, roaming pages and confirmations are read from or written to the store by
 * server time, so the rising clock in last_time_ is what keeps paging in order. offline_given_
 * holds each link's progress through its offline pages and lasts until OnLinkGone.
 */
#include "service/im/im_talk.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <utility>

#include "platform/nim/common/lower_ascii.h"
#include "platform/nim/protocol/im_link_protocol.h"
#include "platform/nim/protocol/im_talk_message.h"
#include "platform/nim/protocol/im_talk_protocol.h"

namespace talvo::service {

namespace {

namespace im = im_link;
namespace talk = im_talk;

using nim_common::LowerAscii;

std::int64_t WallClockMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

}  // namespace

// last_time_ is read from store_, which works because the class declares store_ first and members
// are initialised in that order. Starting there keeps new times above the stored ones after a
// restart.
ImTalk::ImTalk(ServiceContext& context, const std::filesystem::path& db_path, Sender send,
               LinksOf links_of, ClientOf client_of, Logger diagnostics)
    : context_(context),
      store_(db_path),
      send_(std::move(send)),
      links_of_(std::move(links_of)),
      client_of_(std::move(client_of)),
      diagnostics_(std::move(diagnostics)),
      last_time_(store_.LastTime()) {}

bool ImTalk::IsTalkFrame(const std::string& type) { return type.rfind(talk::kTypePrefix, 0) == 0; }

// Strictly rising even when the wall clock stands still or is set back: with last_time_ at 5000
// and the clock at 4990 the result is 5001. Two messages stamped here therefore never share a
// time.
std::int64_t ImTalk::NextTime() {
  last_time_ = std::max(WallClockMs(), last_time_ + 1);
  return last_time_;
}

bool ImTalk::Handle(const Caller& caller, const im::Frame& frame, std::string* error) {
  // An answer is matched to its request by this id, and pushed frames carry 0, so a frame without
  // a positive id cannot be answered.
  if (frame.rid <= 0) {
    *error = "a " + frame.type + " without a request id";
    return false;
  }
  if (frame.type == talk::kTypeSend) {
    std::int64_t time = 0;
    std::string why;
    const int code = Accept(caller, frame.data[talk::kKeyMsg], &time, &why);
    if (code != im::kCodeOk) diagnostics_("im refused a message from " + caller.account + ": " + why);
    Json::Value answer(Json::objectValue);
    const Json::Value& sent = frame.data[talk::kKeyMsg];
    // The client id goes back on a refusal too, so that the client can tell which message was
    // refused. Anything but a string is answered as an empty one.
    answer[talk::kMsgClientId] =
        sent.isObject() && sent[talk::kMsgClientId].isString() ? sent[talk::kMsgClientId] : "";
    if (code == im::kCodeOk) answer[talk::kKeyTime] = Json::Int64(time);
    Answer(caller, frame, code, answer);
  } else if (frame.type == talk::kTypeReceipt) {
    OnReceipt(caller, frame);
  } else if (frame.type == talk::kTypeReceipts) {
    Json::Value list(Json::arrayValue);
    for (const WaitingReceipt& receipt : store_.TakeReceipts(caller.uid)) {
      Json::Value item(Json::objectValue);
      item[talk::kKeyTalkId] = receipt.talk_id;
      item[talk::kKeyTime] = Json::Int64(receipt.time);
      list.append(item);
    }
    Json::Value answer(Json::objectValue);
    answer[talk::kKeyReceipts] = list;
    Answer(caller, frame, im::kCodeOk, answer);
  } else if (frame.type == talk::kTypeOffline) {
    OnOffline(caller, frame);
  } else if (frame.type == talk::kTypeStored) {
    OnStored(caller, frame);
  } else if (frame.type == talk::kTypeRoam) {
    const Json::Value& since = frame.data[talk::kKeySince];
    // A missing start means from 0, but one that is present and no integer (null included) is
    // refused instead of being read as 0.
    if (frame.data.isMember(talk::kKeySince) && !since.isInt64()) {
      Answer(caller, frame, talk::kCodeBadMessage);
      return true;
    }
    bool more = false;
    Json::Value answer(Json::objectValue);
    answer[talk::kKeyMsgs] = MessageList(
        store_.Roam(caller.uid, since.isInt64() ? since.asInt64() : 0,
                    {talk::kRoamBatch, talk::kMaxBatchBytes}, &more),
        talk::kFeatureRoaming);
    answer[talk::kKeyMore] = more;
    Answer(caller, frame, im::kCodeOk, answer);
  } else {
    Answer(caller, frame, talk::kCodeBadMessage);
  }
  return true;
}

// The order of the checks matters: the blacklist comes before the search for an earlier send, so a
// resend to someone who has blacklisted the sender meanwhile is refused, not answered with its old
// time. Nothing is stored or pushed unless every check passes.
int ImTalk::Accept(const Caller& caller, const Json::Value& sent, std::int64_t* time,
                   std::string* error, std::int64_t at) {
  talk::MessageCheck check = talk::ReadOutgoing(sent);
  if (!check.msg) {
    *error = check.error;
    return check.code;
  }
  Json::Value msg = std::move(*check.msg);
  const std::string to_account = LowerAscii(msg[talk::kMsgToAccid].asString());
  const auto receiver = context_.store.FindUserByToken(to_account);
  if (!receiver) {
    *error = "no account " + to_account;
    return talk::kCodeNoAccount;
  }
  if (store_.HasFlag(receiver->uid, caller.uid, TalkStore::Flag::kBlack)) {
    *error = "blacklisted by " + receiver->mobile;
    return talk::kCodeBlacklisted;
  }
  const std::string client_id = msg[talk::kMsgClientId].asString();
  // Returning here, before the clock is moved, leaves out the store and the pushes; the client
  // gets the time of the first send.
  if (auto earlier = store_.FindSent(caller.uid, client_id)) {
    *time = *earlier;  // a resend of a message already taken
    return im::kCodeOk;
  }
  if (at > 0) {
    *time = at;
    // The clock only moves forward: with last_time_ at 5000, an `at` of 9000 makes the next time
    // at least 9001, while an `at` of 3000 leaves 5000 standing.
    last_time_ = std::max(last_time_, at);
  } else {
    *time = NextTime();
  }
  // The server's values replace whatever the client wrote in these fields, so the sender, client
  // type and time cannot be chosen by it.
  msg[talk::kMsgToAccid] = to_account;
  msg[talk::kMsgFromId] = caller.account;
  msg[talk::kMsgFromClientType] = caller.client_type;
  msg[talk::kMsgTime] = Json::Int64(*time);
  const std::vector<std::uint64_t> receiver_links = links_of_(receiver->uid);
  // A message without this key counts as one to be kept; only an explicit false opts out.
  const bool keeps_offline =
      !msg.isMember(talk::kMsgOffline) || msg[talk::kMsgOffline].asBool();
  std::vector<int> clients;
  for (std::uint64_t link : receiver_links) {
    if (const int client = client_of_(link); client != 0) clients.push_back(client);
  }
  // Stored before the first push, so a confirmation finds the message already there. The stored
  // copy is taken before the feature is set, since that differs by delivery.
  store_.Add(caller.uid, receiver->uid, msg, receiver_links.empty() && keeps_offline, clients);

  Json::Value delivered = msg;
  delivered[talk::kMsgFeature] = talk::kFeatureLive;
  Json::Value data(Json::objectValue);
  data[talk::kKeyMsg] = delivered;
  for (std::uint64_t link : receiver_links) Notify(link, talk::kTypeMsg, data);
  // In a message to oneself the receiver's links are the sender's own, and the loop above has
  // served them; a second round would deliver it twice.
  if (receiver->uid != caller.uid) {
    data[talk::kKeyMsg][talk::kMsgFeature] = talk::kFeatureOwnOtherClient;
    for (std::uint64_t link : links_of_(caller.uid)) {
      if (link != caller.link_id) Notify(link, talk::kTypeMsg, data);
    }
  }
  return im::kCodeOk;
}

// The talk id changes sides on the way: in the request it names the account whose messages were
// read, in the notice the account that read them.
void ImTalk::OnReceipt(const Caller& caller, const im::Frame& frame) {
  const Json::Value& peer = frame.data[talk::kKeyTalkId];
  const Json::Value& time = frame.data[talk::kKeyTime];
  if (!peer.isString() || !time.isInt64() || time.asInt64() <= 0) {
    Answer(caller, frame, talk::kCodeBadMessage);
    return;
  }
  const auto owner = context_.store.FindUserByToken(LowerAscii(peer.asString()));
  if (!owner) {
    Answer(caller, frame, talk::kCodeNoAccount);
    return;
  }
  Answer(caller, frame, im::kCodeOk);
  Json::Value notice(Json::objectValue);
  notice[talk::kKeyTalkId] = caller.account;
  notice[talk::kKeyTime] = Json::Int64(time.asInt64());
  const std::vector<std::uint64_t> links = links_of_(owner->uid);
  // Kept only when there is no link to push to; otherwise the notice goes out at once and is not
  // stored.
  if (links.empty()) store_.KeepReceipt(owner->uid, caller.account, time.asInt64());
  for (std::uint64_t link : links) Notify(link, talk::kTypeReceipt, notice);
}

void ImTalk::OnOffline(const Caller& caller, const im::Frame& frame) {
  // Paged by this link's own progress: what it was given stays unconfirmed until the client
  // stores it, so the store cannot tell the next page by what is left.
  auto given = offline_given_.find(caller.link_id);
  const std::int64_t after = given == offline_given_.end() ? 0 : given->second;
  bool more = false;
  const std::vector<Json::Value> msgs = store_.Unconfirmed(
      caller.uid, caller.client_type, after, {talk::kOfflineBatch, talk::kMaxBatchBytes}, &more);
  // Starts from the old position so that an empty page leaves it unchanged. After a first page
  // with times 100 and 105, the next request asks for what comes after 105.
  std::int64_t last = after;
  for (const Json::Value& msg : msgs) last = std::max<std::int64_t>(last, msg[talk::kMsgTime].asInt64());
  offline_given_[caller.link_id] = last;
  Json::Value answer(Json::objectValue);
  answer[talk::kKeyMsgs] = MessageList(msgs, talk::kFeatureOffline);
  answer[talk::kKeyMore] = more;
  Answer(caller, frame, im::kCodeOk, answer);
}

void ImTalk::OnStored(const Caller& caller, const im::Frame& frame) {
  const Json::Value& times = frame.data[talk::kKeyTimes];
  // One bad entry refuses the whole list and nothing is confirmed. The array test must come first,
  // as the others rely on it.
  const bool well_formed =
      times.isArray() && times.size() <= talk::kMaxStoredTimes &&
      std::all_of(times.begin(), times.end(), [](const Json::Value& t) { return t.isInt64(); });
  if (!well_formed) {
    Answer(caller, frame, talk::kCodeBadMessage);
    return;
  }
  std::vector<std::int64_t> list;
  list.reserve(times.size());
  for (const Json::Value& time : times) list.push_back(time.asInt64());
  store_.Confirm(caller.uid, caller.client_type, list);
  Answer(caller, frame, im::kCodeOk);
}

int ImTalk::SendAs(std::int64_t from_uid, const std::string& from_account, const Json::Value& msg,
                   std::string* error, std::int64_t at) {
  // The operator may leave the client id out: one is made up.
  Json::Value filled = msg;
  // A message that is no object is passed on as it is, for Accept to judge. The rising clock keeps
  // made-up ids apart, so that none is taken for a resend.
  if (filled.isObject() && !filled.isMember(talk::kMsgClientId))
    filled[talk::kMsgClientId] = "ctl-" + std::to_string(NextTime());
  // Link id 0 and client type 0 stand for no client.
  const Caller caller{0, from_uid, LowerAscii(from_account), 0, {}};
  std::int64_t time = 0;
  return Accept(caller, filled, &time, error, at);
}

Json::Value ImTalk::MessageList(const std::vector<Json::Value>& messages, int feature) {
  Json::Value list(Json::arrayValue);
  // Each message is copied, since the same stored message is marked differently in offline and
  // roaming answers.
  for (Json::Value msg : messages) {
    msg[talk::kMsgFeature] = feature;
    list.append(msg);
  }
  return list;
}

void ImTalk::Answer(const Caller& caller, const im::Frame& request, int code,
                    const Json::Value& data) {
  send_(caller.link_id, im::BuildFrame(request.type, request.rid, code, data));
}

// A push has request id 0 and no code, which sets it apart from an answer.
void ImTalk::Notify(std::uint64_t link_id, const char* type, const Json::Value& data) {
  send_(link_id, im::BuildFrame(type, 0, std::nullopt, data));
}

}  // namespace talvo::service
