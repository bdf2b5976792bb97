// The SDK's HTTP transport through the program's wrapper, against a local HTTPS server.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/nim/sdk/config/service_config.h"
#include "platform/nim/sdk/http/http_transport.h"
#include "platform/nim/wrapper/nim_http.h"
#include "unit/platform/nim/http_completion_recorder.h"
#include "unit/platform/nim/local_tls_server.h"
#include "scoped_env.h"
#include "scoped_temp_dir.h"
#include "wait_until.h"

namespace {

using talvo_test::HttpCompletionRecorder;
using talvo_test::LocalTlsServer;
using talvo_test::ScopedServiceEnv;

// Runs HTTP requests through the nim_http wrapper, and one straight into the transport beneath it,
// against a local TLS server, then checks what the completion reports and what the server saw. A
// typical test starts a server with a handler such as this echo, points the service environment at
// its address and CA file, sends, and waits on a recorder before reading its fields. The transport
// is one shared instance that keeps the configuration it read at its start, so a changed setting
// needs an Uninit to take effect. A recorder travels as a raw pointer and has to outlive its
// completion.
LocalTlsServer::Response Echo(const LocalTlsServer::Request& request) {
  return {200, request.method + " " + request.path + " " + request.body};
}

// Waits for the completion and checks it reports a transport failure with `code`.
void ExpectFailure(HttpCompletionRecorder& recorder, int code) {
  // The wait comes first because the completion runs on another thread. WaitForCall takes the
  // recorder's mutex after the completion released it, so the plain reads below see the finished
  // values.
  ASSERT_TRUE(recorder.WaitForCall());
  EXPECT_FALSE(recorder.result);
  EXPECT_EQ(recorder.response_code, code);
  // The recorder turns a null content into an empty string, so this holds whether the transport
  // passes null or "".
  EXPECT_EQ(recorder.content, "");
}

class HttpTransportTest : public testing::Test {
 protected:
  // Runs once for the suite, not before each test, so a test that calls Uninit has to leave the
  // transport in a state from which the next one can start.
  static void SetUpTestSuite() { nim_http::Init(); }

  // Creates, configures and posts a request whose completion goes to `recorder`.
  void Send(HttpCompletionRecorder& recorder, const std::string& url, const std::string* body,
            int timeout_ms = 10000) {
    // A null body becomes a null pointer with length 0. The recorder's address comes back as
    // user_data in OnCompleted.
    auto handle = nim_http::CreateRequest(url, body ? body->data() : nullptr,
                                          body ? body->size() : 0,
                                          &HttpCompletionRecorder::OnCompleted, &recorder);
    ASSERT_NE(handle, nullptr);
    nim_http::AddRequestHeader(handle, "Content-Type", "application/json; charset=utf-8");
    nim_http::AddRequestHeader(handle, "X-Udid", "device-1");
    // The method is set explicitly; a request left without this call goes out as a GET.
    if (body) nim_http::SetRequestMethodAsPost(handle);
    nim_http::SetTimeout(handle, timeout_ms);
    // A positive id means the transport took the request; 0 means it did not, and then no
    // completion should be waited for.
    EXPECT_GT(nim_http::PostRequest(handle), 0);
  }
};

TEST_F(HttpTransportTest, PostReachesTheConfiguredServiceWhateverTheHostAndCompletesOnItsThread) {
  LocalTlsServer server(Echo);
  ScopedServiceEnv env(server.address(), server.ca_file());
  HttpCompletionRecorder recorder;
  const std::string body = R"({"token":"t"})";
  // The URL's host is not where the connection goes: the environment above redirects it to the
  // local server, while the Host header checked below keeps the name from the URL.
  Send(recorder, "https://api.talvo.example/v1/ruzerazo/enterRuzeRazo", &body);

  ASSERT_TRUE(recorder.WaitForCall());
  EXPECT_TRUE(recorder.result);
  EXPECT_EQ(recorder.response_code, 200);
  EXPECT_EQ(recorder.content, "POST /v1/ruzerazo/enterRuzeRazo " + body);
  EXPECT_NE(recorder.thread, std::this_thread::get_id());

  const auto requests = server.requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].Header("Host"), "api.talvo.example");
  EXPECT_EQ(requests[0].Header("X-Udid"), "device-1");
  EXPECT_EQ(requests[0].Header("Content-Type"), "application/json; charset=utf-8");
  // With an Expect header the client would ask for a 100 Continue before sending its body; the
  // body has to go out without that round trip.
  EXPECT_FALSE(requests[0].HasHeader("Expect"));
}

