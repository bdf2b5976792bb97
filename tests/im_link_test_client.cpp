/*
 * Connect does the blocking part on the caller's thread (TCP, TLS, upgrade), then hands the stream
 * to one background thread running the io loop. From there sends and the close are posted to that
 * loop, while its read chain moves whole messages into a queue the test thread takes from under a
 * mutex and condition variable. The waiting methods are all built on that queue or on the recorded
 * end of the link. Connect has to succeed before anything is sent or closed, since the stream
 * exists only from then on.
 */
#include "im_link_test_client.h"

#include <json/json.h>
#include <openssl/ssl.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>

#include "platform/nim/protocol/im_link_protocol.h"
#include "platform/wslink/tls_byte_stream.h"

namespace talvo_test {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace ssl = asio::ssl;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;
using error_code = boost::system::error_code;

struct ImLinkTestClient::Impl {
  // The stream refers to both io and tls, so they are declared before it and destroyed after it.
  asio::io_context io;
  ssl::context tls{ssl::context::tls_client};
  std::optional<websocket::stream<wslink::TlsByteStream>> ws;
  std::thread thread;
  beast::flat_buffer inbox;
  // Touched on the io thread only.
  std::deque<std::pair<std::string, bool>> outbox;  // message, is text
  // True while an async_write is outstanding; Beast allows only one at a time on a stream.
  bool writing = false;

  // Guards received, end and next_rid, which the test's threads and the io thread share.
  std::mutex mutex;
  std::condition_variable changed;
  std::deque<std::string> received;
  std::optional<std::string> end;
  std::int64_t next_rid = 1;

  void ReadNext() {
    ws->async_read(inbox, [this](error_code ec, std::size_t) {
      std::lock_guard lock(mutex);
      if (ec) {
        if (ec == websocket::error::closed) {
          // The code is the one in the peer's close frame, so a normal closure gives "1000".
          end = std::to_string(ws->reason().code);
        } else {
          end = "error: " + ec.message();
        }
        changed.notify_all();
        return;
      }
      received.push_back(beast::buffers_to_string(inbox.data()));
      // Reads append to the buffer, so without this the next message would arrive with this one in
      // front of it.
      inbox.consume(inbox.size());
      changed.notify_all();
      // Posted, so the next read starts after this handler has returned and released the mutex.
      // After an error no read is started, so end is set at most once.
      asio::post(io, [this] { ReadNext(); });
    });
  }

  void Queue(std::string message, bool text) {
    asio::post(io, [this, message = std::move(message), text] {
      // A deque keeps references to its elements valid when one is added at the back, so the
      // buffer of a write in progress stays put.
      outbox.emplace_back(message, text);
      if (!writing) WriteNext();
    });
  }

