// A demo account on a bare IM link for the chat-room tests: requests with their answers,
// entering a chat room, and waiting for its notifications.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "e2e/service/signed_client.h"
#include "e2e/service_fixture.h"
#include "im_link_test_client.h"
#include "platform/nim/protocol/im_link_protocol.h"
#include "platform/nim/protocol/im_room_protocol.h"

namespace talvo_test {

namespace im = im_link;
namespace room = im_room;

inline int Code(const Json::Value& frame) { return frame[im::kKeyCode].asInt(); }

// A logged-in bare link of a demo account.
struct Peer {
  std::string token;
  std::unique_ptr<ImLinkTestClient> link;

  Json::Value Request(const std::string& type, Json::Value data) {
    return link->WaitForAnswer(link->SendRequest(type, data));
  }
  Json::Value RequestToken(std::int64_t chat_room_id) {
    Json::Value data(Json::objectValue);
    data[room::kKeyRoomId] = Json::Int64(chat_room_id);
    return Request(room::kTypeToken, data);
  }
  Json::Value EnterWith(std::int64_t chat_room_id, const std::string& entry_token,
                        const std::string& nick, const std::string& notify_ext = "{}") {
    Json::Value data(Json::objectValue);
    data[room::kKeyRoomId] = Json::Int64(chat_room_id);
    data[room::kKeyToken] = entry_token;
    data[room::kKeyNick] = nick;
    data[room::kKeyAvatar] = "https://img/" + nick;
    data[room::kKeyExt] = "{\"nickname\":\"" + nick + "\"}";
    data[room::kKeyNotifyExt] = notify_ext;
    return Request(room::kTypeEnter, data);
  }
  // Token and enter; the enter's answer.
  Json::Value Enter(std::int64_t chat_room_id, const std::string& nick,
                    const std::string& notify_ext = "{}") {
    const Json::Value answer = RequestToken(chat_room_id);
    EXPECT_EQ(Code(answer), 200) << answer;
    return EnterWith(chat_room_id, answer[im::kKeyData][room::kKeyToken].asString(), nick,
                     notify_ext);
  }
  Json::Value Simple(const std::string& type, std::int64_t chat_room_id, Json::Value data = {}) {
    if (data.isNull()) data = Json::Value(Json::objectValue);
    data[room::kKeyRoomId] = Json::Int64(chat_room_id);
    return Request(type, data);
  }
  // The next notification of `id` about `target` (others are passed over).
  Json::Value WaitForNotice(int id, const std::string& target) {
    return link->WaitFor([&](const Json::Value& frame) {
      const Json::Value& n = frame[im::kKeyData][room::kKeyNotification];
      return frame[im::kKeyType].asString() == room::kTypeNotice &&
             n[room::kNotifyId].asInt() == id && n[room::kNotifyTargets][0].asString() == target;
    });
  }
  Json::Value WaitForExited(std::int64_t chat_room_id) {
    return link->WaitFor([&](const Json::Value& frame) {
      return frame[im::kKeyType].asString() == room::kTypeExited &&
             frame[im::kKeyData][room::kKeyRoomId].asInt64() == chat_room_id;
    });
  }
};

// Logs the demo account in through the passport and on a new IM link.
inline Peer LoginPeer(ServiceFixture& service, SignedClient& client, const std::string& mobile) {
  Peer peer{client.SessionToken(mobile), std::make_unique<ImLinkTestClient>()};
  EXPECT_FALSE(peer.token.empty()) << mobile;
  std::string error;
  EXPECT_TRUE(peer.link->Connect(
      {service.address(), service.cert_path().string(), im::kLinkHost, im::kLinkPath}, &error))
      << error;
  EXPECT_EQ(Code(peer.link->Login(peer.token, im::kClientPc, "pc-" + mobile)), 200);
  return peer;
}

}  // namespace talvo_test