TEST_F(HttpTransportTest, RequestWithoutPostIsAGetWithoutBody) {
  LocalTlsServer server(Echo);
  ScopedServiceEnv env(server.address(), server.ca_file());
  HttpCompletionRecorder recorder;
  Send(recorder, "https://room.talvo.example/room/api/v1/info/42", nullptr);

  ASSERT_TRUE(recorder.WaitForCall());
  // The trailing space is the separator Echo puts before a body that is empty here.
  EXPECT_EQ(recorder.content, "GET /room/api/v1/info/42 ");
  EXPECT_EQ(server.requests().at(0).Header("Content-Length"), "");
}

TEST_F(HttpTransportTest, HttpErrorStatusIsAWholeResponse) {
  LocalTlsServer server([](const auto&) { return LocalTlsServer::Response{500, "oops"}; });
  ScopedServiceEnv env(server.address(), server.ca_file());
  HttpCompletionRecorder recorder;
  Send(recorder, "https://api.talvo.example/x", nullptr);

  ASSERT_TRUE(recorder.WaitForCall());
  // The result tells whether a whole response arrived, not whether its status is a success, so a
  // 500 gives true and keeps its body.
  EXPECT_TRUE(recorder.result);
  EXPECT_EQ(recorder.response_code, 500);
  EXPECT_EQ(recorder.content, "oops");
}

TEST_F(HttpTransportTest, SequentialRequestsReuseOneConnection) {
  LocalTlsServer server(Echo);
  ScopedServiceEnv env(server.address(), server.ca_file());
  for (int i = 0; i < 5; ++i) {
    // A fresh recorder per pass is needed because WaitForCall returns as soon as calls is above 0;
    // a reused one would let the second pass through before its answer came.
    HttpCompletionRecorder recorder;
    const std::string body = std::to_string(i);
    Send(recorder, "https://api.talvo.example/seq", &body);
    // Waiting here keeps the requests from overlapping, which is what lets one connection serve
    // all five.
    ASSERT_TRUE(recorder.WaitForCall());
    ASSERT_TRUE(recorder.result);
  }
  EXPECT_EQ(server.requests().size(), 5u);
  EXPECT_EQ(server.connections_accepted(), 1);
}

TEST_F(HttpTransportTest, ManyConcurrentRequestsEachCompleteExactlyOnce) {
  LocalTlsServer server(Echo);
  ScopedServiceEnv env(server.address(), server.ca_file());
  constexpr int kRequests = 40;
  // Held by pointer because a recorder contains a mutex and cannot be moved, and because its
  // address, already given to the transport, must not change when the vector grows.
  std::vector<std::unique_ptr<HttpCompletionRecorder>> recorders;
  std::vector<std::string> bodies;
  // The bodies are all built before the first send, so no later push_back can move a string whose
  // data pointer was already passed on.
  for (int i = 0; i < kRequests; ++i) bodies.push_back("body-" + std::to_string(i));
  for (int i = 0; i < kRequests; ++i) {
    recorders.push_back(std::make_unique<HttpCompletionRecorder>());
    Send(*recorders.back(), "https://api.talvo.example/n", &bodies[i]);
  }
  for (int i = 0; i < kRequests; ++i) {
    ASSERT_TRUE(recorders[i]->WaitForCall());
    // Each recorder must get its own body back, so an answer delivered to the wrong request shows
    // up here.
    EXPECT_EQ(recorders[i]->content, "POST /n " + bodies[i]);
  }
  // A late second call would show up here.
  HttpCompletionRecorder last;
  Send(last, "https://api.talvo.example/n", nullptr);
  ASSERT_TRUE(last.WaitForCall());
  for (const auto& recorder : recorders) {
    EXPECT_EQ(recorder->calls, 1);
    // All on the one transport thread.
    EXPECT_EQ(recorder->thread, last.thread);
  }
  EXPECT_NE(last.thread, std::this_thread::get_id());
}

TEST_F(HttpTransportTest, CertificateThatIsNotTrustedFailsTheRequest) {
  LocalTlsServer server(Echo);
  LocalTlsServer other(Echo);
  // The address of one server with the certificate of another: verification must refuse.
  ScopedServiceEnv env(server.address(), other.ca_file());
  HttpCompletionRecorder recorder;
  Send(recorder, "https://api.talvo.example/x", nullptr);

  ExpectFailure(recorder, NIM_HTTP_RES_CONNECTION_ERROR);
  // Verification fails during the TLS handshake, before any request is sent, so the server has
  // none to record.
  EXPECT_TRUE(server.requests().empty());
}

TEST_F(HttpTransportTest, HostOutsideTheCertificateFailsTheRequest) {
  LocalTlsServer server(Echo);
  // The CA file is the server's own, so the issuer is accepted here and the host name in the URL
  // is what remains to fail on.
  ScopedServiceEnv env(server.address(), server.ca_file());
  HttpCompletionRecorder recorder;
  Send(recorder, "https://elsewhere.invalid/x", nullptr);

  ExpectFailure(recorder, NIM_HTTP_RES_CONNECTION_ERROR);
}

