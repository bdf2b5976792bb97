// A bare IM link client for tests: a WebSocket over TLS to the service's IM gateway that sends
// whatever the test says (frames, garbage, oversized messages) and queues what arrives. Plays a
// second device of an account beside the SDK, and the gateway's tests' client.
#pragma once

#include <json/value.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace talvo_test {

class ImLinkTestClient {
 public:
  struct Options {
    std::string address;  // "127.0.0.1:<port>"
    std::string ca_file;
    std::string host = "im.talvo.example";
    std::string path = "/im/v1/link";
  };

  ImLinkTestClient();
  ~ImLinkTestClient();
  ImLinkTestClient(const ImLinkTestClient&) = delete;
  ImLinkTestClient& operator=(const ImLinkTestClient&) = delete;

  // TCP, TLS (the certificate checked for options.host) and the upgrade; false with *error.
  bool Connect(const Options& options, std::string* error);

  void SendText(const std::string& text);
  void SendBinary(const std::string& bytes);
  // A frame with a fresh request id; returns the id.
  std::int64_t SendRequest(const std::string& type, const Json::Value& data = {});
  void Close();

  // The next message, or nullopt when none comes within `timeout` or the link has ended.
  std::optional<std::string> NextMessage(
      std::chrono::milliseconds timeout = std::chrono::seconds(10));
  // The next frame `wanted` accepts (others are passed over); null when none comes.
  Json::Value WaitFor(const std::function<bool(const Json::Value&)>& wanted,
                      std::chrono::milliseconds timeout = std::chrono::seconds(10));
  // The next frame of `type` (others are passed over); null when none comes.
  Json::Value WaitForFrame(const std::string& type,
                           std::chrono::milliseconds timeout = std::chrono::seconds(10));
  // The answer to request `rid` (other frames are passed over); null when none comes.
  Json::Value WaitForAnswer(std::int64_t rid,
                            std::chrono::milliseconds timeout = std::chrono::seconds(10));

  // Waits until the link has ended; the reason (a close code's number as text when the peer
  // closed with a closing handshake, "error: ..." otherwise), or nullopt when it is still open.
  std::optional<std::string> WaitForEnd(
      std::chrono::milliseconds timeout = std::chrono::seconds(10));

  // Logs in as the IM SDK would; returns the answer frame (null when none came).
  Json::Value Login(const std::string& account, int client_type, const std::string& device_id,
                    const std::string& password = "907381",
                    const std::string& app_key = "c41f8e2b7d06a9e53f1b8c4d2e7a0f69");

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace talvo_test