  void WriteNext() {
    if (outbox.empty()) return;
    writing = true;
    // The text or binary choice is a setting of the stream, so it is set again for each message.
    ws->text(outbox.front().second);
    ws->async_write(asio::buffer(outbox.front().first), [this](error_code ec, std::size_t) {
      writing = false;
      outbox.pop_front();
      // After a failed write the chain stops and the remaining messages stay in the outbox.
      if (!ec) WriteNext();
    });
  }
};

ImLinkTestClient::ImLinkTestClient() : impl_(std::make_unique<Impl>()) {}

ImLinkTestClient::~ImLinkTestClient() {
  // The connection closes with the stream, after the loop has stopped.
  impl_->io.stop();
  // After a failed Connect no thread was started, and joining one would throw.
  if (impl_->thread.joinable()) impl_->thread.join();
}

bool ImLinkTestClient::Connect(const Options& options, std::string* error) {
  const auto colon = options.address.rfind(':');
  const std::string host = options.address.substr(0, colon);
  const std::string port = options.address.substr(colon + 1);
  error_code ec;
  impl_->tls.set_verify_mode(ssl::verify_peer);
  impl_->tls.load_verify_file(options.ca_file, ec);
  // The comma expression stores the message first and then returns false.
  if (ec) return *error = "CA: " + ec.message(), false;
  impl_->ws.emplace(impl_->io, impl_->tls);
  auto& ws = *impl_->ws;
  tcp::resolver resolver(impl_->io);
  const auto endpoints = resolver.resolve(host, port, ec);
  if (ec) return *error = "resolve: " + ec.message(), false;
  beast::get_lowest_layer(ws).socket().connect(*endpoints.begin(), ec);
  if (ec) return *error = "connect: " + ec.message(), false;
  SSL_set_tlsext_host_name(ws.next_layer().native_handle(), options.host.c_str());
  ws.next_layer().next_layer().set_verify_callback(ssl::host_name_verification(options.host));
  ws.next_layer().next_layer().handshake(ssl::stream_base::client, ec);
  if (ec) return *error = "TLS: " + ec.message(), false;
  // A message over 16 MiB fails the read and so ends the link with an "error: ..." reason.
  ws.read_message_max(16 * 1024 * 1024);
  ws.handshake(options.host, options.path, ec);
  if (ec) return *error = "upgrade: " + ec.message(), false;
  // The first read is started before the thread, because io.run() returns at once when it has no
  // work.
  impl_->ReadNext();
  impl_->thread = std::thread([impl = impl_.get()] { impl->io.run(); });
  return true;
}

void ImLinkTestClient::SendText(const std::string& text) { impl_->Queue(text, true); }

void ImLinkTestClient::SendBinary(const std::string& bytes) { impl_->Queue(bytes, false); }

std::int64_t ImLinkTestClient::SendRequest(const std::string& type, const Json::Value& data) {
  std::int64_t rid = 0;
  {
    std::lock_guard lock(impl_->mutex);
    rid = impl_->next_rid++;
  }
  Json::Value frame(Json::objectValue);
  frame[im_link::kKeyType] = type;
  frame[im_link::kKeyRequestId] = Json::Int64(rid);
  // A null value, the default, leaves the data key out of the frame altogether.
  if (!data.isNull()) frame[im_link::kKeyData] = data;
  SendText(Json::FastWriter().write(frame));
  return rid;
}

void ImLinkTestClient::Close() {
  asio::post(impl_->io, [impl = impl_.get()] {
    impl->ws->async_close(websocket::close_code::normal, [](error_code) {});
  });
}

std::optional<std::string> ImLinkTestClient::NextMessage(std::chrono::milliseconds timeout) {
  std::unique_lock lock(impl_->mutex);
  // Messages queued before the link ended are still handed out; nullopt for an ended link comes
  // only once the queue is empty.
  impl_->changed.wait_for(lock, timeout, [&] { return !impl_->received.empty() || impl_->end; });
  if (impl_->received.empty()) return std::nullopt;
  std::string message = std::move(impl_->received.front());
  impl_->received.pop_front();
  return message;
}

namespace {

// Binary messages and garbage come through here too, as the queue doesn't record a message's kind;
// WaitFor passes over whatever isn't an object.
Json::Value Parse(const std::string& text) {
  Json::Value value;
  Json::Reader().parse(text, value);
  return value;
}

}  // namespace

Json::Value ImLinkTestClient::WaitFor(const std::function<bool(const Json::Value&)>& wanted,
                                      std::chrono::milliseconds timeout) {
  // One deadline covers all the frames passed over: with 10 s allowed and an unwanted frame after
  // 4 s, the next wait gets 6 s. Passed-over frames are gone for later calls, so answers must be
  // awaited in the order they arrive.
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    auto message = NextMessage(left);
    if (!message) return Json::Value();
    Json::Value frame = Parse(*message);
    if (frame.isObject() && wanted(frame)) return frame;
  }
  return Json::Value();
}

Json::Value ImLinkTestClient::WaitForFrame(const std::string& type,
                                           std::chrono::milliseconds timeout) {
  return WaitFor(
      [&](const Json::Value& frame) { return frame[im_link::kKeyType].asString() == type; },
      timeout);
}

Json::Value ImLinkTestClient::WaitForAnswer(std::int64_t rid, std::chrono::milliseconds timeout) {
  return WaitFor(
      [&](const Json::Value& frame) {
        // The type is checked first because asInt64 throws on a value such as a string. Requiring
        // the code key keeps out a frame that merely carries the same id.
        return frame[im_link::kKeyRequestId].isIntegral() &&
               frame[im_link::kKeyRequestId].asInt64() == rid && frame.isMember(im_link::kKeyCode);
      },
      timeout);
}

std::optional<std::string> ImLinkTestClient::WaitForEnd(std::chrono::milliseconds timeout) {
  std::unique_lock lock(impl_->mutex);
  // Leaves received messages in the queue, so they can still be read afterwards.
  impl_->changed.wait_for(lock, timeout, [&] { return impl_->end.has_value(); });
  return impl_->end;
}

Json::Value ImLinkTestClient::Login(const std::string& account, int client_type,
                                    const std::string& device_id, const std::string& password,
                                    const std::string& app_key) {
  Json::Value data(Json::objectValue);
  data[im_link::kKeyAppKey] = app_key;
  data[im_link::kKeyAccount] = account;
  data[im_link::kKeyPassword] = password;
  data[im_link::kKeyClientType] = client_type;
  data[im_link::kKeyClientOs] = "test os";
  data[im_link::kKeyDeviceId] = device_id;
  data[im_link::kKeyMacAddress] = "";
  // An answer that arrives before the wait begins is not lost, since it stays queued; other frames
  // arriving ahead of it are discarded.
  return WaitForAnswer(SendRequest(im_link::kTypeLogin, data));
}

}  // namespace talvo_test