TEST_F(HttpTransportTest, RefusedConnectionIsAConnectionError) {
  std::string closed_address;
  {
    // The server lives just long enough to yield an address; leaving the block shuts it down, so
    // nothing should be listening there when the request is sent.
    LocalTlsServer server(Echo);
    closed_address = server.address();
  }
  ScopedServiceEnv env(closed_address, "");
  HttpCompletionRecorder recorder;
  Send(recorder, "https://api.talvo.example/x", nullptr);

  ExpectFailure(recorder, NIM_HTTP_RES_CONNECTION_ERROR);
}

// A request that gets no answer times out after its own time-out, or earlier when the SDK's
// configuration bounds it.
TEST_F(HttpTransportTest, UnansweredRequestTimesOut) {
  LocalTlsServer server([](const auto&) { return LocalTlsServer::Response::Hang(); });
  // The first case ends by its own 300 ms. The second asks for 60000 ms, far beyond the recorder's
  // 10 s wait, so it can pass only if the 300 ms cap overrides it.
  const struct {
    int own_ms;
    const char* cap_ms;  // null: no cap
  } cases[] = {{300, nullptr}, {60000, "300"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.own_ms);
    ScopedServiceEnv env(server.address(), server.ca_file(), c.cap_ms);
    HttpCompletionRecorder recorder;
    Send(recorder, "https://api.talvo.example/slow", nullptr, c.own_ms);
    ExpectFailure(recorder, NIM_HTTP_RES_TIMEOUT);  // waits 10 s at most
  }
}

TEST_F(HttpTransportTest, UninitEndsARunningRequestOnceAndTheTransportStartsAgain) {
  LocalTlsServer server([](const LocalTlsServer::Request& request) {
    LocalTlsServer::Response response{200, "ok"};
    response.hang = request.path == "/hang";
    return response;
  });
  ScopedServiceEnv env(server.address(), server.ca_file());
  HttpCompletionRecorder hung;
  // The long time-out keeps the request from ending by itself before Uninit does it.
  Send(hung, "https://api.talvo.example/hang", nullptr, 60000);
  // Once the server has the request it is truly in flight, so Uninit meets a running request and
  // not one still waiting to be sent.
  ASSERT_TRUE(talvo_test::WaitUntil([&] { return server.requests().size() == 1; }));

  nim_http::Uninit();
  ExpectFailure(hung, NIM_HTTP_RES_CONNECTION_ERROR);

  nim_http::Init();
  HttpCompletionRecorder next;
  Send(next, "https://api.talvo.example/fine", nullptr);
  ASSERT_TRUE(next.WaitForCall());
  EXPECT_TRUE(next.result);
  // Checked after the restarted transport has completed another request, so a second completion
  // for the old one would have had time to appear.
  EXPECT_EQ(hung.calls, 1);
}

// The service configuration is read once, when the transport's thread starts, not for every
// request: a change shows only after a restart.
TEST_F(HttpTransportTest, ServiceConfigurationIsReadWhenTheTransportStarts) {
  LocalTlsServer first(Echo);
  LocalTlsServer second(Echo);
  ScopedServiceEnv env(first.address(), first.ca_file());
  // The recorder is local to the lambda, so the lambda waits for the completion before returning.
  const auto send = [this] {
    HttpCompletionRecorder recorder;
    Send(recorder, "https://api.talvo.example/where", nullptr);
    ASSERT_TRUE(recorder.WaitForCall());
    EXPECT_TRUE(recorder.result);
  };
  send();
  {
    ScopedEnv address(nim_sdk::kServiceAddrEnv, second.address().c_str());
    ScopedEnv ca(nim_sdk::kServiceCaEnv, second.ca_file().c_str());
    // The environment now names the second server, but the running transport still uses the first,
    // whose count goes from 1 to 2.
    send();
    EXPECT_EQ(first.requests().size(), 2u);
    EXPECT_EQ(second.requests().size(), 0u);

    nim_http::Uninit();
    // No Init follows the Uninit: posting a request starts the transport again, and that start
    // reads the new environment.
    send();
    EXPECT_EQ(second.requests().size(), 1u);
    // Stops the transport before the block restores the environment, so the next send starts it
    // with the first server's settings and brings that count to 3.
    nim_http::Uninit();
  }
  send();
  EXPECT_EQ(first.requests().size(), 3u);
}

