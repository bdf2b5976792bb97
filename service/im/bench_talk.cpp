/*
 * Fills the message store for the private-chat benchmarks by sending ordinary text messages
 * through the talk part, as if the users had written them. SeedBenchTalk looks up the two demo
 * users, plays their long exchange, then has each new peer greet the first of them; all messages
 * go out through Send.
 */
#include "service/im/bench_talk.h"

#include <json/value.h>
#include <json/writer.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/nim/protocol/im_talk_protocol.h"
#include "service/im/im_talk.h"
#include "service/store.h"

namespace talvo::service {
namespace {

namespace talk = im_talk;

// The server extension by which the client names the two sides of a private message.
std::string Extension(const UserRecord& from, const UserRecord& to) {
  Json::Value ext(Json::objectValue);
  ext["token"] = from.token;
  ext["avatar"] = from.avatar;
  ext["name"] = from.nickname.empty() ? from.token : from.nickname;
  ext["gender"] = from.gender;
  ext["vipLevel"] = "";
  ext["vipStatus"] = "";
  ext["avatarTo"] = to.avatar;
  ext["nameTo"] = to.nickname.empty() ? to.token : to.nickname;
  ext["vipLevelTo"] = "";
  ext["vipStatusTo"] = "";
  Json::StreamWriterBuilder writer;
  writer["indentation"] = "";
  return Json::writeString(writer, ext);
}

void Send(ImTalk& talk, const UserRecord& from, const UserRecord& to, const std::string& text) {
  Json::Value msg(Json::objectValue);
  msg[talk::kMsgToType] = talk::kSessionP2p;
  msg[talk::kMsgToAccid] = to.token;
  msg[talk::kMsgType] = talk::kMsgTypeText;
  msg[talk::kMsgBody] = text;
  msg[talk::kMsgServerExt] = Extension(from, to);
  std::string error;
  talk.SendAs(from.uid, from.token, msg, &error);
}

}  // namespace

void SeedBenchTalk(Store& store, ImTalk& talk, const std::filesystem::path& static_dir,
                   int history, int sessions) {
  const auto first = store.FindUserByMobile(kBenchHistoryMobiles[0]);
  const auto second = store.FindUserByMobile(kBenchHistoryMobiles[1]);
  // Both demo users must exist; without either, the peers are not made either.
  if (!first || !second) return;
  for (int i = 0; i < history; ++i) {
    // Even turns belong to the second user: i = 0 is message 1 from second to first, i = 1 is
    // message 2 back.
    const bool from_second = i % 2 == 0;
    Send(talk, from_second ? *second : *first, from_second ? *first : *second,
         "压测消息 " + std::to_string(i + 1) + "：今天过得怎么样？[微笑]");
  }
  if (sessions <= 0) return;
  const std::vector<UserRecord> peers = store.ReplaceBenchPeers(static_dir, sessions);
  const std::vector<std::int64_t> known = talk.store().Peers(first->uid);
  for (const UserRecord& peer : peers) {
    // The peers known from earlier starts were read before this loop, so a restart on the same
    // data does not greet twice.
    if (std::find(known.begin(), known.end(), peer.uid) != known.end()) continue;
    Send(talk, peer, *first, "你好，我是" + peer.nickname);
  }
}

}  // namespace talvo::service
