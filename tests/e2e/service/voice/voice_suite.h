// Voice rooms of a real talvo-service, for the tests of the service's voice control link and of
// the clients' voice sessions: demo accounts logged in over HTTPS (session token and user
// number), rooms entered, bare voice control links that log in as an SDK would, and the relay's
// UDP port.
#pragma once

#include <gtest/gtest.h>
#include <json/json.h>

#include <cstdint>
#include <fstream>
#include <memory>
#include <string>

#include "e2e/service/service_suite.h"
#include "im_link_test_client.h"
#include "platform/base/encoding_util.h"
#include "platform/media/protocol/voice_control.h"
#include "service/protocol.h"

namespace talvo_test {

// Rooms of the demo data (service/seed.cpp).
inline constexpr char kZegoRoom[] = "100001";      // owner 13800000001
inline constexpr char kAgoraRoom[] = "100002";     // owner 13800000006
inline constexpr char kOtherRoom[] = "100003";     // owner 13800000007
inline constexpr char kClosedRoom[] = "100006";

struct VoiceAccount {
  std::string mobile;
  std::string token;   // the session token: the Zego user id
  std::string wek_no;  // the user number: the Agora uid
};

// A bare voice control link.
struct VoiceLink {
  std::unique_ptr<ImLinkTestClient> link = std::make_unique<ImLinkTestClient>();

  Json::Value Request(const std::string& type, const Json::Value& data = Json::Value(Json::objectValue)) {
    return link->WaitForAnswer(link->SendRequest(type, data));
  }
  Json::Value Login(const std::string& engine, const std::string& app_id, const std::string& sign,
                    const std::string& user, const std::string& room) {
    namespace vc = voice_control;
    Json::Value data(Json::objectValue);
    data[vc::kKeyEngine] = engine;
    data[vc::kKeyAppId] = app_id;
    data[vc::kKeySign] = sign;
    data[vc::kKeyUser] = user;
    data[vc::kKeyRoom] = room;
    return Request(vc::kTypeLogin, data);
  }
  Json::Value StreamRequest(const std::string& type, const std::string& stream_id) {
    Json::Value data(Json::objectValue);
    data[voice_control::kKeyStreamId] = stream_id;
    return Request(type, data);
  }
  // The next notice of `type` (others passed over); null when none comes.
  Json::Value WaitForNotice(const std::string& type,
                            std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
    return link->WaitFor([&](const Json::Value& frame) {
      return frame["type"].asString() == type && !frame.isMember("rid");
    }, timeout);
  }
};

inline int Code(const Json::Value& answer) { return answer["code"].asInt(); }

inline std::string ZegoSignHex() {
  return nbase::BinaryToHexString(std::string_view(
      reinterpret_cast<const char*>(voice_control::kZegoAppSign.data()),
      voice_control::kZegoAppSign.size()));
}

class VoiceSuite : public ServiceSuite {
 protected:
  VoiceAccount Account(const std::string& mobile) {
    namespace p = talvo::service::protocol;
    const HttpResult login = PasswordLoginRaw(mobile);
    const std::string token = login.json["result"]["token"].asString();
    Json::Value params(Json::objectValue);
    params["fromToken"] = token;
    params["toToken"] = token;
    const HttpResult profile =
        client_->Post(std::string(p::kContentHost), std::string(p::kPathUserProfile), params);
    VoiceAccount account{mobile, token, profile.json["result"]["wekNo"].asString()};
    EXPECT_FALSE(account.token.empty()) << login.body;
    EXPECT_FALSE(account.wek_no.empty()) << profile.body;
    return account;
  }

  // The room-entry request of the lobby; true when the service let the account in.
  bool EnterRoom(const VoiceAccount& account, const std::string& room_id) {
    return RoomCall(talvo::service::protocol::kPathEnterRoom, account, room_id);
  }
  bool LeaveRoom(const VoiceAccount& account, const std::string& room_id) {
    return RoomCall(talvo::service::protocol::kPathLeaveRoom, account, room_id);
  }

  VoiceLink Connect() {
    VoiceLink voice;
    std::string error;
    EXPECT_TRUE(voice.link->Connect({service_->address(), service_->cert_path().string(),
                                     voice_control::kLinkHost, voice_control::kLinkPath},
                                    &error))
        << error;
    return voice;
  }
  Json::Value ZegoLogin(VoiceLink& voice, const VoiceAccount& account, const std::string& room) {
    return voice.Login(voice_control::kEngineZego, std::to_string(voice_control::kZegoAppId),
                       ZegoSignHex(), account.token, room);
  }
  Json::Value AgoraLogin(VoiceLink& voice, const VoiceAccount& account, const std::string& room) {
    return voice.Login(voice_control::kEngineAgora, voice_control::kAgoraAppId, "", account.wek_no,
                       room);
  }

  static std::uint16_t RelayPort() {
    std::ifstream file(service_->data_dir() / "voice_port");
    unsigned port = 0;
    file >> port;
    return static_cast<std::uint16_t>(port);
  }

 private:
  bool RoomCall(std::string_view path, const VoiceAccount& account, const std::string& room_id) {
    Json::Value params(Json::objectValue);
    params["token"] = account.token;
    params["room_id"] = room_id;
    const HttpResult result = client_->Post(std::string(talvo::service::protocol::kContentHost),
                                            std::string(path), params);
    return result.json[std::string(talvo::service::protocol::kKeyCode)].asString() ==
           talvo::service::protocol::kCodeOk;
  }
};

}  // namespace talvo_test