// The trusted certificates are read once, when the transport's thread starts, not for each
// connection: a second connection opened after the file changed trusts what was read; the
// next start reads the file as it is then.
TEST_F(HttpTransportTest, TrustedCertificatesAreReadWhenTheTransportStarts) {
  LocalTlsServer server([](const LocalTlsServer::Request& request) {
    return request.path == "/hold" ? LocalTlsServer::Response::Hang() : Echo(request);
  });
  LocalTlsServer other(Echo);
  ScopedTempDir dir;
  // A private copy at a fixed path lets the contents change later while the configured path stays
  // the same.
  const std::string ca_file = (std::filesystem::path(dir.path()) / "ca.pem").string();
  std::filesystem::copy_file(server.ca_file(), ca_file);
  ScopedServiceEnv env(server.address(), ca_file);
  HttpCompletionRecorder held;
  // The unanswered request keeps its connection busy, so the next request must open another one
  // and go through a new handshake after the file has changed.
  Send(held, "https://api.talvo.example/hold", nullptr);
  ASSERT_TRUE(talvo_test::WaitUntil([&] { return server.requests().size() == 1; }, std::chrono::seconds(10)));

  std::filesystem::copy_file(other.ca_file(), ca_file, std::filesystem::copy_options::overwrite_existing);
  HttpCompletionRecorder second;
  Send(second, "https://api.talvo.example/second", nullptr);
  ASSERT_TRUE(second.WaitForCall());
  EXPECT_TRUE(second.result);
  EXPECT_EQ(second.content, "GET /second ");
  EXPECT_EQ(server.connections_accepted(), 2) << "the first connection is held";

  nim_http::Uninit();
  ExpectFailure(held, NIM_HTTP_RES_CONNECTION_ERROR);
  HttpCompletionRecorder after;
  Send(after, "https://api.talvo.example/after", nullptr);
  ExpectFailure(after, NIM_HTTP_RES_CONNECTION_ERROR);
  // Only the held and the second request got through; the last one failed in its handshake.
  EXPECT_EQ(server.requests().size(), 2u);
}

// The last bytes of a download reach its file only when the file is closed; a file that
// cannot take them (here a full device) means the download did not arrive.
TEST_F(HttpTransportTest, DownloadWhoseFileCannotTakeItsBytesFails) {
  LocalTlsServer server([](const auto&) { return LocalTlsServer::Response{200, "small body"}; });
  ScopedServiceEnv env(server.address(), server.ca_file());
  HttpCompletionRecorder recorder;
  // Built directly instead of through Send, because the download file is set on the transport's
  // own request type.
  auto request = std::make_unique<nim_sdk::http::HttpRequest>();
  request->url = "https://nos.talvo.example/file";
  request->download_file = "/dev/full";
  // Adapts the transport's result to the recorder's callback so that ExpectFailure works here too;
  // OnCompleted copies the content, so the pointer need only last for the call.
  request->on_complete = [&recorder](const nim_sdk::http::HttpResult& result) {
    HttpCompletionRecorder::OnCompleted(&recorder, result.ok, result.response_code,
                                        result.content.c_str());
  };
  nim_sdk::http::HttpTransport::Instance().Post(std::move(request));

  ExpectFailure(recorder, NIM_HTTP_RES_CONNECTION_ERROR);
  // The server did receive the request, so the failure comes from storing the answer and not from
  // reaching the server.
  EXPECT_EQ(server.requests().size(), 1u);
}

TEST_F(HttpTransportTest, NullHandleIsIgnored) {
  nim_http::AddRequestHeader(nullptr, "a", "b");
  nim_http::SetRequestMethodAsPost(nullptr);
  nim_http::SetTimeout(nullptr, 5);
  EXPECT_EQ(nim_http::PostRequest(nullptr), 0);
}

}  // namespace

namespace {

// The program reads an id of 0 as "not taken" and then reports the failure itself, so a
// request the transport did take must never get 0 or a negative id, however long it runs.
TEST(HttpTransportIdTest, IdsStayPositiveWhenTheCountPassesTheRangeOfInt) {
  using nim_sdk::http::HttpTransport;
  constexpr int kMax = std::numeric_limits<int>::max();
  const struct {
    uint32_t sequence;
    int id;
  } cases[] = {
      {0, 1},
      {1, 2},
      {static_cast<uint32_t>(kMax) - 1, kMax},
      {static_cast<uint32_t>(kMax), 1},            // wraps back to the first id
      {std::numeric_limits<uint32_t>::max(), 2},   // the counter itself about to wrap
  };
  // The expected ids equal sequence % kMax + 1. For example, 2147483646 gives 2147483647,
  // 2147483647 gives 1, and 4294967295 leaves a remainder of 1 and gives 2.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sequence);
    EXPECT_EQ(HttpTransport::RequestId(c.sequence), c.id);
  }
  // A positive id says the request was taken, not that it will succeed. There is no callback here,
  // so the outcome goes unreported.
  EXPECT_GT(nim_http::PostRequest(nim_http::CreateRequest("https://127.0.0.1:1/", nullptr, 0,
                                                          nullptr, nullptr)),
            0);
}

}  // namespace
