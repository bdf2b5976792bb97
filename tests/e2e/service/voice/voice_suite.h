// Voice rooms of a real talvo-service, for the tests of the service's voice control link and of
// the clients' voice sessions: demo accounts logged in over HTTPS (session token and user
// number), rooms entered, bare voice control links that log in as an SDK would, and the relay's
// UDP port.
#pragma once

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <json/json.h>

#include <chrono>
#include <cstdint>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "e2e/service/service_suite.h"
#include "im_link_test_client.h"
#include "platform/base/encoding_util.h"
#include "platform/media/protocol/media_packet.h"
#include "platform/media/protocol/voice_control.h"
#include "platform/media/relay_link.h"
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

// A TCP port on loopback that nobody listens on (just now): for a service of a test's own that
// must come back on the same port.
inline std::uint16_t FreeLoopbackPort() {
  const int probe = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address);
  socklen_t size = sizeof address;
  ::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &size);
  ::close(probe);
  return ntohs(address.sin_port);
}

// UDP packets to the relay on loopback, as anyone could send them.
class RawUdp {
 public:
  RawUdp() : fd_(::socket(AF_INET, SOCK_DGRAM, 0)) {}
  ~RawUdp() { ::close(fd_); }
  RawUdp(const RawUdp&) = delete;
  RawUdp& operator=(const RawUdp&) = delete;
  void Send(std::uint16_t port, const std::vector<std::uint8_t>& packet) {
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::sendto(fd_, packet.data(), packet.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
  }
  // The next datagram that reaches this socket (the relay answers where a packet came from);
  // empty when none comes within `timeout`.
  std::vector<std::uint8_t> Receive(std::chrono::milliseconds timeout) {
    pollfd waiting{fd_, POLLIN, 0};
    if (::poll(&waiting, 1, static_cast<int>(timeout.count())) != 1) return {};
    std::vector<std::uint8_t> packet(media_protocol::kMaxPacketSize);
    const ssize_t size = ::recv(fd_, packet.data(), packet.size(), 0);
    packet.resize(size > 0 ? static_cast<std::size_t>(size) : 0);
    return packet;
  }

 private:
  int fd_;
};

// The media side of a logged-in link, from its login answer.
inline media::SessionParams Params(const Json::Value& login) {
  namespace vc = voice_control;
  media::SessionParams params;
  params.session_id = login["data"][vc::kKeySessionId].asUInt();
  params.key = *media_protocol::ParseSessionKey(login["data"][vc::kKeySessionKey].asString());
  params.relay_port = static_cast<std::uint16_t>(login["data"][vc::kKeyRelayPort].asUInt());
  return params;
}

inline int Code(const Json::Value& answer) { return answer["code"].asInt(); }

inline std::string ZegoSignHex() {
  return nbase::BinaryToHexString(std::string_view(
      reinterpret_cast<const char*>(voice_control::kZegoAppSign.data()),
      voice_control::kZegoAppSign.size()));
}

// A demo account logged in with the demo password: its session token and user number.
inline VoiceAccount LoginVoiceAccount(SignedClient& client, const std::string& mobile) {
  namespace p = talvo::service::protocol;
  Json::Value login_params(Json::objectValue);
  login_params["mobile"] = mobile;
  login_params["password"] = HexDigest(EVP_md5(), ServiceFixture::kDemoPassword);
  const HttpResult login =
      client.Post(std::string(p::kPassportHost), std::string(p::kPathLogin), login_params);
  const std::string token = login.json["result"]["token"].asString();
  Json::Value params(Json::objectValue);
  params["fromToken"] = token;
  params["toToken"] = token;
  const HttpResult profile =
      client.Post(std::string(p::kContentHost), std::string(p::kPathUserProfile), params);
  VoiceAccount account{mobile, token, profile.json["result"]["wekNo"].asString()};
  EXPECT_FALSE(account.token.empty()) << login.body;
  EXPECT_FALSE(account.wek_no.empty()) << profile.body;
  return account;
}

// The lobby's room entry (or leave, with kPathLeaveRoom); true when the service agreed.
inline bool RoomCall(SignedClient& client, std::string_view path, const VoiceAccount& account,
                     const std::string& room_id) {
  namespace p = talvo::service::protocol;
  Json::Value params(Json::objectValue);
  params["token"] = account.token;
  params["room_id"] = room_id;
  const HttpResult result = client.Post(std::string(p::kContentHost), std::string(path), params);
  return result.json[std::string(p::kKeyCode)].asString() == p::kCodeOk;
}

class VoiceSuite : public ServiceSuite {
 protected:
  VoiceAccount Account(const std::string& mobile) { return LoginVoiceAccount(*client_, mobile); }
  bool EnterRoom(const VoiceAccount& account, const std::string& room_id) {
    return RoomCall(*client_, talvo::service::protocol::kPathEnterRoom, account, room_id);
  }
  bool LeaveRoom(const VoiceAccount& account, const std::string& room_id) {
    return RoomCall(*client_, talvo::service::protocol::kPathLeaveRoom, account, room_id);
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
};

}  // namespace talvo_test
