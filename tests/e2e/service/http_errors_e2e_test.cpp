// Malformed HTTP gets its HTTP error before the connection closes, and the service serves on;
// a user search text over its limit is a bad parameter.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <csignal>
#include <string>

#include <gtest/gtest.h>
#include <openssl/ssl.h>

#include "e2e/service/service_suite.h"

namespace talvo_test {
namespace {

namespace p = talvo::service::protocol;

// Sends the bytes over TLS as they are, then reads until the service ends the connection (at
// most 10 s without a byte); everything it answered.
std::string RawExchange(std::uint16_t port, const std::string& bytes) {
  // Uses a bare socket with OpenSSL on top because an HTTP client would not send requests this
  // broken. The texts returned on failure do not start like an HTTP answer, so StatusOf gives 0
  // for them and the caller prints them.
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) return "no socket";
  timeval limit{10, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
  ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  ::inet_pton(AF_INET, "127.0.0.1", &address.sin_addr);
  std::string answer;
  if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    ::close(fd);
    return "no connection";
  }
  SSL_CTX* tls = SSL_CTX_new(TLS_client_method());
  SSL* ssl = SSL_new(tls);
  SSL_set_fd(ssl, fd);
  // Names the content host in the TLS handshake although the connection goes to 127.0.0.1. OpenSSL
  // reads this as a C string, so the constant must end in a null byte.
  SSL_set_tlsext_host_name(ssl, p::kContentHost.data());
  if (SSL_connect(ssl) == 1) {
    for (std::size_t sent = 0; sent < bytes.size();) {
      const int n = SSL_write(ssl, bytes.data() + sent, static_cast<int>(bytes.size() - sent));
      // A failed write ends the sending but not the exchange: the service may refuse a request
      // before reading all of it, and its answer is still wanted.
      if (n <= 0) break;
      sent += static_cast<std::size_t>(n);
    }
    char buffer[4096];
    // A closed connection, an error and the receive timeout all end the loop, and whatever arrived
    // until then is returned.
    for (int n; (n = SSL_read(ssl, buffer, sizeof buffer)) > 0;) answer.append(buffer, n);
  }
  SSL_free(ssl);
  SSL_CTX_free(tls);
  ::close(fd);
  return answer;
}

// Gives 0 for text that does not start as an HTTP/1.1 answer or is too short. The prefix is 9
// characters long, so the status takes positions 9 to 11 and at least 12 are needed; those three
// must be digits, as std::stoi throws when it finds no number.
int StatusOf(const std::string& answer) {
  // "HTTP/1.1 431 ..."
  if (answer.compare(0, 9, "HTTP/1.1 ") != 0 || answer.size() < 12) return 0;
  return std::stoi(answer.substr(9, 3));
}

class HttpErrorsE2e : public ServiceSuite {
 protected:
  static void SetUpTestSuite() {
    // A refused request's rest may meet a closed connection.
    std::signal(SIGPIPE, SIG_IGN);
    // This static method hides the one of the base class and gtest calls just this one, so the
    // shared setup has to be invoked by hand.
    ServiceSuite::SetUpTestSuite();
  }
};

TEST_F(HttpErrorsE2e, MalformedRequestsGetTheirErrorAndTheConnectionCloses) {
  const std::string host = "Host: " + std::string(p::kContentHost) + "\r\n";
  const std::string path = std::string(p::kPathRoomTabs);
  // The 413 case sends no body at all: 9,000,000 announced bytes exceed 8 MB (8,388,608), so the
  // refusal must come from the header alone. In the chunked case "zz" stands where a hexadecimal
  // chunk size belongs.
  const struct {
    const char* what;
    std::string bytes;
    int status;
  } cases[] = {
      {"over-long headers", "POST " + path + " HTTP/1.1\r\n" + host + "X-Long: " +
                                std::string(12 * 1024, 'a') + "\r\n\r\n",
       431},
      {"a body over 8 MB", "POST " + path + " HTTP/1.1\r\n" + host +
                               "Content-Length: 9000000\r\nExpect: 100-continue\r\n\r\n",
       413},
      {"broken chunking", "POST " + path + " HTTP/1.1\r\n" + host +
                              "Transfer-Encoding: chunked\r\n\r\nzz\r\nnull\r\n0\r\n\r\n",
       400},
      {"a junk request line", "HELLO THERE\r\n" + host + "\r\n", 400},
      {"an unknown HTTP version", "GET / HTTP/7.5\r\n" + host + "\r\n", 400},
      {"bytes that are no request", std::string("\x01\x02\x03 \xff\r\n\r\n"), 400},
  };
  for (const auto& c : cases) {
    // Each case opens its own connection, since the expected answer ends the one it came on.
    const std::string answer = RawExchange(service_->port(), c.bytes);
    EXPECT_EQ(StatusOf(answer), c.status) << c.what << ": " << answer.substr(0, 80);
    EXPECT_NE(answer.find("Connection: close"), std::string::npos) << c.what;
  }

  // Through a real client too: curl asks before sending a large body.
  const HttpResult large = client_->PostRaw(std::string(p::kContentHost), path,
                                            std::string(9 * 1024 * 1024, ' '),
                                            client_->SignedHeaders(""));
  // 9 MiB of blanks is 9,437,184 bytes, over the same limit as the raw case above.
  EXPECT_EQ(large.status, 413);

  // The service serves on.
  EXPECT_EQ(PasswordLoginRaw(ServiceFixture::kDemoMobile).json["code"].asString(),
            std::string(p::kCodeOk));
}

// Over 100 characters (not bytes) is refused as a bad parameter by both searches; up to 100 is
// searched.
TEST_F(HttpErrorsE2e, ASearchTextOverOneHundredCharactersIsABadParameter) {
  const std::string token = client_->SessionToken(ServiceFixture::kDemoMobile);
  // With an empty token the searches could be refused for the session instead of the text, so the
  // test stops here.
  ASSERT_FALSE(token.empty());
  auto repeat = [](const std::string& unit, int times) {
    std::string text;
    for (int i = 0; i < times; ++i) text += unit;
    return text;
  };
  // The limit is pinned from both sides in two scripts. 星 takes 3 bytes in UTF-8, so 100 of them
  // are 300 bytes and must pass while 101 plain letters must not; a limit counted in bytes would
  // fail the second case.
  const struct {
    std::string text;
    std::string code;
  } cases[] = {
      {repeat("a", 100), std::string(p::kCodeOk)},
      {repeat("星", 100), std::string(p::kCodeOk)},
      {repeat("a", 101), std::string(p::kErrMissingParam)},
      {repeat("星", 101), std::string(p::kErrMissingParam)},
      {repeat("%_", 2000), std::string(p::kErrMissingParam)},
  };
  for (const auto& c : cases) {
    Json::Value users(Json::objectValue);
    users["keys"] = c.text;
    users["token"] = token;
    const HttpResult found =
        client_->Post(std::string(p::kContentHost), std::string(p::kPathSearchUsers), users);
    EXPECT_EQ(found.json["code"].asString(), c.code) << c.text.size() << " bytes: " << found.body;

    // The same text goes to the room search, which lives on the legacy host and also wants an
    // access token derived from the session token.
    Json::Value rooms(Json::objectValue);
    rooms["room_no"] = c.text;
    rooms["token"] = token;
    rooms["access_token"] = SignedClient::AccessTokenOf(token);
    // LegacyBody already yields the finished signed form, so it is posted as it is with a form
    // content type instead of as JSON.
    const HttpResult listed = client_->PostRaw(
        std::string(p::kLegacyHost), std::string(p::kLegacyPath),
        SignedClient::LegacyBody(std::string(p::kMethodSearchRoom), rooms,
                                 std::string(p::kLegacySigningSecret)),
        {{"Content-Type", "application/x-www-form-urlencoded; charset=utf-8"}});
    EXPECT_EQ(listed.json["code"].asString(), c.code) << c.text.size() << " bytes: " << listed.body;
  }
}

}  // namespace
}  // namespace talvo_test
